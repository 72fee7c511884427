#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/dialogs/Options.h"
#include "core/dialogs/TRefTableF.h"
#include "components/qoSpeedButton.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/Ribbon.h"
#include "core/mainwindow/TMF.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

// The main window and its small tables as the operator sees and works them: the ribbon's
// buttons (those a user may not use stay readable, greyed), the price categories and the
// payment modes typed from the home screen, what was typed saved when a tab closes, or the tab
// and the program kept open when the folder refuses it. The folder is read back after each step.
class TestCoreWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void homeUserButtonsShowTheirCaption_data();
    void homeUserButtonsShowTheirCaption();
    void disabledRibbonButtonsShowTheirCaption();
    void priceCategoryTypedAndTheDefaultKept();
    void paymentModeTypedAndTicked();
    void closingATabSavesTheTyping_data();
    void closingATabSavesTheTyping();
    void anUntouchedNewRowIsNotCreated();
    void tillButtonFollowsTheRight();
    void escapeInAGridOfADialog();
    void aRefusedSaveKeepsTheTyping_data();
    void aRefusedSaveKeepsTheTyping();
    void aRefusedSaveKeepsTheProgramOpen();
};

namespace
{

// The pixels of a control's picture from Top down that stand out from its own background:
// none when its caption is drawn in the background's colour or not at all.
int PixelsApart(QWidget *Control, int Top)
{
    const QImage picture = Control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = picture.pixel(1, picture.height() - 2);
    int shown = 0;
    for (int y = Top; y < picture.height() - 1; ++y)
        for (int x = 1; x < picture.width() - 1; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qAbs(qGray(p) - qGray(background)) > 40)
                ++shown;
        }
    return shown;
}

// The pixels of a button's caption band (below its icon) that stand out.
int CaptionPixels(QToolButton *Button)
{
    return PixelsApart(Button, Button->iconSize().height() + 4);
}

// "Stock" → "Catégories d'évacuation", "Nouveau", Label typed and not saved: the window.
TRefTableF *TypeWriteOffKind(const QString &Label)
{
    if (!Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Catégories d'évacuation")) ||
        !Operator::WaitForWindow(QStringLiteral("TCasseF")) ||
        !Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(50);
    auto *w = Operator::Active<TRefTableF>();
    if (!w || Operator::Focus() != w->LabelEdit)
        return nullptr;
    Operator::Type(Label);
    return w;
}

// The folder refuses the write-off kinds whose label starts with "Refus", as a rule of the
// database refuses a row, in French.
bool RefuseWriteOffKinds()
{
    return Operator::Value(
               QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='T_TEST_REFUS'"))
                   .toInt() == 1 ||
           Operator::Exec(
               QStringLiteral("CREATE TRIGGER T_TEST_REFUS FOR TCASSE ACTIVE BEFORE INSERT OR UPDATE "
                              "POSITION 99 AS BEGIN IF (NEW.LIBELLE STARTING WITH 'Refus') THEN "
                              "EXCEPTION E_REFUS 'Libellé refusé'; END"));
}

bool Refused()
{
    const QStringList shown = Operator::Messages();
    return shown.size() == 1 && shown.first().startsWith(QStringLiteral("Enregistrement impossible")) &&
           shown.first().contains(QStringLiteral("Libellé refusé"));
}

} // namespace

void TestCoreWindows::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

// Every page of the ribbon shown by its tab: the caption pixels of each button shown, by its
// caption, and whether it was enabled.
static QMap<QString, QPair<int, bool>> RibbonCaptions()
{
    QMap<QString, QPair<int, bool>> seen;
    Ribbon *ribbon = Operator::MainWindow()->MainTab;
    for (int page = 0; page < ribbon->count(); ++page) {
        if (!ribbon->isTabVisible(page))
            continue;
        Operator::Click(ribbon->tabBar(), ribbon->tabBar()->tabRect(page).center());
        Operator::Settle(50);
        Operator::Shot(QStringLiteral("ribbon-page-%1").arg(page));
        for (QToolButton *b : ribbon->currentWidget()->findChildren<QToolButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                seen.insert(b->text(), {CaptionPixels(b), b->isEnabled()});
    }
    return seen;
}

// Signed in as a waiter, the buttons of the rights he lacks are disabled, and still show their
// caption about as clearly as the administrator sees it.
void TestCoreWindows::homeUserButtonsShowTheirCaption_data()
{
    QTest::addColumn<QString>("button");
    for (const char *b : {"Users", "ChangePassWord", "CloseSessionMenu", "ChangeUserID", "btnOptions"})
        QTest::newRow(b) << QString::fromLatin1(b);
}

// The home screen's user buttons, enabled for the administrator, show their letter on the
// screen's black without the mouse over them.
void TestCoreWindows::homeUserButtonsShowTheirCaption()
{
    QFETCH(QString, button);
    Operator::MainWindowActive();
    auto *b = Operator::MainWindow()->findChild<QWidget *>(button);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    QVERIFY2(PixelsApart(b, 0) > 10, "the caption drawn in the background's colour");
}

void TestCoreWindows::disabledRibbonButtonsShowTheirCaption()
{
    const QMap<QString, QPair<int, bool>> administrator = RibbonCaptions();
    QVERIFY(!administrator.isEmpty());
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    const QMap<QString, QPair<int, bool>> waiter = RibbonCaptions();
    int greyed = 0;
    for (auto it = waiter.cbegin(); it != waiter.cend(); ++it) {
        if (it->second || !administrator.value(it.key()).second)
            continue;
        ++greyed;
        const int readable = administrator.value(it.key()).first;
        QVERIFY2(readable > 20, qPrintable(it.key()));
        QVERIFY2(it->first > readable / 3,
                 qPrintable(
                     QStringLiteral("%1: %2 pixels, %3 enabled").arg(it.key()).arg(it->first).arg(readable)));
    }
    QVERIFY(greyed > 0);
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
}

// Home screen, "Catégories de prix": "Nouveau" puts the keys in the label; typed and "Valider"
// stores it. The default tariff cannot be deleted: refused in French, nothing removed.
void TestCoreWindows::priceCategoryTypedAndTheDefaultKept()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Catégories de prix")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TTarifsF")));
    auto *w = Operator::Active<TRefTableF>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), w->LabelEdit);
    Operator::Type(QStringLiteral("Revendeurs"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX WHERE LIBELLE='Revendeurs'")).toInt(),
             1);

    QVERIFY(Operator::ClickRow(w->findChild<TProGrid *>(), QStringLiteral("CODE"), 1));
    QCOMPARE(w->X->FieldByName(QStringLiteral("CODE"))->AsInteger(), 1);
    Operator::Answer(QStringLiteral("supprimer"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().contains(QStringLiteral("Il est impossible de supprimer ce tarif.")),
             qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX WHERE CODE=1")).toInt(), 1);
}

// Home screen, "Modes de paiement": a new mode typed, "A terme" ticked by a click, "Valider":
// stored under a key of its own (the proposed one is taken), on credit.
void TestCoreWindows::paymentModeTypedAndTicked()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Modes de paiement")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TMP_F")));
    auto *w = Operator::Active<TRefTableF>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), w->LabelEdit);
    Operator::Type(QStringLiteral("Virement"));
    QWidget *onCredit = Operator::Shown(QStringLiteral("cMODE"), w);
    QVERIFY(onCredit);
    Operator::Click(onCredit);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    const QList<QVariantList> rows =
        Operator::Rows(QStringLiteral("SELECT CODE, MODE FROM MP WHERE MPAIEMENT='Virement'"));
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0][0].toInt() > 4);
    QCOMPARE(rows[0][1].toInt(), 1);
    QCOMPARE(w->X->FieldByName(QStringLiteral("eMode"))->AsString(), QStringLiteral("A terme"));
    QCOMPARE(w->X->FieldByName(QStringLiteral("eRefaction"))->AsString(), QStringLiteral("Ne bénéficie pas"));
}

// What the operator typed and did not save is saved when its tab closes, however it closes: a
// new write-off category ("Stock" → "Catégories d'évacuation", Nouveau, its label) or the
// manager typed in "Identifiez votre entreprise".
void TestCoreWindows::closingATabSavesTheTyping_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::newRow("write-off category, the bar's close button") << "TCasseF"
                                                                << "close"
                                                                << "Perimes";
    QTest::newRow("write-off category, close every window") << "TCasseF"
                                                            << "all"
                                                            << "Casses";
    QTest::newRow("identity, Ctrl+F6") << "TEntrepriseF"
                                       << "Ctrl+F6"
                                       << "Nadia Benali";
    QTest::newRow("identity, change of user") << "TEntrepriseF"
                                              << "user"
                                              << "Karim Haddad";
}

void TestCoreWindows::closingATabSavesTheTyping()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    Operator::ClearMessages();
    Operator::MainWindowActive();
    if (window == QLatin1String("TCasseF")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Catégories d'évacuation")));
        QVERIFY(Operator::WaitForWindow(window));
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(50);
        QCOMPARE(Operator::Focus(), Operator::Active<TRefTableF>()->LabelEdit);
    } else {
        QVERIFY(Operator::Home(QStringLiteral("Identifiez votre entreprise")));
        QVERIFY(Operator::WaitForWindow(window));
        auto *manager = Operator::Shown<QLineEdit>(QStringLiteral("eDirigeant"));
        QVERIFY(manager);
        QVERIFY(Operator::FocusOn(manager));
        manager->selectAll();
    }
    Operator::Type(typed);

    if (how == QLatin1String("close"))
        Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    else if (how == QLatin1String("all")) {
        // Several tabs are open: the question first.
        Operator::Answer(QStringLiteral("Fermer toutes les fenêtres ouvertes"), 6);
        Operator::Click(Operator::MainWindow()->ShortCuts->ToutFermer);
        Operator::Settle(100);
        QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Fermer toutes les fenêtres ouvertes ?")});
        Operator::ClearMessages();
    } else if (how == QLatin1String("Ctrl+F6"))
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    else
        QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    Operator::Settle(100);

    QVERIFY(Operator::ActiveClass() != window);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    if (window == QLatin1String("TCasseF"))
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE WHERE LIBELLE='%1'").arg(typed))
                     .toInt(),
                 1);
    else
        QCOMPARE(Operator::Value(QStringLiteral("SELECT DIRIGEANT FROM ENTREPRISE")).toString(), typed);
}

// "Nouveau" and nothing typed: closing the tab creates no row.
void TestCoreWindows::anUntouchedNewRowIsNotCreated()
{
    Operator::ClearMessages();
    const int before = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE")).toInt();
    QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Catégories d'évacuation")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TCasseF")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
    QVERIFY(Operator::ActiveClass() != QLatin1String("TCasseF"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE")).toInt(), before);
}

// The home screen's "Salle": refused to a user without the till's right (523: fifth word, bit 22);
// for the administrator the till opens with the ribbon folded and the barcode focused.
void TestCoreWindows::tillButtonFollowsTheRight()
{
    const QString rights = QStringLiteral("SELECT V5 FROM COMMERCIAUX WHERE CODE=2");
    const int before = Operator::Value(rights).toInt();
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V5=%1 WHERE CODE=2").arg(before & ~(1 << 22))));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    Operator::ClearMessages();
    const bool clicked = Operator::Home(QStringLiteral("Salle"));
    Operator::Settle(200);
    QVERIFY(!Operator::MainWindow()->FindTab(QStringLiteral("TVAC")));
    // a greyed button, or a refusal said
    QVERIFY2(!clicked || !Operator::Messages().isEmpty(), "the till's button did nothing and said nothing");
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V5=%1 WHERE CODE=2").arg(before)));

    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Salle")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TVAC")));
    Operator::Settle(100);
    QVERIFY(Operator::MainWindow()->MainTab->IsCollapsed());
    QCOMPARE(Operator::FocusName(), QStringLiteral("eCB"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// The folder's options on "Comptes comptables": an account typed, then Esc in the list of
// accounts gives up that account and the dialog stays; Esc again leaves the dialog. Nothing
// is stored.
void TestCoreWindows::escapeInAGridOfADialog()
{
    Operator::ClearMessages();
    Operator::MainWindowActive();
    const QString stored = QStringLiteral("SELECT COUNT(*) FROM CCE WHERE COMPTE IS NOT NULL");
    const int before = Operator::Value(stored).toInt();
    QStringList steps;
    bool shown = false;
    Operator::OnDialog([&](QWidget *d) {
        auto *options = qobject_cast<TOptionsF *>(d);
        if (!options)
            return false;
        shown = true;
        TDataSet *accounts = options->dsCCE->DataSet();
        auto *account = Operator::Shown<QLineEdit>(QStringLiteral("eCOMPTE"), d);
        if (!account || !Operator::FocusOn(account))
            return false;
        Operator::Type(QStringLiteral("411000"));
        TProGrid *grid = options->GridCCE;
        Operator::Click(grid->viewport(), Operator::CellPoint(grid, accounts->RecNo() - 1, 1));
        steps << QStringLiteral("%1 %2").arg(Operator::FocusName(),
                                             accounts->State() == dsEdit ? "typed" : "?");
        Operator::Key(Qt::Key_Escape);
        Operator::Settle(50);
        steps << QStringLiteral("%1 %2 [%3]")
                     .arg(d->isVisible() ? "open" : "closed",
                          accounts->State() == dsBrowse ? "given up" : "edited",
                          accounts->FieldByName(QStringLiteral("COMPTE"))->AsString());
        Operator::Key(Qt::Key_Escape);
        Operator::Settle(50);
        steps << QString::fromLatin1(d->isVisible() ? "open" : "closed");
        if (d->isVisible())
            Operator::ClickButton(QStringLiteral("Annuler"), d);
        return true;
    });
    QVERIFY(Operator::Menu(QStringLiteral("Outils/Options du dossier/Comptes comptables")));
    QVERIFY(Operator::WaitFor([&shown] { return shown && !QApplication::activeModalWidget(); }));
    QCOMPARE(steps.join(QLatin1Char('|')), QStringLiteral("GridCCE typed|open given up []|closed"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Operator::Value(stored).toInt(), before);
}

// A label the folder refuses, then each road that saves before it goes on: the refusal is
// shown in French, the window stays with the label as typed, still to be saved, and nothing is
// stored; the label corrected, the bar's close button stores it and closes the tab.
void TestCoreWindows::aRefusedSaveKeepsTheTyping_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("the bar's close button") << "close";
    QTest::newRow("close every window, from another one") << "all";
    QTest::newRow("Valider") << "Valider";
    QTest::newRow("the list, then Up to another row") << "row";
}

void TestCoreWindows::aRefusedSaveKeepsTheTyping()
{
    QFETCH(QString, road);
    QVERIFY(RefuseWriteOffKinds());
    // A row to click on besides the new one.
    if (Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE WHERE CODE<>2147483647")).toInt() == 0)
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO TCASSE (CODE, LIBELLE) VALUES (7, 'Vol')")));
    Operator::ClearMessages();
    Operator::MainWindowActive();
    const QString typed = QStringLiteral("Refusé ") + road;
    TRefTableF *w = TypeWriteOffKind(typed);
    QVERIFY(w);

    if (road == QLatin1String("close")) {
        Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    } else if (road == QLatin1String("all")) {
        QVERIFY(Operator::Home(QStringLiteral("Autres taxes")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TTaxesF")));
        Operator::Answer(QStringLiteral("Fermer toutes les fenêtres ouvertes"), 6);
        Operator::Click(Operator::MainWindow()->ShortCuts->ToutFermer);
    } else if (road == QLatin1String("row")) {
        Operator::Click(w->Grid->viewport(), Operator::CellPoint(w->Grid, 0, 0));
        if (w->X->State() == dsInsert) // the click only took the focus
            Operator::Key(Qt::Key_Up);
    } else {
        QVERIFY(Operator::ClickButton(road));
    }
    Operator::Settle(100);

    QStringList shown = Operator::Messages();
    if (road == QLatin1String("all")) {
        QVERIFY2(shown.removeAll(QStringLiteral("Fermer toutes les fenêtres ouvertes ?")) == 1,
                 qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(Operator::MainWindow()->FindTab(QStringLiteral("TTaxesF")));
    }
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("Enregistrement impossible")) &&
                 shown.first().contains(QStringLiteral("Libellé refusé")),
             qPrintable(shown.first()));
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TCasseF"));
    QVERIFY(Operator::MainWindow()->isEnabled());
    QCOMPARE(w->X->State(), dsInsert);
    QCOMPARE(w->X->FieldByName(QStringLiteral("LIBELLE"))->AsString(), typed);
    auto *label = qobject_cast<QLineEdit *>(w->LabelEdit);
    QVERIFY(label);
    QCOMPARE(label->text(), typed);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE WHERE LIBELLE STARTING WITH 'Refus'"))
            .toInt(),
        0);

    // Corrected, and the tab closed by its button: stored.
    Operator::ClearMessages();
    QVERIFY(Operator::FocusOn(label));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    const QString corrected = QStringLiteral("Casse ") + road;
    Operator::Type(corrected);
    Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QVERIFY(!Operator::MainWindow()->FindTab(QStringLiteral("TCasseF")));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE WHERE LIBELLE='%1'").arg(corrected))
                 .toInt(),
             1);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE WHERE LIBELLE STARTING WITH 'Refus'"))
            .toInt(),
        0);
    if (Operator::MainWindow()->FindTab(QStringLiteral("TTaxesF"))) {
        QVERIFY(Operator::Home(QStringLiteral("Autres taxes")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TTaxesF")));
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(50);
    }
}

// "Quitter" with a typing the folder refuses: the refusal and no question, the program stays
// on the window. (Last: had it closed, nothing would run after it.)
void TestCoreWindows::aRefusedSaveKeepsTheProgramOpen()
{
    QVERIFY(RefuseWriteOffKinds());
    Operator::ClearMessages();
    Operator::MainWindowActive();
    TRefTableF *w = TypeWriteOffKind(QStringLiteral("Refusé trois"));
    QVERIFY(w);
    QVERIFY(Operator::Home(QStringLiteral("Quitter")));
    Operator::Settle(200);
    QVERIFY2(Refused(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QVERIFY(Operator::MainWindow()->isVisible());
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TCasseF"));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TCASSE WHERE LIBELLE STARTING WITH 'Refus'"))
            .toInt(),
        0);
    QCOMPARE(w->X->State(), dsInsert);
    QCOMPARE(w->X->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Refusé trois"));
    // The typing given up, so that the program ends as the operator leaves it.
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    QCOMPARE(w->X->State(), dsBrowse);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(!Operator::MainWindow()->FindTab(QStringLiteral("TCasseF")));
}

OPERATOR_TEST_MAIN(TestCoreWindows)
#include "tst_core_windows.moc"
