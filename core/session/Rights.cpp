/*
 * Unpacks the company's options and the signed-in user's rights into global flag arrays, and
 * answers from them which windows, reports and controls the session may use. ExpandCompanyOptions
 * and ExpandUserRights, together with CompanyTG, UserCode and UserReportRights, have to be set
 * first, because the predicates, the reports menu and ApplyUserRights read that shared state at
 * the moment they are called. A right is a number holding a word and a bit, decoded by RightBit;
 * user 1 passes HasRight and the window checks whatever the bits say. ApplyUserRights takes
 * everything away, then gives back what the state allows, reaching the controls by object name
 * through the Named functions.
 */
#include "core/session/Rights.h"
#include "core/session/OptionNames.h"
#include "core/session/SignedInUser.h"
#include "platform/Exceptions.h"

#include "core/contracts/RibbonPages.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringDecoder>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

TFlagArray OptTypeGest{};
TFlagArray OptFields{};
TFlagArray OptLot{};
TFlagArray OptModules{};
TFlagArray OptDefaultValues{};
// One array for each of the seven rights words. Readers go through RightsWord and RightBit, which
// check the word number and the position.
TFlagArray RightsV1{}, RightsV2{}, RightsV3{}, RightsV4{}, RightsV5{}, RightsV6{}, RightsV7{};
// The company profile. The predicates test 0, 1, 2 and 4, and ApplyUserRights also tests 3. As it
// starts at 0, IsTG0() already answers true before a company is loaded.
int CompanyTG = 0;
// The signed-in user's code. 1 is the administrator, so the starting 0 gives no one the
// administrator's pass.
int UserCode = 0;
bool SkipDuplicateLineDialog = true;
// Read by BuildReportsMenu for users other than the administrator, so it must be parsed before the
// menu is built.
TReportRights UserReportRights;

void ExpandCompanyOptions(int TypeGest, int Fields, int Lot, int Modules, int DefaultValues)
{
    IntToBits(TypeGest, OptTypeGest);
    // The flag is the reverse of the option bit: a set bit means the dialog is not skipped. It
    // must follow the line above, which fills the array it reads.
    SkipDuplicateLineDialog = !OptTypeGest[Gest::DuplicateLineDialog];
    IntToBits(Fields, OptFields);
    IntToBits(Lot, OptLot);
    IntToBits(Modules, OptModules);
    IntToBits(DefaultValues, OptDefaultValues);
}

// Words[0] goes to word 1, and so on up to word 7. A short list is completed with 0, so that the
// words it lacks do not keep the rights of the user before; entries after the seventh are ignored.
void ExpandUserRights(const QList<int> &Words)
{
    for (int w = 1; w <= 7; ++w)
        IntToBits(w <= Words.size() ? Words[w - 1] : 0, *RightsWord(w));
}

// Gives the address of the global array itself, so a caller can fill it as well as read it. A
// number outside 1 to 7 gives nullptr, which the caller must test unless its range is fixed, as in
// ExpandUserRights.
TFlagArray *RightsWord(int W)
{
    switch (W) {
    case 1:
        return &RightsV1;
    case 2:
        return &RightsV2;
    case 3:
        return &RightsV3;
    case 4:
        return &RightsV4;
    case 5:
        return &RightsV5;
    case 6:
        return &RightsV6;
    case 7:
        return &RightsV7;
    default:
        return nullptr;
    }
}

// The hundreds of N choose the word and the rest, counted from 1, chooses the bit: 305 is word 3,
// entry 4, and 132 is the last entry of word 1. Numbers that name no bit, such as 300 (entry -1),
// 333 (entry 32) or 812 (no word 8), answer false.
bool RightBit(int N)
{
    const TFlagArray *word = RightsWord(N / 100);
    const int entry = N % 100 - 1;
    if (!word || entry < 0 || entry > 31)
        return false;
    return (*word)[size_t(entry)];
}

// For rights that grant something. The bits that take something away, such as HideCosts or
// NoPasswordChange, are read with RightBit, since the administrator's pass would turn their
// meaning round.
bool HasRight(int N)
{
    return IsAdmin() || RightBit(N);
}

// ---- Rights of the windows ---------------------------------------------------------------

const char *const AccessRefused = "Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité.";

namespace
{
QHash<QString, QList<int>> &windowRights()
{
    // Built at the first call, so a registration made while other files' globals are still being
    // set up finds the map ready.
    static QHash<QString, QList<int>> map;
    return map;
}
} // namespace

// Repeated calls for one class add to its list and drop duplicates. Even an empty list creates the
// entry, and from then on MayOpenWindow refuses that class to everyone but the administrator.
void RegisterWindowRights(const QString &FormClass, const QList<int> &Rights)
{
    QList<int> &known = windowRights()[FormClass];
    for (int r : Rights)
        if (!known.contains(r))
            known << r;
}

// One right held out of the registered list is enough. A class that was never registered is open
// to every user, so a window that needs protecting must be registered before it is asked for.
bool MayOpenWindow(const QString &FormClass)
{
    if (IsAdmin())
        return true;
    const auto it = windowRights().constFind(FormClass);
    if (it == windowRights().constEnd())
        return true;
    // AdministratorOnly is a marker and not a bit to look up: a list holding nothing else leaves
    // the loop without a match and is refused.
    for (int r : *it)
        if (r != AdministratorOnly && RightBit(r))
            return true;
    return false;
}

// The throwing form of MayOpenWindow, for callers that should stop right there with the message
// meant for the user.
void CheckWindowRight(const QString &FormClass)
{
    if (!MayOpenWindow(FormClass))
        throw Exception(QString::fromUtf8(AccessRefused));
}

// ---- Predicates ---------------------------------------------------------------------------

bool IsAdmin()
{
    return UserCode == 1;
}
bool IsTG0()
{
    return CompanyTG == 0;
}
bool IsTG1()
{
    return CompanyTG == 1;
}
bool IsTG2()
{
    return CompanyTG == 2;
}
bool IsTG4()
{
    return CompanyTG == 4;
}
bool CanSeeCustomerBalance()
{
    return IsAdmin() || !RightBit(Rights::HideCustomerBalances);
}
bool CanSeeSupplierBalance()
{
    return IsAdmin() || !RightBit(Rights::HideSupplierBalances);
}
bool CanSeeCosts()
{
    // Unlike the two balances above, there is no pass for the administrator here: the bit and
    // profile 1 hide the costs from user 1 too.
    return !RightBit(Rights::HideCosts) && !IsTG1();
}
bool CanEditInitialStock()
{
    return IsAdmin() || RightBit(Rights::InitialStock);
}
// With the option off, no document counts as someone else's. With it on, only the codes are
// compared, so the administrator is held to their own documents as well.
bool IsOthersDocument(int Owner)
{
    return OptTypeGest[Gest::CreatorOnlyEdits] && Owner != UserCode;
}
bool InvoiceKeepsBLDate()
{
    return !OptTypeGest[Gest::InvoiceDateNotFromNote];
}
bool UsesDocumentPrefixes()
{
    return OptModules[Module::DocumentPrefixes];
}
bool LotsEnabled()
{
    // Any one of the five lot fields turns lots on, even when the module's own bit is clear.
    return OptModules[Module::Lots] || OptLot[LotField::Extension] || OptLot[LotField::ManufactureDate] ||
           OptLot[LotField::ExpiryDate] || OptLot[LotField::Colour] || OptLot[LotField::Size];
}
bool KitsEnabled()
{
    return true;
}
bool HasProduction()
{
    return OptModules[Module::Production] && (IsTG0() || IsTG2());
}
bool HasTreasury()
{
    return OptModules[Module::Treasury] && (IsTG0() || IsTG1() || IsTG2());
}
bool HasPackaging()
{
    return OptModules[Module::Packaging] && IsTG0();
}
bool HasImportFiles()
{
    return OptModules[Module::ImportFiles] && (IsTG0() || IsTG2());
}
bool HasDepotsAndRounds()
{
    return OptModules[Module::DepotsAndRounds] && (IsTG0() || IsTG2());
}
bool HasMultiUnits()
{
    return OptModules[Module::MultiUnits] && (IsTG0() || IsTG2());
}
bool HasSupplyManagement()
{
    // Profile 2 has it without the module, profile 0 only with it, and the other profiles never.
    return IsTG2() || (OptModules[Module::Supplies] && IsTG0());
}
bool HasParentCompanies()
{
    return OptModules[Module::ParentCompanies] && (IsTG0() || IsTG2());
}

// ---- Report rights --------------------------------------------------------------------------

namespace
{
// Entries follow one another, with or without line breaks between them: a key runs to its
// ";" and the four characters after it are its rights. F(key upper-cased, digits position,
// digits) returns false to stop.
template <typename F> void scanReportRights(const QString &Text, F f)
{
    qsizetype pos = 0;
    const qsizetype n = Text.size();
    while (pos < n) {
        const qsizetype semi = Text.indexOf(u';', pos);
        if (semi < 0)
            break;
        // The key keeps its ";" and loses the line breaks around it, so callers must look it up in
        // the form "-07;".
        const QString key = Text.mid(pos, semi - pos + 1).trimmed().toUpper();
        const QString digits = Text.mid(semi + 1, 4);
        // A lone ";" has no key and is passed over, together with its four characters.
        if (key.size() > 1 && !f(key, semi + 1, digits))
            return;
        // Jumps over the digits, as they would otherwise become the start of the next key. In
        // "-07;1111-12;0000" the first ";" is at 3, so the next scan starts at 8, on "-12;". A
        // text cut short gives fewer digits and ends the loop.
        pos = semi + 1 + digits.size();
    }
}
} // namespace

void TReportRights::Parse(const QString &Text)
{
    m_entries.clear();
    scanReportRights(Text, [this](const QString &key, qsizetype, const QString &digits) {
        // The first entry of a repeated key wins, the same one that DigitsPosition stops at.
        if (!m_entries.contains(key))
            m_entries.insert(key, digits);
        return true;
    });
}

// Gives the index in Text, as it was passed, of the character after the key's ";", or -1 when the
// key is absent. The index counts untrimmed characters, so it can be used on that same text
// directly. In "-07;1111" the key "-07;" gives 4.
qsizetype TReportRights::DigitsPosition(const QString &Text, const QString &Key)
{
    const QString wanted = Key.trimmed().toUpper();
    qsizetype at = -1;
    scanReportRights(Text, [&](const QString &key, qsizetype digitsAt, const QString &) {
        if (key != wanted)
            return true;
        at = digitsAt;
        return false;
    });
    return at;
}

QString TReportRights::Digits(const QString &Key) const
{
    const QString key = Key.trimmed().toUpper();
    const auto it = m_entries.constFind(key);
    if (it != m_entries.constEnd())
        return *it;
    // Folders whose rights were written before top-level keys took their leading "-" keep
    // them readable: "-07;" is found as "07;", a whole entry, never inside "12-07;".
    if (key.size() > 2 && key.startsWith(u'-'))
        return m_entries.value(key.mid(1));
    // Empty means no entry at all, which differs from "0000"; BuildReportsMenu leaves the report
    // out in both cases.
    return QString();
}

// The codes are alternatives and the first one that admits is enough: "1;3;Title" admits profile
// 1, or any company with the treasury. Parts that are not numbers and unknown codes admit nothing,
// so a line without ";" refuses the report.
bool ReportModulesAdmit(const QString &FirstLine)
{
    const QStringList parts = FirstLine.split(u';');
    // Only the parts that end with ";": the text after the last one is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        bool ok = false;
        const int code = parts[i].trimmed().toInt(&ok);
        if (!ok)
            continue;
        bool admits = false;
        switch (code) {
        case 0:
            admits = IsTG0();
            break;
        case 1:
            admits = IsTG1();
            break;
        case 2:
            admits = IsTG2();
            break;
        case 3:
            admits = HasTreasury();
            break;
        case 4:
            admits = IsTG0() && HasPackaging();
            break;
        case 5:
            admits = HasProduction();
            break;
        case 7:
            admits = HasDepotsAndRounds();
            break;
        case 8:
            admits = IsTG0() || IsTG2();
            break;
        case 9:
            admits = HasMultiUnits();
            break;
        case 10:
            admits = HasProduction();
            break;
        case 11:
            admits = HasSupplyManagement();
            break;
        case -4:
            admits = IsTG4();
            break;
        default:
            break;
        }
        if (admits)
            return true;
    }
    return false;
}

namespace
{

QString firstLineOf(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Le fichier ") + fileName + QStringLiteral(" ne peut pas être lu."));
    // The limit keeps a file without line breaks from being read whole just to list it.
    QByteArray line = f.readLine(4096);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    // The text must be decoded before hasError is asked, as the error is only known after the
    // conversion. Bytes that are not valid UTF-8 are then read again as Latin-1, which accepts
    // every byte.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(line);
    if (utf8.hasError())
        text = QString::fromLatin1(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

void runReport(QAction *item)
{
    if (MainWindowLink.RunReport)
        MainWindowLink.RunReport(item);
}

} // namespace

// Mirrors the folder tree as submenus and returns the number of reports added at this level and
// below. A folder "07-Ventes" gives the caption "Ventes" and the prefix "07"; the file
// "03-Journal.xfr" inside it gets the key "07-03;", the form that TReportRights holds.
int BuildReportsMenu(const QString &Prefix, const QString &Folder, QMenu *Owner)
{
    if (!Owner)
        return 0;
    QString folder = Folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QDir dir(folder);
    // Folders and files are sorted together by name, so the code before the dash also sets the
    // place in the menu.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    int count = 0;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            const qsizetype dash = name.indexOf(u'-');
            const QString caption = dash < 0 ? name : name.mid(dash + 1);
            const QString code = dash < 0 ? QString() : name.left(dash);
            if (caption == QStringLiteral("-")) {
                // A folder captioned "-" is a separator line of the menu.
                QAction *sep = Owner->addSeparator();
                // ApplyUserRights enables the menu items tagged 100 whoever is signed in. The
                // separator is not counted, so a submenu holding nothing else is still dropped
                // below.
                sep->setProperty("Tag", 100);
                continue;
            }
            QString subPrefix = Prefix;
            // A folder without a dash has no code: it makes a submenu but leaves the keys of its
            // reports unchanged. With one, the codes are joined, as in "07" and "02" giving
            // "07-02".
            if (dash >= 0)
                subPrefix = Prefix.isEmpty() ? code : Prefix + u'-' + code;
            QMenu *sub = new QMenu(caption, Owner);
            sub->menuAction()->setProperty("Tag", 100);
            sub->menuAction()->setEnabled(true);
            Owner->addMenu(sub);
            const int added = BuildReportsMenu(subPrefix, folder + name, sub);
            // The submenu has to be filled before it is known to be empty, so it is added first
            // and taken out again when no report below it was admitted.
            if (added == 0) {
                Owner->removeAction(sub->menuAction());
                delete sub;
                continue;
            }
            count += added;
            continue;
        }
        // The extension is accepted in any case. The caption below relies on this test when it
        // cuts the last four characters.
        if (entry.suffix().toLower() != QStringLiteral("xfr") ||
            !name.toLower().endsWith(QStringLiteral(".xfr")))
            continue;
        try {
            if (!ReportModulesAdmit(firstLineOf(entry.filePath())))
                continue;
            const qsizetype dash = name.indexOf(u'-');
            // The key is the report's path in the catalogue: the prefix, "-", the code and ";"
            // (a report at the top has "-" and its code).
            const QString code = dash < 0 ? QString() : name.left(dash);
            const QString key = Prefix + u'-' + code + u';';
            // Without a dash the index is -1, so the caption starts at 0 and is the whole name
            // less ".xfr". For "03-Journal.xfr" it takes 14 - 3 - 4 = 7 characters from position
            // 3.
            const QString caption = name.mid(dash + 1, name.size() - (dash + 1) - 4);
            QString digits = QStringLiteral("1111");
            if (!IsAdmin()) {
                digits = UserReportRights.Digits(key);
                if (digits.isEmpty() || digits == QStringLiteral("0000"))
                    continue;
                bool ok = false;
                // Rights cut short at the end of the text, or holding a letter, give no menu item
                // rather than a partial right.
                digits.toInt(&ok);
                if (!ok || digits.size() != 4)
                    continue;
            }
            auto *item = new QAction(caption, Owner);
            // The four digits are stored as a number and lose their leading zeros: "0101" becomes
            // 101, so a reader has to pad it back to four places.
            item->setProperty("Tag", digits.toInt());
            item->setProperty("Hint", folder + name);
            item->setProperty("ReportKey", key);
            item->setStatusTip(folder + name);
            item->setEnabled(true);
            // The item is also the context of the connection, which therefore ends when
            // ClearReportsMenu deletes the item.
            QObject::connect(item, &QAction::triggered, item, [item]() { runReport(item); });
            Owner->addAction(item);
            ++count;
        } catch (const std::exception &) {
            // An unreadable report is left out; the listing goes on.
        }
    }
    return count;
}

void ClearReportsMenu(QMenu *Menu)
{
    if (!Menu)
        return;
    // A copy of the list, as the loop removes actions from the menu while it walks.
    const QList<QAction *> actions = Menu->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QAction *a = actions[i];
        // Done before the tag is tested: an item tagged -1 stays in the menu, but its submenu is
        // still cleared.
        if (QMenu *sub = a->menu())
            ClearReportsMenu(sub);
        if (a->property("Tag").toInt() == -1)
            continue;
        Menu->removeAction(a);
        if (QMenu *sub = a->menu()) {
            if (sub->parent() == Menu)
                delete sub; // owns its menu action
            else
                delete a;
        } else if (a->parent() == Menu) {
            // An action owned by another object is only taken out of this menu, since its owner
            // still holds it.
            delete a;
        }
    }
}

// ---- Named controls -----------------------------------------------------------------------------

QList<QObject *> NamedObjects(QObject *Root, const QString &Name)
{
    QList<QObject *> found;
    if (!Root)
        return found;
    // findChildren looks only below Root, so Root itself is tested here and comes first in the
    // result.
    if (Root->objectName() == Name)
        found.append(Root);
    found += Root->findChildren<QObject *>(Name, Qt::FindChildrenRecursively);
    return found;
}

// Acts on every object bearing the name, as a menu action and a button may share one. Unknown
// names, a null Root and objects that are neither widget nor action change nothing.
void SetNamedVisible(QObject *Root, const QString &Name, bool Visible)
{
    for (QObject *o : NamedObjects(Root, Name)) {
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setVisible(Visible);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->setVisible(Visible);
    }
}

void SetNamedEnabled(QObject *Root, const QString &Name, bool Enabled)
{
    for (QObject *o : NamedObjects(Root, Name)) {
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(Enabled);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->setEnabled(Enabled);
    }
}

// Where several objects share the name, the first widget or action found answers for all. No match
// counts as disabled.
bool NamedEnabled(QObject *Root, const QString &Name)
{
    for (QObject *o : NamedObjects(Root, Name)) {
        if (auto *w = qobject_cast<QWidget *>(o))
            return w->isEnabled();
        if (auto *a = qobject_cast<QAction *>(o))
            return a->isEnabled();
    }
    return false;
}

bool NamedVisible(QObject *Root, const QString &Name)
{
    for (QObject *o : NamedObjects(Root, Name)) {
        // isHidden tells the widget's own state, while isVisible would answer false for as long as
        // a parent window is not on screen.
        if (auto *w = qobject_cast<QWidget *>(o))
            return !w->isHidden();
        if (auto *a = qobject_cast<QAction *>(o))
            return a->isVisible();
    }
    return false;
}

void SetNamedText(QObject *Root, const QString &Name, const QString &Text)
{
    for (QObject *o : NamedObjects(Root, Name)) {
        // Without this test, setProperty would add a dynamic "text" property to an object that has
        // none, and nothing would show it.
        if (o->metaObject()->indexOfProperty("text") >= 0)
            o->setProperty("text", Text);
    }
}

// ---- ApplyUserRights ------------------------------------------------------------------------------

TMainWindowLink MainWindowLink;

TRightsSurface MainWindowSurface()
{
    return MainWindowLink.Surface ? MainWindowLink.Surface() : TRightsSurface();
}

namespace
{

// An object without the property reads as 0, so "no tag" and a tag of 0 are the same to the
// callers.
int tagOf(const QObject *o)
{
    return o->property("Tag").toInt();
}

// Helper for a single run of ApplyUserRights, binding the Named functions to one surface. It keeps
// a reference to that surface and must not outlive it.
class RightsApplier
{
public:
    RightsApplier(const TRightsSurface &s) : m_s(s) {}

    void show(const QString &name, bool v) { SetNamedVisible(m_s.Root, name, v); }
    void enable(const QString &name, bool v) { SetNamedEnabled(m_s.Root, name, v); }
    // A name the ribbon knows as a page is handled by the ribbon; any other falls back to a
    // control of that name. pageVisible makes the same choice, so both speak of the same object.
    void page(const QString &name, bool v)
    {
        if (m_s.MainTab && m_s.MainTab->PageIndex(name) >= 0)
            m_s.MainTab->SetPageVisible(name, v);
        else
            show(name, v);
    }
    bool pageVisible(const QString &name) const
    {
        if (m_s.MainTab && m_s.MainTab->PageIndex(name) >= 0)
            return m_s.MainTab->IsPageVisible(name);
        return NamedVisible(m_s.Root, name);
    }
    void expandButton(bool v)
    {
        if (m_s.MainTab && m_s.MainTab->ExpandButton())
            m_s.MainTab->ExpandButton()->setVisible(v);
    }
    void menuItems(QMenu *menu, const std::function<void(QAction *)> &fn)
    {
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            fn(a);
    }
    // The name may be that of the menu or of the action that opens it. An action without a menu is
    // passed over and the search goes on; nullptr is accepted by menuItems.
    QMenu *namedMenu(const QString &name) const
    {
        for (QObject *o : NamedObjects(m_s.Root, name)) {
            if (auto *m = qobject_cast<QMenu *>(o))
                return m;
            if (auto *a = qobject_cast<QAction *>(o); a && a->menu())
                return a->menu();
        }
        return nullptr;
    }
    // Lets pending drawing take place but holds back clicks and keys, so that no command starts in
    // the middle of applying the rights.
    static void pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    const TRightsSurface &m_s;
};

} // namespace

// The first part always runs, so a call with SignedIn false locks the window, and a change of user
// starts from the same state. Order matters in what follows: several names are set more than once
// and the last call wins.
void ApplyUserRights(const TRightsSurface &S, const TSignedInUser &User)
{
    RightsApplier r(S);

    // Signed-out part.
    if (S.ShowHome)
        S.ShowHome();
    r.expandButton(false);
    r.show(QStringLiteral("FolderBtn"), false);
    r.show(QStringLiteral("Regulariser"), false);
    for (QToolButton *b : S.RibbonButtons)
        if (tagOf(b) > 0)
            b->setEnabled(false);
    for (QAction *a : S.MenuItems)
        a->setEnabled(false);
    r.show(QStringLiteral("qoPrices"), !IsTG2());
    for (const char *p : {"tbFichiers", "tbTresorerie", "tbVentes", "tbAchats", "tbAutres", "TTPM"})
        r.page(QString::fromLatin1(p), false);
    r.show(QStringLiteral("Cessions"), false);
    r.show(QStringLiteral("Production"), false);
    for (const char *n :
         {"qoCart", "qoPrices", "qoTaxes", "qoFJ", "qoMP", "Etiquettes", "GrilleMin", "Saisierapidedesprix"})
        r.show(QString::fromLatin1(n), false);
    for (const char *n :
         {"qoScript", "btnOptions", "Options", "ChangeExe", "Exercice_", "DataImportation", "Users", "qoCC",
          "ChangePassWord", "CloseSessionMenu", "ChangeUserID", "SaveEXE", "QuickSave", "MonEntreprise"})
        r.enable(QString::fromLatin1(n), false);

    // The window is drawn once, with the rights applied: each state drawn on the way cost the
    // sign-in a drawing of the whole main window.
    if (User.SignedIn) {
        const bool admin = IsAdmin();
        // Items tagged -1 need no right, only a signed-in user; ClearReportsMenu keeps them too.
        for (QAction *a : S.MenuItems)
            if (tagOf(a) == -1)
                a->setEnabled(true);
        r.menuItems(r.namedMenu(QStringLiteral("Options")), [](QAction *a) { a->setEnabled(true); });

        r.enable(QStringLiteral("qoScript"), admin);
        r.show(QStringLiteral("qoCart"), CompanyTG == 0);
        r.enable(QStringLiteral("qoCart"), HasRight(Rights::TillRoom));
        r.show(QStringLiteral("qoPrices"), !IsTG2());
        r.show(QStringLiteral("PriceCategories"), !IsTG2());
        // The home screen's button carries the right of the price categories, as the menu's.
        r.enable(QStringLiteral("qoPrices"), HasRight(Rights::PriceCategories));
        // This bit takes a permission away: when set, only the administrator may still change the
        // password.
        r.enable(QStringLiteral("ChangePassWord"), admin || !RightBit(Rights::NoPasswordChange));
        r.enable(QStringLiteral("SaveEXE"), true);
        r.enable(QStringLiteral("qoCC"), true);
        r.enable(QStringLiteral("QuickSave"), true);

        if (admin) {
            r.enable(QStringLiteral("Prefix"), true);
            r.enable(QStringLiteral("Options"), true);
            for (const char *n : {"qoPrices", "qoTaxes", "qoFJ", "qoMP"})
                r.show(QString::fromLatin1(n), true);
            for (const char *n : {"btnOptions", "MonEntreprise", "CloseSessionMenu", "ChangeUserID",
                                  "ChangeExe", "Exercice_", "Users", "DataImportation"})
                r.enable(QString::fromLatin1(n), true);
            for (QToolButton *b : S.RibbonButtons)
                b->setEnabled(true);
            r.menuItems(r.namedMenu(QStringLiteral("MenuProducts")), [](QAction *a) { a->setEnabled(true); });
            r.menuItems(r.namedMenu(QStringLiteral("MenuTiers")), [](QAction *a) { a->setEnabled(true); });
        } else {
            r.enable(QStringLiteral("MonEntreprise"), RightBit(Rights::IdentifyCompany));
            r.enable(QStringLiteral("CloseSessionMenu"), true);
            r.enable(QStringLiteral("ChangeUserID"), true);
            // The change of year depends on User alone here; no right bit is read.
            r.enable(QStringLiteral("ChangeExe"), User.PinnedYearEmpty);
            r.enable(QStringLiteral("Exercice_"), User.PinnedYearEmpty);
            const auto byTag = [](QAction *a) {
                const int tag = tagOf(a);
                // Items without a right (the quick price entry) follow the rights of the
                // home screen's quick price entry.
                a->setEnabled(
                    tag == 0 ? (RightBit(Rights::QuickPrices) || RightBit(Rights::QuickPricesWithoutMode))
                             : RightBit(tag));
            };
            r.menuItems(r.namedMenu(QStringLiteral("MenuProducts")), byTag);
            r.menuItems(r.namedMenu(QStringLiteral("MenuTiers")), byTag);
            for (QToolButton *b : S.RibbonButtons) {
                const int tag = tagOf(b);
                // Only tags within words 3 to 6 are read as rights: 412 is word 4, entry 11. A
                // round number such as 400, or a tag outside that range such as 712, leaves the
                // button disabled, and a button without a tag keeps its state.
                if (tag > 300 && tag < 700 && tag % 100 != 0)
                    b->setEnabled(RightBit(tag));
                else if (tag > 0)
                    b->setEnabled(false);
            }
            r.enable(QStringLiteral("Importations"),
                     RightBit(Rights::ImportFiles) || RightBit(Rights::ImportCustoms) ||
                         RightBit(Rights::ImportExpenses) || RightBit(Rights::ImportRates) ||
                         RightBit(Rights::ChargeInvoices));
        }

        // Visibility by profile and modules.
        const bool tg02 = IsTG0() || IsTG2();
        // Wider than tg02: profile 3 also gets the purchases and the other operations.
        const bool fournitures = CompanyTG == 0 || CompanyTG == 2 || CompanyTG == 3;
        for (const char *n : {"DeleguesSeparator", "xiDelegues", "DotationsVente", "DotationsAchat"})
            r.show(QString::fromLatin1(n), HasDepotsAndRounds());
        r.show(QStringLiteral("xiBonsCharges"), HasTreasury());
        r.show(QStringLiteral("TiersGestion"), HasTreasury());
        r.show(QStringLiteral("Fournisseurs"), tg02 || HasTreasury());
        r.show(QStringLiteral("Prospects"), IsTG0() || IsTG1());
        for (const char *n : {"AutresCharges", "ChargesProduit", "_ChargesProduit", "ChargesAchat"})
            r.show(QString::fromLatin1(n), HasTreasury() || HasImportFiles());
        r.show(QStringLiteral("Production"), HasProduction());
        r.show(QStringLiteral("Ressources"), HasProduction());
        r.show(QStringLiteral("MH"), HasParentCompanies());
        r.show(QStringLiteral("MH2"), HasParentCompanies());
        for (const char *n : {"Importations", "DouanesFichiers", "DouanesImport"})
            r.show(QString::fromLatin1(n), HasImportFiles());
        for (const char *n : {"xiUnits", "UnitsSeparator", "Cessions"})
            r.show(QString::fromLatin1(n), HasMultiUnits());
        r.show(QStringLiteral("EmballagesAchat"), HasPackaging());
        r.show(QStringLiteral("EmballagesVente"), HasPackaging());
        r.show(QStringLiteral("Fournitures"), fournitures);
        for (const char *n : {"Livraisons", "xiStocks", "Inventaires", "RL", "BCFournisseur", "RF"})
            r.show(QString::fromLatin1(n), tg02);
        r.show(QStringLiteral("Factures"), IsTG0() || IsTG1());
        r.show(QStringLiteral("GMFPrestations"), IsTG0());
        r.show(QStringLiteral("AvoirsProduits"), true);
        r.page(QStringLiteral("tbTresorerie"), HasTreasury());
        r.page(QStringLiteral("TTPM"), IsTG4());
        r.page(QStringLiteral("tbAchats"), fournitures);
        r.page(QStringLiteral("tbAutres"), fournitures);
        r.page(QStringLiteral("tbFichiers"), true);
        // A company keeping its orders without prices still delivers, takes returns and credits
        // and keeps its customer orders: the page stays, with the buttons its profile leaves
        // (no invoices, quotes or payments there).
        r.page(QStringLiteral("tbVentes"), true);

        r.enable(QStringLiteral("DataImportation"), admin);
        r.show(QStringLiteral("Etiquettes"), true);
        r.enable(QStringLiteral("Etiquettes"), true);
        // Copies the state of "Produits", so it must stay after the steps that enable menus and
        // buttons by right.
        r.enable(QStringLiteral("GrilleMin"), NamedEnabled(S.Root, QStringLiteral("Produits")));
        r.show(QStringLiteral("GrilleMin"), true);
        r.show(QStringLiteral("Saisierapidedesprix"), true);
        r.enable(QStringLiteral("Saisierapidedesprix"),
                 admin || RightBit(Rights::QuickPrices) || RightBit(Rights::QuickPricesWithoutMode));
        r.enable(QStringLiteral("qoCC"), true);
        r.show(QStringLiteral("FolderBtn"), true);
        // These two calls undo the earlier ones that showed the same controls, for the
        // administrator too: profile 2 never sees them. Moved higher up, they would be overridden.
        r.show(QStringLiteral("Saisierapidedesprix"), !IsTG2());
        r.show(QStringLiteral("qoPrices"), !IsTG2());
        r.show(QStringLiteral("MiscellaneousOperations"), HasTreasury());
    }

    // Final part.
    for (QAction *a : S.MenuItems)
        if (tagOf(a) == 100)
            a->setEnabled(true);
    // Only these five pages count for the expand button; "TTPM" does not. When signed out all five
    // are hidden, and the button with them.
    bool anyTab = false;
    for (const char *p : {"tbFichiers", "tbTresorerie", "tbVentes", "tbAchats", "tbAutres"})
        anyTab = anyTab || r.pageVisible(QString::fromLatin1(p));
    r.expandButton(anyTab);
    if (S.ShowHome)
        S.ShowHome();
    // Hidden whoever is signed in, the administrator included.
    r.page(QStringLiteral("TestPage"), false);
    RightsApplier::pump();
}
