#include "tests/support/Operator.h"

#include "admin/TNewEXO.h"
#include "admin/TOpenExe.h"
#include "admin/reports/CriteriaPicker.h"
#include "admin/reports/TPrintForm.h"
#include "admin/users/TUsersF.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "components/qoLookupWindow.h"
#include "components/qoSpeedButton.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/NavigatorBar.h"
#include "platform/report/ReportDesigner.h"
#include "components/qoButton.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/SQLEditor.h"
#include "core/session/Passwords.h"
#include "platform/Drives.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

// The administration dialogs as the owner works them: "Ouvrir un exercice" driven by keys from
// the home screen; the query editor of a report ("Éditions", its query lists): a query typed and
// saved, the question when it closes with changes, the changes undone, the search by F3; a report's
// product criterion picked by keys; a report copied and a text added in its designer; the new
// folder wizard's pages and keys; a password changed by its user from the home screen's "Mot de
// passe", or by the administrator from "Utilisateurs", and the removable keys chosen there. The folder and
// the files are read back after each step.
class TestAdminWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void enterTwiceCreatesNoYear();
    void newQueryTypedAndSaved();
    void closeQuestion_data();
    void closeQuestion();
    void undoingEverythingAsksNothing();
    void searchWithF3();
    void productCriterionByKeys();
    void designerTextAddedAndSaved();
    void newFolderWizardPagesAndKeys();
    void ownPasswordChanged_data();
    void ownPasswordChanged();
    void keyChanged_data();
    void keyChanged();
    void cleanupTestCase();

private:
    QString m_query;         // the query file the editor works on
    QStringList m_templates; // the report files the test made
};

namespace
{

const QString Report = QStringLiteral("Editions/Stocks/Etat du stock");
const QString QueryName = QStringLiteral("ESSAI");
const QString KeyA = QStringLiteral("-1412567295"); // ABCD-1201: the top bit set
const QString KeyB = QStringLiteral("305419896");   // 1234-5678
const QString KeyC = QStringLiteral("287454020");   // 1122-3344

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// The report's window, from its menu.
bool OpenReport()
{
    Operator::MainWindowActive();
    return Operator::Menu(Report) && Operator::WaitForWindow(QStringLiteral("TPrintForm"));
}

// Steps run in the query editor that the next modal dialog is, once it is shown (so that the
// questions it asks are answered as they open); the editor closed with Non if they left it open.
void InEditor(const std::function<void(TFEditors *)> &Steps)
{
    Operator::OnDialog([Steps](QWidget *d) {
        auto *editor = qobject_cast<TFEditors *>(d);
        if (!editor)
            return false;
        QTimer::singleShot(0, editor, [editor, Steps] {
            Steps(editor);
            if (editor->isVisible()) {
                Operator::Answer(QStringLiteral("Le script"), 7);
                Operator::ClickButton(QStringLiteral("Annuler"), editor);
            }
        });
        return true;
    });
}

// The saved query ESSAI chosen in "Requêtes liées à l'état", then "Modifier".
void EditQuery()
{
    auto *lists = Operator::Child<QTabWidget>(QStringLiteral("Lists"));
    QVERIFY(lists);
    QVERIFY(Operator::ShowTab(lists, QStringLiteral("Requêtes liées à l'état")));
    auto *queries = Operator::Child<QListWidget>(QStringLiteral("Queries"));
    QVERIFY(queries);
    const QList<QListWidgetItem *> found = queries->findItems(QueryName, Qt::MatchFixedString);
    QVERIFY(!found.isEmpty());
    Operator::Click(queries->viewport(), queries->visualItemRect(found.first()).center() - QPoint(20, 0));
    QCOMPARE(queries->currentItem(), found.first());
    Operator::Click(Operator::Child<QPushButton>(QStringLiteral("EditQuery")));
    Operator::Settle(100);
}

// The steps a test runs in the report designer once it is shown.
std::function<void(QDialog *)> InDesigner;

// Types Text at the end of the editor's text.
void TypeAtTheEnd(TFEditors *Editor, const QString &Text)
{
    QVERIFY(Operator::FocusOn(Editor->Editor));
    Operator::Key(Qt::Key_End, Qt::ControlModifier);
    Operator::Type(Text);
}

// What the operator does in the password dialog, and what he finds there.
struct PasswordSteps {
    int page = -1; // the tab clicked first: 0 "Protection simple", 1 "Protection physique"
    QString oldText, newText, confirm;
    QString mainRoot, substituteRoot; // the drives picked with the arrows (empty: the blank line)
    // found
    QString label;
    bool oldAsked = false;
    int shownPage = -1;
    int drivesOffered = 0;
    bool picked = true;
    QString typedNew;
    bool stillOpen = false;
};

// Picks the drive mounted at Root in Combo with the arrows, as the operator walks a closed list;
// an empty Root leaves the blank first line.
bool PickDrive(QComboBox *Combo, const QString &Root)
{
    if (Root.isEmpty())
        return Combo->currentIndex() == 0;
    if (!Operator::FocusOn(Combo))
        return false;
    for (int i = 0; i < Combo->count() && Combo->currentData().toString() != Root; ++i)
        Operator::Key(Qt::Key_Down);
    return Combo->currentData().toString() == Root;
}

// The password dialog opened as the signed-in user opens it for himself (the home screen's "Mot de
// passe"), or by the administrator for the waiter ("Utilisateurs", his row, the password tab), and
// worked by S: the old password typed when asked, the new one twice on the simple page, the drives
// picked on the physical one, "OK" clicked, "Annuler" when the dialog stays open.
void ChangePassword(bool Administrator, PasswordSteps &S)
{
    Operator::OnDialog([&S](QWidget *d) {
        auto *eOld = d->findChild<QLineEdit *>(QStringLiteral("eOld"));
        auto *eNew = d->findChild<QLineEdit *>(QStringLiteral("eNew"));
        auto *eConfirm = d->findChild<QLineEdit *>(QStringLiteral("eConfirm"));
        auto *protect = d->findChild<QTabWidget *>(QStringLiteral("eProtect"));
        auto *drive = d->findChild<QComboBox *>(QStringLiteral("DriveCombo"));
        auto *substitute = d->findChild<QComboBox *>(QStringLiteral("SubstituteDriveCombo"));
        auto *label = d->findChild<QLabel *>(QStringLiteral("_UserLabel"));
        if (!eOld || !eNew || !eConfirm || !protect || !drive || !substitute || !label)
            return false;
        S.label = label->text();
        S.oldAsked = eOld->isEnabled();
        S.shownPage = protect->currentIndex();
        S.drivesOffered = drive->count() - 1;
        if (S.page >= 0)
            Operator::ShowTab(protect, protect->tabText(S.page));
        if (S.oldAsked && Operator::FocusOn(eOld))
            Operator::Type(S.oldText);
        if (protect->currentIndex() == 0) {
            Operator::FocusOn(eNew);
            Operator::Type(S.newText);
            Operator::FocusOn(eConfirm);
            Operator::Type(S.confirm);
        } else {
            S.picked = PickDrive(drive, S.mainRoot) && PickDrive(substitute, S.substituteRoot);
        }
        S.typedNew = eNew->text();
        // Clicked once the handler returned: "OK" answers with a message of its own.
        QTimer::singleShot(0, d, [&S, d] {
            Operator::ClickButton(QStringLiteral("OK"), d);
            Operator::Settle(50);
            S.stillOpen = d->isVisible();
            if (S.stillOpen)
                Operator::ClickButton(QStringLiteral("Annuler"), d);
        });
        return true;
    });
    if (Administrator) {
        // "Utilisateurs": the waiter's row, then the password tab
        QVERIFY(Operator::Home(QStringLiteral("Utilisateurs")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TUsersF")));
        auto *users = Operator::Active<TUsersF>();
        QVERIFY(users);
        QVERIFY(Operator::ClickRow(users->GCommerciaux, QStringLiteral("CODE"), 2, 1));
        QTabBar *tabs = users->Pages->tabBar();
        Operator::Click(tabs, tabs->tabRect(0).center());
    } else {
        QVERIFY(Operator::Home(QStringLiteral("Mot de passe")));
    }
    Operator::Settle(200);
}

// Removable volumes of the test, plugged in by mount point and serial.
class TestDrives : public DriveProvider
{
public:
    QList<QPair<QString, QString>> volumes;
    QList<QString> RemovableRoots() override
    {
        QList<QString> roots;
        for (const auto &v : std::as_const(volumes))
            roots << v.first;
        return roots;
    }
    void ReadVolumeSerial(const QString &Root, TDrives &D) override
    {
        D = TDrives{};
        for (const auto &v : std::as_const(volumes))
            if (v.first == Root) {
                D.NumSerie = v.second;
                D.Nom = QStringLiteral("CLE");
            }
    }
};

} // namespace

void TestAdminWindows::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

// "Ouvrir un exercice": the list preselects the new year; Enter asks to create it and a second
// Enter answers with the question's default, Non: no year is created, the list stays open.
void TestAdminWindows::enterTwiceCreatesNoYear()
{
    const int last = QDate::currentDate().year();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FIN FROM ENTREPRISE")).toInt(), last);
    Operator::ClearMessages();
    bool stillOpen = false;
    QString selected;
    Operator::OnDialog([&](QWidget *d) {
        auto *dialog = qobject_cast<TOpenExe *>(d);
        if (!dialog)
            return false;
        selected = dialog->Exercices->currentItem() ? dialog->Exercices->currentItem()->text() : QString();
        if (!Operator::FocusOn(dialog->Exercices))
            return false;
        // The question that follows gets the operator's second Enter (its default button).
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        stillOpen = dialog->isVisible() && dialog->result() == 0;
        Operator::Key(Qt::Key_Escape);
        return true;
    });
    QVERIFY(Operator::Home(QStringLiteral("Ouvrir un exercice")));
    Operator::Settle(200);
    QVERIFY2(selected.contains(QString::number(last + 1)), qPrintable(selected));
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Vous êtes sur le point de créer un nouvel exercice. Confirmer la "
                                        "création de l'année %1?")
                             .arg(last + 1)});
    QVERIFY(stillOpen);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FIN FROM ENTREPRISE")).toInt(), last);
}

// "Nouvelle requête": its name asked, the editor opens on the empty file; a query typed, saved
// by "Enregistrer" of the menu's keys (Ctrl+S); "Annuler" then asks nothing.
void TestAdminWindows::newQueryTypedAndSaved()
{
    Operator::ClearMessages();
    QVERIFY(OpenReport());
    Operator::OnDialog([](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>();
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Enter(QueryName);
        return true;
    });
    bool empty = false, savable = false, saved = false;
    InEditor([&](TFEditors *e) {
        empty = e->Editor->text().isEmpty() && !e->SaveBtn->isEnabled() && !e->SaveMenu->isEnabled();
        m_query = e->FileName;
        TypeAtTheEnd(e, QStringLiteral("SELECT REF FROM PRODUITS"));
        savable = e->SaveBtn->isEnabled() && e->SaveMenu->isEnabled();
        Operator::Key(Qt::Key_S, Qt::ControlModifier);
        saved = !e->SaveBtn->isEnabled() && !e->SaveMenu->isEnabled();
        Operator::ClickButton(QStringLiteral("Annuler"), e);
    });
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouvelle requête")));
    Operator::Settle(200);
    QVERIFY(empty);
    QVERIFY(savable);
    QVERIFY(saved);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY2(QFileInfo::exists(m_query), qPrintable(m_query));
    QCOMPARE(ReadAll(m_query), QByteArray("SELECT REF FROM PRODUITS"));
}

// A change, then the footer's "Annuler": the question; Oui saves and closes, Non closes and
// drops, Annuler keeps the editor open with the change.
void TestAdminWindows::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Oui") << 6 << true << true;
    QTest::newRow("Non") << 7 << true << false;
    QTest::newRow("Annuler") << 2 << false << false;
}

void TestAdminWindows::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    QVERIFY(!m_query.isEmpty());
    const QByteArray before = ReadAll(m_query);
    Operator::ClearMessages();
    bool closedByTheAnswer = false;
    QString kept;
    InEditor([&](TFEditors *e) {
        TypeAtTheEnd(e, QStringLiteral(" WHERE CODE=1"));
        Operator::Answer(QStringLiteral("Le script"), answer);
        Operator::ClickButton(QStringLiteral("Annuler"), e);
        Operator::Settle(50);
        closedByTheAnswer = !e->isVisible();
        kept = e->Editor->text();
    });
    EditQuery();
    QCOMPARE(Operator::Messages().value(0),
             QStringLiteral("Le script à changé, désirez-vous l'enregistrer ?"));
    QCOMPARE(closedByTheAnswer, closed);
    if (!closed)
        QCOMPARE(kept, QString::fromUtf8(before) + QStringLiteral(" WHERE CODE=1"));
    QCOMPARE(ReadAll(m_query), saved ? before + " WHERE CODE=1" : before);
    if (saved) {
        QFile f(m_query);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(before);
    }
}

// Typing undone to the last letter (Ctrl+Z): nothing to save, closing asks nothing.
void TestAdminWindows::undoingEverythingAsksNothing()
{
    const QByteArray before = ReadAll(m_query);
    Operator::ClearMessages();
    bool changed = false, unchanged = false, closed = false;
    InEditor([&](TFEditors *e) {
        TypeAtTheEnd(e, QStringLiteral("xy"));
        changed = e->SaveBtn->isEnabled();
        Operator::Key(Qt::Key_Z, Qt::ControlModifier);
        Operator::Key(Qt::Key_Z, Qt::ControlModifier);
        unchanged = !e->SaveBtn->isEnabled() && !e->SaveMenu->isEnabled();
        Operator::ClickButton(QStringLiteral("Annuler"), e);
        Operator::Settle(50);
        closed = !e->isVisible();
    });
    EditQuery();
    QVERIFY(changed);
    QVERIFY(unchanged);
    QVERIFY(closed);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(ReadAll(m_query), before);
}

// F3 with nothing looked for yet opens the search; "Suivant" finds the first match, F3 the
// next ones (any case); after the last one the message, then the search starts again from the
// top; a search that finds nothing says so.
void TestAdminWindows::searchWithF3()
{
    QFile f(m_query);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("élan a\nA b a").toUtf8());
    f.close();
    Operator::ClearMessages();
    QList<int> positions;
    QStringList selected, shownAt;
    bool searchShown = false;
    InEditor([&](TFEditors *e) {
        QVERIFY(Operator::FocusOn(e->Editor));
        Operator::Key(Qt::Key_Home, Qt::ControlModifier);
        Operator::Key(Qt::Key_F3);
        searchShown = e->FD->isVisible() && e->FDText->hasFocus();
        Operator::Type(QStringLiteral("a"));
        Operator::ClickButton(QStringLiteral("Suivant"), e->FD);
        positions << e->FSelPos;
        selected << e->Editor->selectedText();
        // The search put away, the desktop hands the keyboard back to the editor.
        Operator::ClickButton(QStringLiteral("Annuler"), e->FD);
        QApplication::setActiveWindow(e);
        QVERIFY(Operator::FocusOn(e->Editor));
        for (int i = 0; i < 5; ++i) {
            Operator::Key(Qt::Key_F3);
            Operator::Settle(20);
            // after a message the desktop hands the keyboard back to the editor
            if (QApplication::activeWindow() != e)
                QApplication::setActiveWindow(e);
            positions << e->FSelPos;
            selected << e->Editor->selectedText();
            shownAt << QString::number(Operator::Messages().size());
        }
        // A fresh search (Ctrl+F) that finds nothing.
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(QStringLiteral("zz"));
        Operator::ClickButton(QStringLiteral("Suivant"), e->FD);
        Operator::Settle(20);
        Operator::ClickButton(QStringLiteral("Annuler"), e);
    });
    EditQuery();
    QVERIFY(searchShown);
    // "a", "a", "A", "a", then the message (none selected), then "a" again from the top
    QCOMPARE(positions, (QList<int>{3, 6, 8, 12, 0, 3}));
    QCOMPARE(selected.mid(0, 4), (QStringList{"a", "a", "A", "a"}));
    QCOMPARE(shownAt, (QStringList{"0", "0", "0", "1", "1"}));
    QCOMPARE(Operator::Messages(),
             (QStringList{QStringLiteral("Il n'y a plus d'occurences de \"a\" dans l'éditeur."),
                          QStringLiteral("Recherche terminée sans trouver \"zz\" dans l'éditeur.")}));
}

// "Etat des ventes", its product criterion as the operator picks it: typing opens the floating list
// on the matching row and Enter takes it; typed but not taken, leaving shows the choice in force
// again; Escape forgets it; a click in the list takes the row under it.
void TestAdminWindows::productCriterionByKeys()
{
    Operator::ClearMessages();
    Operator::MainWindowActive();
    QVERIFY(Operator::Menu(QStringLiteral("Editions/Ventes/Etat des ventes")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TPrintForm")));
    Operator::Settle(100);
    auto *w = Operator::Active<TPrintForm>();
    QVERIFY(w);
    TCriteriaPicker *p = w->ProductPicker;
    QVERIFY(p && p->Ref->isVisible());
    const auto chosen = [] { return DM->Events->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(); };

    QVERIFY(Operator::FocusOn(p->Ref));
    Operator::Type(QStringLiteral("TH"));
    QVERIFY(p->List->isVisible());
    QCOMPARE(p->DataSet()->FieldByName(QStringLiteral("CODE"))->AsInteger(), 3);
    Operator::Key(Qt::Key_Return);
    QVERIFY(!p->List->isVisible());
    QCOMPARE(chosen(), 3);
    QCOMPARE(p->Designation->text(), QStringLiteral("Thé à la menthe"));

    // Typed but not taken: leaving shows the product chosen again.
    QVERIFY(Operator::FocusOn(p->Ref));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    Operator::Type(QStringLiteral("CR"));
    QVERIFY(p->List->isVisible());
    QVERIFY(Operator::ShowTab(w->Lists, QStringLiteral("Etats")));
    QVERIFY(Operator::FocusOn(w->Etats));
    QVERIFY(!p->List->isVisible());
    QCOMPARE(p->Ref->text(), QStringLiteral("THE"));
    QCOMPARE(chosen(), 3);

    // Escape forgets the product.
    QVERIFY(Operator::FocusOn(p->Designation));
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(chosen(), 0);
    QVERIFY(p->Ref->text().isEmpty() && p->Designation->text().isEmpty());

    // A click in the list takes the row under it.
    QVERIFY(Operator::FocusOn(p->Designation));
    Operator::Type(QStringLiteral("Caf"));
    QVERIFY(p->List->isVisible());
    QVERIFY(Operator::ClickRow(p->List, QStringLiteral("CODE"), 2, 1));
    Operator::Settle(50);
    QCOMPARE(chosen(), 2);
    QCOMPARE(p->Ref->text(), QStringLiteral("CREME"));
    QVERIFY(!p->List->isVisible());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// "Etat du stock": the bar's "Nouveau" copies the report under a name typed; "Modifier" opens the
// copy in the designer, where a text is added, typed, saved and the designer closed: the copy's
// template holds the text, the shipped one does not.
void TestAdminWindows::designerTextAddedAndSaved()
{
    Operator::ClearMessages();
    QVERIFY(OpenReport());
    auto *w = Operator::Active<TPrintForm>();
    QVERIFY(w);
    QVERIFY(Operator::ShowTab(w->Lists, QStringLiteral("Etats")));
    QVERIFY(w->Etats->count() > 0);
    Operator::Click(w->Etats->viewport(), w->Etats->visualItemRect(w->Etats->item(0)).center());
    const QString shipped = w->Etats->item(0)->text();
    Operator::OnDialog([](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>();
        if (!edit || !Operator::FocusOn(edit))
            return false;
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Enter(QStringLiteral("Stock du soir"));
        return true;
    });
    Operator::Click(Operator::MainWindow()->ShortCuts->InsertData);
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(w->Etats->currentItem());
    QCOMPARE(w->Etats->currentItem()->text(), QStringLiteral("Stock du soir"));
    const QString folder = QStringLiteral("Impressions/20-Stocks/01-Etat du stock/");
    for (const QString &root :
         {ExeFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/')})
        for (const char *ext : {".fr3", ".qr"})
            if (QFileInfo::exists(root + folder + QStringLiteral("Stock du soir") + QLatin1String(ext)))
                m_templates << root + folder + QStringLiteral("Stock du soir") + QLatin1String(ext);
    QVERIFY2(!m_templates.isEmpty() && m_templates.first().endsWith(QStringLiteral(".fr3")),
             qPrintable(m_templates.join(QLatin1Char(' '))));
    const QString copy = m_templates.first();

    bool added = false, saved = false, closed = false;
    InDesigner = [&](QDialog *d) {
        auto *designer = qobject_cast<ReportDesigner *>(d);
        added = Operator::ClickButton(QStringLiteral("Ajouter : Texte"), d) && designer->selectedObject();
        auto *text = d->findChild<QPlainTextEdit *>(QStringLiteral("editText"));
        QVERIFY(text && Operator::FocusOn(text));
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(QStringLiteral("Inventaire du soir"));
        QVERIFY(designer->isModified());
        saved = Operator::ClickButton(QStringLiteral("Enregistrer"), d) && !designer->isModified();
        Operator::ClickButton(QStringLiteral("Fermer"), d);
        Operator::Settle(50);
        closed = !d->isVisible();
    };
    Operator::OnDialog([](QWidget *d) {
        auto *designer = qobject_cast<ReportDesigner *>(d);
        if (!designer)
            return false;
        QTimer::singleShot(0, designer, [designer] {
            InDesigner(designer);
            if (designer->isVisible()) {
                Operator::Answer(QString(), 7);
                designer->close();
            }
        });
        return true;
    });
    Operator::Click(Operator::MainWindow()->ShortCuts->EditData);
    Operator::Settle(300);
    InDesigner = nullptr;
    QVERIFY(added);
    QVERIFY(saved);
    QVERIFY(closed);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Inventaire du soir")));
    QFile original(ExeFolder + folder + shipped + QStringLiteral(".fr3"));
    if (original.open(QIODevice::ReadOnly))
        QVERIFY(!QString::fromUtf8(original.readAll()).contains(QStringLiteral("Inventaire du soir")));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// "Nouveau dossier": Enter walks from the name to the folder tree and the date, and from the date
// back to the name while "Suivant" cannot go on; a side label goes straight to its page, whose
// marker it shows ("Terminer" on the last); "Précédent" steps back, not past the first page.
// "Annuler" leaves with nothing made.
void TestAdminWindows::newFolderWizardPagesAndKeys()
{
    Operator::ClearMessages();
    QStringList walked;
    QList<int> pages;
    QStringList captions;
    bool priorAtFirst = true, priorLater = false, markerShown = false;
    Operator::OnDialog([&](QWidget *d) {
        auto *wizard = qobject_cast<TNewEXO *>(d);
        if (!wizard)
            return false;
        QTimer::singleShot(0, wizard, [&, wizard] {
            pages << wizard->PageIndex();
            priorAtFirst = wizard->qoPrior->isEnabled();
            if (!Operator::FocusOn(wizard->eDossier))
                return;
            for (int i = 0; i < 3; ++i) {
                Operator::Key(Qt::Key_Return);
                walked << Operator::FocusName();
            }
            pages << wizard->PageIndex();
            Operator::Click(wizard->SideLabels[6]);
            pages << wizard->PageIndex();
            captions << wizard->Suivant->Caption();
            markerShown = wizard->Markers[6]->text().size() == 1 && wizard->Markers[0]->text().isEmpty();
            priorLater = wizard->qoPrior->isEnabled();
            Operator::ClickButton(QStringLiteral("<<Précédent"), wizard);
            pages << wizard->PageIndex();
            captions << wizard->Suivant->Caption();
            Operator::Click(wizard->SideLabels[0]);
            pages << wizard->PageIndex();
            Operator::ClickButton(QStringLiteral("<<Précédent"), wizard);
            pages << wizard->PageIndex();
            Operator::ClickButton(QStringLiteral("Annuler"), wizard);
        });
        return true;
    });
    QVERIFY(Operator::Home(QStringLiteral("Nouveau dossier")));
    Operator::Settle(200);
    QCOMPARE(pages, (QList<int>{0, 0, 6, 5, 0, 0}));
    QVERIFY(!priorAtFirst);
    QVERIFY(priorLater);
    QCOMPARE(walked, (QStringList{QStringLiteral("eDirectory"), QStringLiteral("Debut"),
                                  QStringLiteral("eDossier")}));
    QCOMPARE(captions, (QStringList{QStringLiteral("&Terminer"), QStringLiteral("&Suivant >>")}));
    QVERIFY(markerShown);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM ENTREPRISE")).toInt(), 1);
}

// The waiter, signed in with the secret the folder holds for him ("none"; "password": ABC,
// hashed; "clear": ABC as an older folder kept it), changes it from the home screen; or the
// administrator (ABC) changes it from "Utilisateurs", asked for his own. The old one asked only when
// there is one, typed in any case; the new one twice. What is stored, or nothing on a refusal.
void TestAdminWindows::ownPasswordChanged_data()
{
    QTest::addColumn<bool>("administrator"); // the administrator, from "Utilisateurs", for the waiter
    QTest::addColumn<QString>("stored");     // the secret of whoever types the old password
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("secret"); // "hash:TEXT", "" (none), or "-" (unchanged)

    const QString success = QStringLiteral("Opération de modification de mot de passe réussie");
    QTest::newRow("no password yet: no old one asked") << false << "none"
                                                       << ""
                                                       << "abc"
                                                       << "abc" << success << "hash:ABC";
    QTest::newRow("old password typed in lower case") << false << "password"
                                                      << "abc"
                                                      << "new1"
                                                      << "new1" << success << "hash:NEW1";
    QTest::newRow("older folder's clear text") << false << "clear"
                                               << "abc"
                                               << "secret9"
                                               << "secret9" << success << "hash:SECRET9";
    QTest::newRow("old password wrong")
        << false << "password"
        << "abd"
        << "new1"
        << "new1"
        << QStringLiteral(
               "Il n'est pas possible de modifier le mot de passe sans avoir saisi l'ancien mot de "
               "passe correctement. Veuillez réessayer.")
        << "-";
    QTest::newRow("confirmation differs")
        << false << "password"
        << "abc"
        << "new1"
        << "new2"
        << QStringLiteral("Le nouveau mot de passe est invalide Le nouveau mot de passe et sa confirmation "
                          "doivent être identiques")
        << "-";
    QTest::newRow("administrator's password for another user") << true << "password"
                                                               << "abc"
                                                               << "pw"
                                                               << "pw" << success << "hash:PW";
    QTest::newRow("administrator's password wrong")
        << true << "password"
        << "xyz"
        << "pw"
        << "pw"
        << QStringLiteral(
               "Il n'est pas possible de modifier le mot de passe sans avoir saisi le mot de passe de "
               "l'administrateur. Veuillez réessayer.")
        << "-";
    QTest::newRow("password cleared") << false << "password"
                                      << "abc"
                                      << ""
                                      << "" << success << "";
}

void TestAdminWindows::ownPasswordChanged()
{
    QFETCH(bool, administrator);
    QFETCH(QString, stored);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, secret);

    const QString secretNow = stored == QLatin1String("password")
                                  ? HashPasswordUpperCase(QStringLiteral("ABC"))
                              : stored == QLatin1String("clear") ? QStringLiteral("ABC")
                                                                 : QString();
    const int typing = administrator ? 1 : 2;
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET NATURE=0, MOTDEPASSE='%1' WHERE CODE=%2")
                               .arg(secretNow)
                               .arg(typing)));
    QVERIFY(Operator::ChangeUser(administrator ? QStringLiteral("Administrateur")
                                               : QStringLiteral("Lucas (serveur)"),
                                 stored == QLatin1String("none") ? QString() : QStringLiteral("abc")));
    const QString storedSecret = QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE=2");
    const QString before = Operator::Value(storedSecret).toString();
    Operator::ClearMessages();
    PasswordSteps steps;
    steps.oldText = oldText;
    steps.newText = newText;
    steps.confirm = confirm;
    ChangePassword(administrator, steps);
    QCOMPARE(steps.oldAsked, stored != QLatin1String("none"));
    QCOMPARE(steps.typedNew, newText.toUpper());
    QCOMPARE(Operator::Messages(), QStringList{message});
    QCOMPARE(steps.stillOpen, secret == QLatin1String("-"));
    const QString written = Operator::Value(storedSecret).toString();
    if (secret == QLatin1String("-")) {
        QCOMPARE(written, before);
    } else if (secret.startsWith(QLatin1String("hash:"))) {
        const QString clear = secret.mid(5);
        QVERIFY(IsHashed(written));
        QVERIFY(VerifyPassword(clear.toLower(), written)); // compared in capitals
        QVERIFY(!VerifyPassword(clear + QLatin1Char('Z'), written));
    } else {
        QCOMPARE(written, secret);
    }
    if (administrator) {
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET MOTDEPASSE='' WHERE CODE=1")));
    }
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
}

// The physical keys, on removable drives the test plugs in: the waiter, signed in, changes his
// secret from the home screen's "Mot de passe" (his old one: "none", "password" ABC hashed, or
// "key", main KeyA and substitute KeyB), or the administrator, whose key is KeyA, sets the waiter's
// from "Utilisateurs". The drives are picked with the arrows. What is stored, or nothing on a
// refusal.
void TestAdminWindows::keyChanged_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("stored");     // the secret of whoever authorises the change
    QTest::addColumn<QStringList>("drives"); // "root=serial" plugged in
    QTest::addColumn<int>("page");           // clicked: 0 password, 1 key
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("mainRoot");
    QTest::addColumn<QString>("substituteRoot");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("nature");     // stored afterwards (-1: nothing written)
    QTest::addColumn<QString>("secret"); // "hash:TEXT" or a serial
    QTest::addColumn<int>("p2");

    const QString success = QStringLiteral("Opération de modification de mot de passe réussie");
    const QString keyAbsent = QStringLiteral("L'ancienne clé est absente Introduisez-la avant de continuter");
    const QString adminKeyAbsent =
        QStringLiteral("L'une des clefs de l'administrateur doit être présente pour pouvoir continuer");
    const QString noKey = QStringLiteral("Clé physique non disponible");
    const QString a = QStringLiteral("/media/a=") + KeyA, b = QStringLiteral("/media/b=") + KeyB,
                  c = QStringLiteral("/media/c=") + KeyC;

    QTest::newRow("key user, no key plugged in") << false << "key" << QStringList{c} << 0 << ""
                                                 << "pw"
                                                 << ""
                                                 << "" << keyAbsent << -1 << "" << 0;
    QTest::newRow("key user, substitute plugged in, to a password")
        << false << "key" << QStringList{b} << 0 << ""
        << "pw"
        << ""
        << "" << success << 0 << "hash:PW" << KeyB.toInt();
    QTest::newRow("administrator's key absent") << true << "key" << QStringList{c} << 1 << ""
                                                << ""
                                                << "/media/c"
                                                << "" << adminKeyAbsent << -1 << "" << 0;
    QTest::newRow("key: only a substitute chosen") << false << "none" << QStringList{a} << 1 << ""
                                                   << ""
                                                   << ""
                                                   << "/media/a" << noKey << -1 << "" << 0;
    QTest::newRow("key: no drive at all") << false << "none" << QStringList() << 1 << ""
                                          << ""
                                          << ""
                                          << "" << noKey << -1 << "" << 0;
    QTest::newRow("key: main only, also the substitute") << false << "none" << QStringList{a} << 1 << ""
                                                         << ""
                                                         << "/media/a"
                                                         << "" << success << 1 << KeyA << KeyA.toInt();
    QTest::newRow("key: main and substitute") << false << "password" << QStringList{a, b} << 1 << "abc"
                                              << ""
                                              << "/media/b"
                                              << "/media/a" << success << 1 << KeyB << KeyA.toInt();
    QTest::newRow("key user changes his key") << false << "key" << QStringList{a, c} << 1 << ""
                                              << ""
                                              << "/media/c"
                                              << "" << success << 1 << KeyC << KeyC.toInt();
}

void TestAdminWindows::keyChanged()
{
    QFETCH(bool, administrator);
    QFETCH(QString, stored);
    QFETCH(QStringList, drives);
    QFETCH(int, page);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, mainRoot);
    QFETCH(QString, substituteRoot);
    QFETCH(QString, message);
    QFETCH(int, nature);
    QFETCH(QString, secret);
    QFETCH(int, p2);

    // Signed in without a secret, then given the one of the case: a key user signs in with his key.
    const QString none =
        QStringLiteral("UPDATE COMMERCIAUX SET NATURE=0, MOTDEPASSE='', P2=0 WHERE CODE IN (1, 2)");
    QVERIFY(Operator::Exec(none));
    const auto restore = qScopeGuard([&none] {
        SetDriveProvider(nullptr);
        Operator::Exec(none);
        Operator::ChangeUser(QStringLiteral("Administrateur"));
    });
    QVERIFY(Operator::ChangeUser(administrator ? QStringLiteral("Administrateur")
                                               : QStringLiteral("Lucas (serveur)")));
    const int authorising = administrator ? 1 : 2;
    const bool key = stored == QLatin1String("key");
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE COMMERCIAUX SET NATURE=%1, MOTDEPASSE='%2', P2=%3 WHERE CODE=%4")
            .arg(key ? 1 : 0)
            .arg(key                                   ? KeyA
                 : stored == QLatin1String("password") ? HashPasswordUpperCase(QStringLiteral("ABC"))
                                                       : QString())
            .arg(key ? KeyB : QStringLiteral("0"))
            .arg(authorising)));
    TestDrives plugged;
    for (const QString &d : drives)
        plugged.volumes.append({d.section(QLatin1Char('='), 0, 0), d.section(QLatin1Char('='), 1)});
    SetDriveProvider(&plugged);
    const QString row = QStringLiteral("SELECT NATURE, MOTDEPASSE, P2 FROM COMMERCIAUX WHERE CODE=2");
    const QList<QVariantList> before = Operator::Rows(row);
    Operator::ClearMessages();

    PasswordSteps steps;
    steps.page = page;
    steps.oldText = oldText;
    steps.newText = newText;
    steps.confirm = newText;
    steps.mainRoot = mainRoot;
    steps.substituteRoot = substituteRoot;
    ChangePassword(administrator, steps);
    QCOMPARE(steps.label, administrator ? QStringLiteral("Mot de passe administrateur")
                                        : QStringLiteral("Mot de passe utilisateur, trice"));
    QCOMPARE(steps.oldAsked, stored == QLatin1String("password"));
    QCOMPARE(steps.shownPage, key ? 1 : 0); // a key user's dialog opens on his key
    QCOMPARE(steps.drivesOffered, int(drives.size()));
    QVERIFY(steps.picked);
    QCOMPARE(Operator::Messages(), QStringList{message});
    QCOMPARE(steps.stillOpen, nature < 0);

    const QList<QVariantList> after = Operator::Rows(row);
    if (nature < 0) {
        QCOMPARE(after, before); // nothing written
    } else {
        QCOMPARE(after.value(0).value(0).toInt(), nature);
        const QString written = after.value(0).value(1).toString();
        if (secret.startsWith(QLatin1String("hash:"))) {
            QVERIFY(IsHashed(written));
            QVERIFY(VerifyPassword(secret.mid(5).toLower(), written));
        } else {
            QCOMPARE(written, secret);
        }
        QCOMPARE(after.value(0).value(2).toInt(), p2); // a password leaves the old substitute, unused
    }
    if (administrator)
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

void TestAdminWindows::cleanupTestCase()
{
    for (const QString &f : m_templates)
        QFile::remove(f);
    if (!m_query.isEmpty())
        QFile::remove(m_query);
}

OPERATOR_TEST_MAIN(TestAdminWindows)
#include "tst_admin_windows.moc"
