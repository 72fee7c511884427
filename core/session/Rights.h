#pragma once

#include "core/session/FlagArray.h"
#include "core/session/OptionNames.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QToolButton;
class IRibbonPages;

// The company's option words and the signed-in user's rights words, expanded at sign-in
// into arrays of 32 flags (entry i = bit i of the stored word), and the questions every
// subsystem asks of them.

// ---- Option and rights arrays ---------------------------------------------------------
extern TFlagArray OptTypeGest;      // ENTREPRISE.TYPEGEST
extern TFlagArray OptFields;        // ENTREPRISE.FIELDS
extern TFlagArray OptLot;           // PARAMS.LOT
extern TFlagArray OptModules;       // ENTREPRISE.MODULES
extern TFlagArray OptDefaultValues; // ENTREPRISE.DEFAULTVALUES
extern TFlagArray RightsV1, RightsV2, RightsV3, RightsV4, RightsV5, RightsV6, RightsV7;
// The business profile ENTREPRISE.TG (0, 1, 2, 3 or 4), read at sign-in.
extern int CompanyTG;
// Not OptTypeGest[Gest::DuplicateLineDialog]: the "modify or add" question of a product already on a document
// is skipped.
extern bool SkipDuplicateLineDialog;

// Expands the five option words.
void ExpandCompanyOptions(int TypeGest, int Fields, int Lot, int Modules, int DefaultValues);
// Expands V1..V7 (Words[0] is V1).
void ExpandUserRights(const QList<int> &Words);

// The array of rights word W (1..7); nullptr for any other W.
TFlagArray *RightsWord(int W);
// Right n as the users catalogue numbers it: entry (n mod 100) - 1 of word n div 100.
// False for a number outside 101..732 or with n mod 100 outside 1..32. No administrator
// shortcut: see HasRight.
bool RightBit(int N);
// The administrator passes every rights check; other users need RightBit.
bool HasRight(int N);

// ---- Rights of the windows --------------------------------------------------------------
// A window of the main window opens, by whatever road (ribbon, home screen, menus, keys,
// another window's button), only for a user holding one of the rights of its commands.
constexpr int AdministratorOnly = -1;
// The rights that let a user open FormClass: any one of them will do; AdministratorOnly
// keeps it to the administrator. Rights registered again for a class are added.
void RegisterWindowRights(const QString &FormClass, const QList<int> &Rights);
// True when the signed-in user may open FormClass (always for a class nobody registered).
bool MayOpenWindow(const QString &FormClass);
// Raises the refusal ("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité.") when
// the signed-in user may not open FormClass.
void CheckWindowRight(const QString &FormClass);
extern const char *const AccessRefused;

// ---- Predicates -----------------------------------------------------------------------
bool IsAdmin();
bool IsTG0();
bool IsTG1();
bool IsTG2();
bool IsTG4();
bool CanSeeCustomerBalance();
bool CanSeeSupplierBalance();
bool CanSeeCosts();
bool CanEditInitialStock();
bool IsOthersDocument(int Owner);
bool InvoiceKeepsBLDate();
bool UsesDocumentPrefixes();
bool LotsEnabled();
bool KitsEnabled();
bool HasProduction();
bool HasTreasury();
bool HasPackaging();
bool HasImportFiles();
bool HasDepotsAndRounds();
bool HasMultiUnits();
bool HasSupplyManagement();
bool HasParentCompanies();

// ---- Report rights --------------------------------------------------------------------
// COMMERCIAUX.IMPRESSIONS holds, for each custom report a user may run, the report's key
// ("12-05;", "-07;": prefix, "-", code, ";") followed by four digits. The text is read as
// a list of entries and a key matches only a whole key: "-07;" is not found inside
// "12-07;0110". Keys are compared without regard to letter case.
class TReportRights
{
public:
    TReportRights() = default;
    explicit TReportRights(const QString &Text) { Parse(Text); }
    void Parse(const QString &Text);
    // The four digits of Key, empty when the key is not listed. A top-level key ("-07;") is
    // also found as written by older versions ("07;").
    QString Digits(const QString &Key) const;
    int Count() const { return int(m_entries.size()); }
    // Where the entry of Key stands in Text: the position of its four digits (-1 when the
    // text has no such whole entry). The one reading of the text that both the menu and
    // the users window go through.
    static qsizetype DigitsPosition(const QString &Text, const QString &Key);

private:
    QHash<QString, QString> m_entries;
};
// The signed-in user's report rights (COMMERCIAUX.IMPRESSIONS), read at sign-in.
extern TReportRights UserReportRights;

// True when a report whose first line is FirstLine is admitted by the company's profile
// and modules (codes ending with ";").
bool ReportModulesAdmit(const QString &FirstLine);

// Builds the custom-reports menu below Owner from Folder (sub-folders "code-caption"
// become sub-menus, ".xfr" files report items); returns the report items added at this
// level and below. A report item carries its path in the property "Hint" and its four
// right digits in "Tag" (the administrator's: 1111).
int BuildReportsMenu(const QString &Prefix, const QString &Folder, QMenu *Owner);
// Frees every item of Menu whose Tag is not -1, depth first, from the last to the first.
void ClearReportsMenu(QMenu *Menu);

// ---- Applying the rights to the main window ---------------------------------------------
// The commands the rights act on: named controls (buttons, labels, actions, tool bars)
// found below Root, the ribbon's right-bearing buttons and every menu item, with their
// right number in the property "Tag".
struct TRightsSurface {
    QObject *Root = nullptr;
    IRibbonPages *MainTab = nullptr;
    QList<QToolButton *> RibbonButtons;
    QList<QAction *> MenuItems;
    // Brings the home screen to the front (nothing when empty).
    std::function<void()> ShowHome;
};
// What the main window lends the rights and the report menus while it is there: its
// surface, and what a report item of the menus runs. Nothing below the main window knows it.
struct TMainWindowLink {
    std::function<TRightsSurface()> Surface;
    std::function<void(QAction *Item)> RunReport;
};
extern TMainWindowLink MainWindowLink;
// The main window's surface (empty when there is no main window).
TRightsSurface MainWindowSurface();

// The signed-in user as ApplyUserRights reads it.
struct TSignedInUser {
    bool SignedIn = false;       // the user's row is open
    bool PinnedYearEmpty = true; // COMMERCIAUX.EXERCICE is empty
};

// Shows, hides, enables and disables the main window's commands by the arrays above
// (TDM::ApplyUserRights reads the signed-in user from the folder).
void ApplyUserRights(const TRightsSurface &Surface, const TSignedInUser &User);

// Every object named Name below Root (buttons of the home screen and of the main window
// may share a name), actions included.
QList<QObject *> NamedObjects(QObject *Root, const QString &Name);
void SetNamedVisible(QObject *Root, const QString &Name, bool Visible);
void SetNamedEnabled(QObject *Root, const QString &Name, bool Enabled);
bool NamedEnabled(QObject *Root, const QString &Name);
bool NamedVisible(QObject *Root, const QString &Name);
void SetNamedText(QObject *Root, const QString &Name, const QString &Text);
