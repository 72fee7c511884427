// The main window: its tabs, navigator bar and keys, ribbon commands, shut-down questions
// and the application's exception handler, driven with stand-in business windows.

#include "tst_mainwindow_fakes.h"
#include "tests/support/TestMainWindow.h"

#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/Rights.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/TMenuFrame.h"
#include "core/mainwindow/WindowInput.h"
#include "core/dialogs/qoMessages.h"
#include "components/qoSpeedButton.h"
#include "platform/Registry.h"
#include "tests/support/DialogAnswerer.h"

#include <QDialog>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{
struct Shown {
    QString text;
    int kind;
    int buttons;
};
} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<Shown> m_shown;
    // When the list runs out, a message gets 2.
    QList<int> m_answers; // answers given to the next questions, in order
    std::unique_ptr<DialogAnswerer> m_answerer;

    FakeForm *form(const QString &cls) const
    {
        TqoTabsheet *t = MF->FindTab(cls);
        return t ? dynamic_cast<FakeForm *>(t->Fenetre.data()) : nullptr;
    }
    FakeForm *activeForm() const
    {
        return CurrentSheet ? dynamic_cast<FakeForm *>(CurrentSheet->Fenetre.data()) : nullptr;
    }
    // Finds a ribbon button by the name of the handler it runs, kept in its Command property,
    // rather than by its caption. Null when no button carries that command.
    QToolButton *ribbonButton(const QString &command) const
    {
        for (QToolButton *b : MF->RibbonButtons())
            if (b->property("Command").toString() == command)
                return b;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // These classes can be opened from the start. Declaring a window, as below, gives its
        // caption and command; registering gives the factory that builds it.
        for (const char *c :
             {"TFakeA", "TFakeB", "TFakeC", "TRGC", "TRGF", "TProductsF", "TFDevis", "TClientsF"})
            RegisterFakeForm(QString::fromLatin1(c));
        // What the business libraries declare of the windows the stand-ins play (TFabF and
        // TSaveDataF are declared, not offered, until a case registers them).
        FormRegistry::instance().declareWindows(
            {{"TRGC", "Liste des règlements client", "rgCltClick"},
             {"TRGF", "Liste des règlements fournisseur", "rgFrClick"},
             {"TProductsF", "Produits", "MesProduits"},
             {"TFDevis", "Devis / Factures proforma", "FactureProformaClick"},
             {"TClientsF", "Clients", "MesClients"},
             {"TFabF", "Fabrication et/ou transformation", "Fabrication"},
             {"TSaveDataF", "Assistant de sauvegrade", "FormClose"}});
        // Makes the customers' window a variant of the third parties' one, so the base's re-read
        // rule applies to it along with its own.
        FormRegistry::instance().declareFamily(QStringLiteral("TClientsF"), QStringLiteral("TTiersF"));
        // What they declare the tab manager re-reads for them: a base's rule and its variant's.
        using namespace Rereads;
        // The first list of a rule is read when the window opens and again when it is activated;
        // the second waits for a later activation. For TClientsF this means that opening reads
        // Groupes and Caisses, and that coming back also calls RefreshData.
        FormRegistry::instance().declareRefresh(
            {{"TTiersF",
              {Lists({"TPrix", "Caisses", "CaissesBanques"})},
              {Call(&IBusinessForm::RefreshData)}},
             {"TClientsF", {Lists({"Groupes"})}},
             {"TFDevis", {Lists({"Produits", "TX", "PX"}), Own(WindowData::PX)}},
             {"TProductsF",
              {Own(WindowData::Cuisine), Lists({"Produits"})},
              {KeepCurrent(WindowData::Produits), Call(&IBusinessForm::RefreshPrices)}}});
        StartTestMainWindow(m_dir.filePath(QStringLiteral("registry.ini")));
        QApplication::setActiveWindow(MF);
        // Focus and key checks need an active window, and activation arrives asynchronously from
        // the window system, so the run waits for it here.
        QVERIFY(QTest::qWaitForWindowActive(MF));
        m_answerer = std::make_unique<DialogAnswerer>();
        // Records the message before answering it, so a case sees what was asked even when the
        // answer ends the action.
        m_answerer->OnMessage([this](const TShownDialog &d) {
            m_shown << Shown{d.Text, d.Kind, d.Buttons};
            return d.Either(m_answers.isEmpty() ? 2 : m_answers.takeFirst());
        });
    }

    void cleanupTestCase()
    {
        // The answerer's handler captures this object and goes before the window does.
        m_answerer.reset();
        delete MF;
    }

    void init()
    {
        DataSetsOpen = false;
        UserCode = 0;
        ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
        SetDataSetAccess(nullptr);
        MF->CloseAllWindows();
        // Emptied after the windows are closed, so a message raised by that closing does not count
        // in the next case.
        m_shown.clear();
        m_answers.clear();
    }

    // ---- Tab-window manager ------------------------------------------------------------

    void opensNumbersReactivatesAndCloses()
    {
        QCOMPARE(MF->TabCount(), 1);
        QVERIFY(!MF->WindowsPanel->tabBar()->isVisible());
        // Window numbers run on through the whole program, so the checks are relative to the
        // counter as this case finds it.
        const int base = WindowCounter;

        QVERIFY(MF->InsertW(QStringLiteral("TFakeA"), 0));
        QCOMPARE(MF->TabCount(), 2);
        QVERIFY(MF->WindowsPanel->tabBar()->isVisible());
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TFakeA"));
        QCOMPARE(CurrentSheet->WTag, base + 1);
        QCOMPARE(CurrentSheet->Fenetre->objectName(), QStringLiteral("P_%1").arg(base + 1));
        QCOMPARE(MF->WindowsPanel->tabText(1), QStringLiteral("TFakeA"));
        QCOMPARE(MF->ShortCuts->CaptionText(), QStringLiteral("TFakeA"));

        // Opened with TFakeA's number as its opener, which becomes the new tab's ParentW.
        QVERIFY(MF->InsertW(QStringLiteral("TFakeB"), base + 1));
        QCOMPARE(CurrentSheet->ParentW, base + 1);

        // Asking for an open class again activates its tab, with the new opener.
        QVERIFY(MF->InsertW(QStringLiteral("TFakeA"), 0));
        QCOMPARE(MF->TabCount(), 3);
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TFakeA"));
        QCOMPARE(CurrentSheet->ParentW, 0);
        // The main window must accept input again after each opening, closing or refusal. Were it
        // left disabled, the operator could do nothing more.
        QVERIFY(MainWindowInput::Taken());

        QVERIFY(MF->InsertW(QStringLiteral("TFakeC"), 0));
        // Three calls are enough for the three windows; on the home tab a further FreeW() has no
        // effect.
        MF->FreeW();
        MF->FreeW();
        MF->FreeW();
        QCOMPARE(MF->TabCount(), 1);
        // Numbers are never given twice.
        QVERIFY(MF->InsertW(QStringLiteral("TFakeB"), 0));
        // TFakeA took base+1, TFakeB base+2 and TFakeC base+3. Activating TFakeA again used no
        // number, so this new TFakeB gets base+4 even though base+2 is free.
        QCOMPARE(CurrentSheet->Fenetre->objectName(), QStringLiteral("P_%1").arg(base + 4));
        MF->FreeW();

        // The last business window gone: no tab row, the empty ribbon page, collapsed.
        QCOMPARE(MF->TabCount(), 1);
        QVERIFY(!MF->WindowsPanel->tabBar()->isVisible());
        QCOMPARE(MF->MainTab->ActivePageName(), QStringLiteral("TestPage"));
        QVERIFY(MF->MainTab->IsCollapsed());
        QVERIFY(MainWindowInput::Taken());
    }

    void homeScreenIsNeverClosed()
    {
        // The home tab is selected by its number, as SelectW() takes a WTag and not a tab
        // position.
        MF->SelectW(MF->Tab(0)->WTag);
        MF->FreeW();
        QCOMPARE(MF->TabCount(), 1);
        QVERIFY(MenuFrame);
        QCOMPARE(MF->Tab(0)->Fenetre.data(), static_cast<QWidget *>(MenuFrame));
    }

    void closeChildsClosesDirectChildrenOnly()
    {
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        const int a = CurrentSheet->WTag;
        MF->InsertW(QStringLiteral("TFakeB"), a);
        const int b = CurrentSheet->WTag;
        int refreshed = 0;
        // Starts as a non-null value, so that finding null later proves the callback ran and was
        // given a null sender.
        QObject *refreshSender = this;
        // Set on TFakeB's sheet, the child about to be closed, to count how often its refresh
        // callback runs.
        CurrentSheet->FOnRefresh = [&](QObject *s) {
            ++refreshed;
            refreshSender = s;
        };
        // TFakeC hangs from TFakeB, not from TFakeA, which makes it the grandchild that
        // CloseChilds() must leave open.
        MF->InsertW(QStringLiteral("TFakeC"), b); // a child of the child

        MF->SelectW(a);
        QCOMPARE(CurrentSheet->WTag, a);
        MF->CloseChilds();
        QVERIFY(!MF->FindTab(QStringLiteral("TFakeB")));
        // TFakeC stays although its opener is gone; its ParentW then holds a number that no open
        // tab has.
        QVERIFY(MF->FindTab(QStringLiteral("TFakeC")));
        QVERIFY(MF->FindTab(QStringLiteral("TFakeA")));
        QCOMPARE(refreshed, 1);
        QCOMPARE(refreshSender, nullptr);
        QCOMPARE(CurrentSheet->WTag, a);

        // A window closed with FreeW takes its children with it.
        MF->InsertW(QStringLiteral("TFakeB"), a);
        MF->SelectW(a);
        MF->FreeW();
        QVERIFY(!MF->FindTab(QStringLiteral("TFakeA")));
        QVERIFY(!MF->FindTab(QStringLiteral("TFakeB")));
        QVERIFY(MF->FindTab(QStringLiteral("TFakeC")));
    }

    void cyclingWraps()
    {
        MF->ActiverFenetre(true); // only the home tab: nothing
        QCOMPARE(MF->WindowsPanel->currentIndex(), 0);
        MF->OpenWindow(QStringLiteral("TFakeA"));
        MF->OpenWindow(QStringLiteral("TFakeB"));
        QCOMPARE(MF->WindowsPanel->currentIndex(), 2);
        // With tabs 0, 1 and 2 and the last one active, stepping forward wraps to 0 and stepping
        // back from there returns to 2.
        MF->ActiverFenetre(true);
        QCOMPARE(MF->WindowsPanel->currentIndex(), 0);
        QCOMPARE(CurrentSheet, MF->Tab(0));
        MF->ActiverFenetre(false);
        QCOMPARE(MF->WindowsPanel->currentIndex(), 2);
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TFakeB"));
        // The bar drives the active window's navigator.
        QCOMPARE(MF->BarNavigator(), static_cast<NavigatorLink *>(activeForm()->nav));
    }

    void windowNotYetAvailableIsRefusedInFrench()
    {
        // The refusal comes as an exception. If the call returned instead, QFAIL would record the
        // failure and leave the case.
        try {
            MF->InsertW(QStringLiteral("TNePasExister"), 0);
            QFAIL("no refusal");
        } catch (const Exception &e) {
            // A class nobody knows is not named at all.
            QCOMPARE(e.Message, QStringLiteral("Cette fenêtre n'est pas encore disponible dans cette "
                                               "version du programme."));
        }
        QCOMPARE(MF->TabCount(), 1);
        QVERIFY(MainWindowInput::Taken());

        // A ribbon command of such a window carries its right and says so when clicked; it
        // comes alive when the subsystem registers the form.
        QToolButton *b = ribbonButton(QStringLiteral("Fabrication"));
        // The button is there although no form is registered for it: the declaration made in
        // initTestCase() is enough.
        QVERIFY(b);
        QCOMPARE(b->property("Tag").toInt(), 503);
        // Clicked as the administrator, who may open every window.
        UserCode = 1;
        // The signed-out state keeps right-bearing commands disabled, and a disabled button
        // ignores the click.
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
        // Named by its caption, with the information icon: news, not a fault.
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].text, QStringLiteral("La fenêtre « Fabrication et/ou transformation » n'est pas "
                                                 "encore disponible dans cette version du programme."));
        QCOMPARE(m_shown[0].kind, int(mtInformation));
        QVERIFY(MainWindowInput::Taken());
        // The same button, clicked again, now finds a factory. The registration stays in place
        // after this case.
        RegisterFakeForm(QStringLiteral("TFabF"), QStringLiteral("Fabrication et/ou transformation"));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TFabF"));
        QCOMPARE(MF->BarNavigator(), static_cast<NavigatorLink *>(activeForm()->nav));
        // init() does not restore ribbon buttons, and signedOutStateDisablesRightBearingCommands()
        // expects this one disabled.
        b->setEnabled(false);
    }

    // The rights of a window hold however it is asked for: a ribbon command, the home
    // screen, or a window opening another one straight through the tab manager.
    void windowRefusedWithoutItsRightByEveryOpening_data()
    {
        // A non-zero opener makes the case pass the number of the window opened first; the value
        // in the row is a flag, not the number itself.
        QTest::addColumn<int>("opener"); // 0: a command; otherwise the opening window's number
        QTest::addColumn<int>("v3");     // the user's third rights word
        QTest::addColumn<bool>("opens");
        QTest::newRow("a command, no right") << 0 << 0 << false;
        QTest::newRow("another window, no right") << 1 << 0 << false;
        // The same opening succeeds once the lowest bit of the third word is set, so the refusals
        // above come from the missing right and not from the opener.
        QTest::newRow("another window, the customers' right") << 1 << 1 << true;
    }
    void windowRefusedWithoutItsRightByEveryOpening()
    {
        QFETCH(int, opener);
        QFETCH(int, v3);
        QFETCH(bool, opens);
        // TFakeA is opened as the administrator to give the case a possible parent; user 5 then
        // makes the attempt that counts.
        UserCode = 1;
        QVERIFY(MF->InsertW(QStringLiteral("TFakeA"), 0));
        const int parent = opener ? CurrentSheet->WTag : 0;
        UserCode = 5;
        ExpandUserRights({0, 0, v3, 0, 0, 0, 0});
        const int tabs = MF->TabCount();
        try {
            // A refusal leaves by exception, so reaching the next line means the window opened,
            // and that must be what the row expects.
            QVERIFY(MF->InsertW(QStringLiteral("TClientsF"), parent));
            QVERIFY(opens);
            QCOMPARE(CurrentSheet->Classe, QStringLiteral("TClientsF"));
            QCOMPARE(CurrentSheet->ParentW, parent);
        } catch (const Exception &e) {
            QVERIFY2(!opens, qPrintable(e.Message));
            QCOMPARE(e.Message, QString::fromUtf8(AccessRefused));
            // Refusing must leave things as they were: the same number of tabs, with TFakeA still
            // in front.
            QCOMPARE(MF->TabCount(), tabs);
            QCOMPARE(CurrentSheet->Classe, QStringLiteral("TFakeA"));
        }
        QVERIFY(MainWindowInput::Taken());
        // A window without a right of its own opens for him.
        QVERIFY(MF->InsertW(QStringLiteral("TFakeB"), parent));
    }

    void ribbonButtonOfOpenClassReactivatesWithParentZero()
    {
        QToolButton *b = ribbonButton(QStringLiteral("MesProduits"));
        QVERIFY(b);
        UserCode = 1; // the administrator, who may open every window
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
        const int w = CurrentSheet->WTag;
        // Opened as a child of the products window, so the case covers a window that has a child
        // when its button is clicked again.
        MF->InsertW(QStringLiteral("TFakeA"), w);
        MF->InsertW(QStringLiteral("TFakeB"), 0);
        MF->SelectW(w);
        // Any non-zero opener would do. It is planted so that the 0 found after the click shows a
        // real reset.
        CurrentSheet->ParentW = 7;
        MF->SelectW(MF->FindTab(QStringLiteral("TFakeB"))->WTag);
        QTest::mouseClick(b, Qt::LeftButton);
        // Home, products, TFakeA and TFakeB make 4: the second click on the ribbon added no tab.
        QCOMPARE(MF->TabCount(), 4);
        QCOMPARE(CurrentSheet->WTag, w);
        QCOMPARE(CurrentSheet->ParentW, 0);
        // Left enabled, it would break the signed-out check, which goes through the whole ribbon.
        b->setEnabled(false);
    }

    void signedOutStateDisablesRightBearingCommands()
    {
        int withRight = 0;
        for (QToolButton *b : MF->RibbonButtons()) {
            // A Tag above 0 is the number of the right a command needs. A command without one
            // stays usable with nobody signed in.
            if (b->property("Tag").toInt() > 0) {
                ++withRight;
                QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
            } else {
                QVERIFY2(b->isEnabled(), qPrintable(b->text()));
            }
        }
        // Keeps the loop from passing for nothing, as it would if the ribbon were empty or its
        // Tags were missing.
        QVERIFY(withRight > 60);
        for (QAction *a : MF->MenuItems())
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        QCOMPARE(ribbonButton(QStringLiteral("DoKitchen"))->property("Tag").toInt(), 707);
        QCOMPARE(MF->findChild<QToolButton *>(QStringLiteral("regClt"))->property("Tag").toInt(), 403);
    }

    // ---- Navigator bar and keys --------------------------------------------------------

    void barFollowsTheNavigatorSets()
    {
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        MF->SetNavigator(activeForm()->nav);
        NavigatorBar *bar = MF->ShortCuts;
        using namespace NavAction;
        // No search, filter or accept: the print button follows the cancel button.
        activeForm()->nav->setSets(Bit(First) | Bit(Prior) | Bit(Insert) | Bit(Edit) | Bit(Post) |
                                       Bit(Cancel) | Bit(Print),
                                   Bit(First) | Bit(Delete) | Bit(Insert));
        QVERIFY(bar->First->isVisibleTo(bar));
        QVERIFY(bar->First->isEnabled());
        // Two sets decide a button's state, the visible one and the active one. Prior is in the
        // first but not in the second: shown, yet disabled.
        QVERIFY(!bar->Prior->isEnabled());
        QVERIFY(!bar->Next->isVisibleTo(bar));
        QCOMPARE(bar->First->x(), NavigatorBar::FirstButtonX);
        // Buttons that are not offered take up no room, so the print button starts exactly where
        // the cancel button ends.
        QCOMPARE(bar->Imprimer->x(), bar->CancelData->x() + bar->CancelData->width());
        // Deleting is allowed but not offered: the button stays off.
        QVERIFY(!bar->DeleteData->isVisibleTo(bar));
        QVERIFY(!bar->DeleteData->isEnabled());

        // A bar button runs the form's handler, then the action.
        activeForm()->handled.clear();
        QTest::mouseClick(bar->InsertData, Qt::LeftButton);
        // The same action appears in both records: the form's handler saw it, and then it was
        // carried out on the dataset.
        QCOMPARE(activeForm()->handled, QList<int>{Insert});
        QCOMPARE(activeForm()->nav->datasetActions, QList<int>{Insert});
    }

    void navigatorKeysReachTheActiveForm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("action"); // -1: none
        QTest::addColumn<bool>("toDataset");
        QTest::newRow("Ctrl+D first")
            << int(Qt::Key_D) << int(Qt::ControlModifier) << int(NavAction::First) << true;
        QTest::newRow("Ctrl+D with Shift: nothing")
            << int(Qt::Key_D) << int(Qt::ControlModifier | Qt::ShiftModifier) << -1 << false;
        // Prior is visible but not active in the sets below, so its key does nothing, just as its
        // button would be disabled.
        QTest::newRow("Ctrl+P prior not active") << int(Qt::Key_P) << int(Qt::ControlModifier) << -1 << false;
        QTest::newRow("F5 refresh") << int(Qt::Key_F5) << 0 << int(NavAction::Refresh) << true;
        QTest::newRow("Shift+F5 refresh")
            << int(Qt::Key_F5) << int(Qt::ShiftModifier) << int(NavAction::Refresh) << true;
        // Print is in the visible set but not in the active one, and its key still reaches the
        // form. It never goes to the dataset, as printing is the form's own work.
        QTest::newRow("F11 print: form only") << int(Qt::Key_F11) << 0 << int(NavAction::Print) << false;
        QTest::newRow("F12 not offered") << int(Qt::Key_F12) << 0 << -1 << false;
    }
    void navigatorKeysReachTheActiveForm()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, action);
        QFETCH(bool, toDataset);
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        FakeForm *f = activeForm();
        using namespace NavAction;
        f->nav->visible = Bit(First) | Bit(Prior) | Bit(Refresh) | Bit(Print) | Bit(Insert);
        f->nav->active = Bit(First) | Bit(Refresh) | Bit(Insert);
        // The sets were written straight into the fields, so the navigator is handed to the bar
        // once more after the change.
        MF->SetNavigator(f->nav);
        QWidget *edit = f->w("Edit2");
        edit->setFocus();
        // Both records are emptied after the focus change, so nothing from the opening is mistaken
        // for the effect of the key.
        f->handled.clear();
        f->nav->datasetActions.clear();
        // The key goes to an edit field inside the form, not to the main window: the shortcut has
        // to be caught while the operator is typing.
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(mods));
        if (action < 0) {
            QVERIFY(f->handled.isEmpty());
        } else {
            QCOMPARE(f->handled, QList<int>{action});
            // A row with toDataset false expects the handler to run and the dataset record to stay
            // empty.
            QCOMPARE(f->nav->datasetActions, toDataset ? QList<int>{action} : QList<int>{});
        }
    }

    void formHandlerCanStopTheAction()
    {
        MF->OpenWindow(QStringLiteral("TFakeA"));
        FakeForm *f = activeForm();
        // Clearing Continue is how a form vetoes an action. The handler is still recorded, but the
        // dataset part is skipped.
        f->onExecute = [](int, bool &Continue) { Continue = false; };
        QTest::keyClick(f->w("Edit1"), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f->handled, QList<int>{NavAction::First});
        QVERIFY(f->nav->datasetActions.isEmpty());
    }

    void ctrlF6ClosesTheActiveWindow()
    {
        // On the home screen it only takes the key.
        QTest::keyClick(MenuFrame, Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(MF->TabCount(), 1);
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        MF->InsertW(QStringLiteral("TFakeB"), 0);
        // Sent to a field of the active form, so the window that closes is the one holding the
        // focused widget. The main window has to survive that and activate TFakeA.
        QTest::keyClick(activeForm()->w("Edit1"), Qt::Key_F6, Qt::ControlModifier);
        QVERIFY(!MF->FindTab(QStringLiteral("TFakeB")));
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TFakeA"));
        QVERIFY(MainWindowInput::Taken());
    }

    void ctrlROpensThePaymentLists_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<QString>("active");
        QTest::newRow("customers only") << true << false << QStringLiteral("TRGC");
        // With both allowed, the two lists are opened one after the other, and the one opened last
        // stays in front.
        QTest::newRow("both: suppliers last") << true << true << QStringLiteral("TRGF");
        QTest::newRow("none") << false << false << QStringLiteral("TMenuFrame");
    }
    void ctrlROpensThePaymentLists()
    {
        QFETCH(bool, customers);
        QFETCH(bool, suppliers);
        QFETCH(QString, active);
        auto *clt = MF->findChild<QToolButton *>(QStringLiteral("regClt"));
        auto *fr = MF->findChild<QToolButton *>(QStringLiteral("regFr"));
        // The page and its buttons are set by hand, because in the signed-out state the commands
        // with a right are disabled. Their enabled state decides what the key opens.
        MF->MainTab->SetPageVisible(QStringLiteral("tbTresorerie"), true);
        clt->setEnabled(customers);
        fr->setEnabled(suppliers);
        // A user holding the rights of the buttons enabled (403, 404).
        UserCode = 5;
        // Right 403 is position 3 of the fourth word, hence a shift of 2, and 404 is position 4, a
        // shift of 3. Enabling the button alone would not do, as opening the window checks the
        // right again.
        ExpandUserRights({0, 0, 0, (customers ? 1 << 2 : 0) | (suppliers ? 1 << 3 : 0)});
        QTest::keyClick(MenuFrame, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(CurrentSheet->Classe, active);
        QCOMPARE(MF->FindTab(QStringLiteral("TRGC")) != nullptr, customers);
        // Back to the state init() assumes but does not set.
        clt->setEnabled(false);
        fr->setEnabled(false);
    }

    void enterMovesOn_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("to");
        QTest::newRow("edit to edit") << "Edit1" << 0 << "Edit2";
        // Tag1000 lies between Edit2 and Memo and is disabled in this row, so the focus jumps over
        // it.
        QTest::newRow("skips a disabled field") << "Edit2" << 0 << "Memo";
        // In a multi-line field Enter belongs to the text, so source and target are the same. In
        // the rich note Ctrl+Enter is the way out.
        QTest::newRow("memo keeps Enter") << "Memo" << 0 << "Memo";
        QTest::newRow("rich note keeps Enter") << "Rich" << 0 << "Rich";
        QTest::newRow("Ctrl+Enter leaves a rich note") << "Rich" << int(Qt::ControlModifier) << "Edit3";
        QTest::newRow("Tag 1000 keeps Enter") << "Tag1000" << 0 << "Tag1000";
    }
    void enterMovesOn()
    {
        QFETCH(QString, from);
        QFETCH(int, mods);
        QFETCH(QString, to);
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        FakeForm *f = activeForm();
        // Tag1000 is enabled for its own case only; otherwise it stands disabled between
        // Edit2 and Memo.
        f->w("Tag1000")->setEnabled(from == QLatin1String("Tag1000"));
        QWidget *w = f->w(from.toLatin1().constData());
        w->setFocus();
        // Checked before the key is sent: in the rows where Enter is kept, a focus that had never
        // arrived would otherwise be hard to tell from a wrong move.
        QCOMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Return, Qt::KeyboardModifiers(mods));
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
    }

    // ---- Exceptions ----------------------------------------------------------------------

    void exceptionInAFormHandlerIsShown()
    {
        MF->OpenWindow(QStringLiteral("TFakeA"));
        FakeForm *f = activeForm();
        // The exception leaves the form's handler during a key press and must end as one message,
        // not as the end of the program.
        f->onExecute = [](int, bool &) { throw Exception(QStringLiteral("Suppression impossible.")); };
        QTest::keyClick(f->w("Edit1"), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].text, QStringLiteral("Suppression impossible."));
        QCOMPARE(m_shown[0].kind, 1);
        QCOMPARE(m_shown[0].buttons, 4);
        QVERIFY(MainWindowInput::Taken());

        // A silent abort shows nothing.
        f->onExecute = [](int, bool &) { throw EAbort(); };
        QTest::mouseClick(MF->ShortCuts->InsertData, Qt::LeftButton);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(MainWindowInput::Taken());
    }

    void exceptionWhileAWindowOpensIsShownAndTheWindowEnabled()
    {
        // The factory itself throws, which is the failure of a window halfway through its opening.
        FormRegistry::instance().registerForm(QStringLiteral("TFailing"), [](QWidget *) -> QWidget * {
            throw Exception(QStringLiteral("Impossible d'ouvrir la fenêtre."));
        });
        const int tabs = MF->TabCount();
        QVERIFY(!Guarded([] { MF->InsertW(QStringLiteral("TFailing"), 0); }));
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].text, QStringLiteral("Impossible d'ouvrir la fenêtre."));
        // No empty tab may remain from the failed opening, and the main window must take input
        // again.
        QCOMPARE(MF->TabCount(), tabs);
        QVERIFY(MainWindowInput::Taken());
    }

    void exceptionEscapingAnEventHandlerIsCaughtByTheApplication()
    {
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        auto *button = static_cast<QPushButton *>(activeForm()->w("Button"));
        // A slot connected without the guard: the application object catches it.
        connect(button, &QPushButton::clicked, this, [] { throw Exception(QStringLiteral("Refusé.")); });
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].text, QStringLiteral("Refusé."));
        QVERIFY(MainWindowInput::Taken());
    }

    // ---- Data re-read on activation ------------------------------------------------------

    void nothingIsReadWhileSignedOut()
    {
        FakeDataSets ds;
        ds.ds(QStringLiteral("MP"));
        SetDataSetAccess(&ds);
        // Nobody signed in holds no right: a window that has rights stays closed.
        QVERIFY_THROWS_EXCEPTION(Exception, MF->InsertW(QStringLiteral("TProductsF"), 0));
        QCOMPARE(MF->TabCount(), 1);
        // Windows opened while the datasets are closed read nothing.
        UserCode = 1;
        MF->InsertW(QStringLiteral("TProductsF"), 0);
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        // Steps from TFakeA back to the products window. This is an activation, which would
        // re-read its datasets if they were open; the empty log shows that DataSetsOpen is checked
        // first.
        MF->ActiverFenetre(false);
        QVERIFY(ds.log.isEmpty());
        QVERIFY(form(QStringLiteral("TProductsF"))->calls.isEmpty());
        QVERIFY(MainWindowInput::Taken());
        SetDataSetAccess(nullptr);
    }

    void activationKeepsAnEditWhoseSaveFails()
    {
        FakeDataSets ds;
        SetDataSetAccess(&ds);
        DataSetsOpen = true;
        UserCode = 1; // the administrator, who may open every window
        MF->InsertW(QStringLiteral("TProductsF"), 0);
        FakeForm *products = activeForm();
        const int w = CurrentSheet->WTag;
        TDataSet *produits = products->dataSet(WindowData::Produits, QStringLiteral("Produits"));
        FakeDataSets::DS &p = ds.ds(produits);
        // Sets up a products row in the middle of an edit whose save is refused by the database
        // side: the state is stEdit and the next Post fails.
        p.state = DataSetAccess::stEdit;
        p.failPost = true;
        p.fields[QStringLiteral("CODE")] = 42;
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        // Both records are emptied while another window is in front, so what follows belongs to
        // the activation alone.
        ds.log.clear();
        products->calls.clear();

        MF->SelectW(w);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0].text, QStringLiteral("Le champ \"Désignation\" doit avoir une valeur"));
        QCOMPARE(p.state, DataSetAccess::stEdit); // the typing is still there
        const QString key = FakeDataSets::key(produits);
        // A refresh after the failed save would throw the typed values away, so it must be skipped
        // for this dataset.
        QVERIFY(!ds.log.contains(QStringLiteral("Refresh ") + key));
        // The current row's code is noted even though the save fails, so that the window can
        // return to product 42.
        QCOMPARE(products->remembered.value(WindowData::Produits).toInt(), 42);
        // The window's own refreshes still run after the refused save.
        QVERIFY(products->calls.contains(QStringLiteral("RefreshPrices")));
        QVERIFY(MainWindowInput::Taken());

        // Saved: re-read and found again.
        p.failPost = false;
        // Leaves and comes back, because the save and the re-read happen when the tab is
        // activated. This time the row is posted, the dataset refreshed and the cursor put back on
        // CODE 42.
        MF->SelectW(MF->FindTab(QStringLiteral("TFakeA"))->WTag);
        ds.log.clear();
        MF->SelectW(w);
        QVERIFY(ds.log.contains(QStringLiteral("Post ") + key));
        QVERIFY(ds.log.contains(QStringLiteral("Refresh ") + key));
        QVERIFY(ds.log.contains(QStringLiteral("Locate %1 CODE=42").arg(key)));
        QCOMPARE(p.state, DataSetAccess::stBrowse);
        SetDataSetAccess(nullptr);
    }

    void variantsShareTheirFamilysRefresh()
    {
        FakeDataSets ds;
        for (const char *n : {"MP", "Groupes", "Caisses", "CaissesBanques", "TPrix"})
            ds.ds(QString::fromLatin1(n));
        SetDataSetAccess(&ds);
        DataSetsOpen = true;
        UserCode = 1; // the administrator, who may open every window
        // A library registered again (each test case of a window does) keeps one rule a class.
        FormRegistry::instance().declareRefresh({{"TTiersF",
                                                  {Rereads::Lists({"TPrix", "Caisses", "CaissesBanques"})},
                                                  {Rereads::Call(&IBusinessForm::RefreshData)}}});
        MF->InsertW(QStringLiteral("TClientsF"), 0); // a variant of the third parties
        FakeForm *clients = form(QStringLiteral("TClientsF"));
        QVERIFY(!clients->calls.contains(QStringLiteral("RefreshData"))); // opening reads lookups only
        // Groupes comes from the variant's own rule and Caisses from the family's, so finding both
        // proves that the two are combined.
        QVERIFY(ds.log.contains(QStringLiteral("RefreshDataSet DM|Groupes")));
        QVERIFY(ds.log.contains(QStringLiteral("RefreshDataSet DM|Caisses")));
        // Asking for the open class again activates its tab, and that is when the second part of
        // the rule runs.
        MF->InsertW(QStringLiteral("TClientsF"), 0);
        QCOMPARE(clients->calls.count(QStringLiteral("RefreshData")), 1);
        SetDataSetAccess(nullptr);
    }

    void windowDatasetsAreReadByRole()
    {
        FakeDataSets ds;
        ds.ds(QStringLiteral("Produits"));
        SetDataSetAccess(&ds);
        DataSetsOpen = true;
        UserCode = 1; // the administrator, who may open every window
        MF->InsertW(QStringLiteral("TFDevis"), 0);
        FakeForm *quote = activeForm();
        // The price list belongs to the quote window itself. Its log entry is therefore found by
        // the dataset's key, while a shared one is logged under its name with the DM prefix.
        TDataSet *px = quote->dataSet(WindowData::PX, QStringLiteral("PX"));
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        ds.log.clear();
        MF->InsertW(QStringLiteral("TFDevis"), 0);
        // The shared products first, then the quote's own price list.
        const int shared = ds.log.indexOf(QStringLiteral("RefreshDataSet DM|Produits"));
        const int own = ds.log.indexOf(QStringLiteral("RefreshDataSet ") + FakeDataSets::key(px));
        QVERIFY(shared >= 0);
        QVERIFY(own > shared);
        SetDataSetAccess(nullptr);
    }

    // ---- Shut-down -------------------------------------------------------------------------

    void quitQuestions_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("v1");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question"); // empty: none
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("signsOut");
        QTest::addColumn<bool>("copyForm");
        const QString quit = QStringLiteral("Désirez vous quitter VORNA - Café, Restaurant ?");
        const QString copy = QStringLiteral("Désirez vous faire une copie locale de votre travail?");
        // Position 28 of the first word, set to forbid copies. A user who has it is asked the
        // plain quit question, and one without it is offered a copy.
        const int r128 = 1 << 27;
        QTest::newRow("nobody signed in") << false << 0 << 0 << 0 << QString() << true << true << false;
        QTest::newRow("no copies: Oui") << true << 5 << r128 << 6 << quit << true << false << false;
        // The answers in these rows are 6 for Oui, 7 for Non and 2 for Annuler. In the copy
        // question Non still quits, just without a copy, and Annuler is the answer that stays.
        QTest::newRow("no copies: Non") << true << 5 << r128 << 7 << quit << false << false << false;
        // The administrator gets the copy question although the bit is set, so the prohibition
        // does not bind user 1.
        QTest::newRow("administrator is offered the copy")
            << true << 1 << r128 << 2 << copy << false << false << false;
        QTest::newRow("copy: Annuler") << true << 5 << 0 << 2 << copy << false << false << false;
        QTest::newRow("copy: Non signs out") << true << 5 << 0 << 7 << copy << true << true << false;
        QTest::newRow("copy: Oui opens the copy form")
            << true << 5 << 0 << 6 << copy << true << false << true;
    }
    void quitQuestions()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, user);
        QFETCH(int, v1);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, closes);
        QFETCH(bool, signsOut);
        QFETCH(bool, copyForm);
        int signOuts = 0, copies = 0;
        QStringList calls;
        auto session = std::make_shared<FakeSession>(&calls);
        // Counts sign-outs through the session's callback instead of reading DataSetsOpen, which
        // the case sets itself.
        session->onCloseDataSets = [&] { ++signOuts; };
        // Registered for the length of this function: the callback holds references to local
        // variables and must not be called after they are gone.
        ScopedService<ISession> scoped(session);
        FormRegistry::instance().registerForm(QStringLiteral("TSaveDataF"), [&](QWidget *p) -> QWidget * {
            ++copies;
            auto *d = new QDialog(p);
            // The zero timer fires inside the dialog's own loop, so the copy form accepts itself
            // and close() can go on.
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        DataSetsOpen = signedIn;
        UserCode = user;
        ExpandUserRights({v1, 0, 0, 0, 0, 0, 0});
        m_answers = {answer};
        // An ordinary window is open during the attempt, to show that a refused quit closes
        // nothing.
        MF->InsertW(QStringLiteral("TFakeA"), 0);

        // close() returns false when the close event was refused, which happens here when the
        // answer keeps the program open.
        const bool closed = MF->close();
        QCOMPARE(closed, closes);
        if (question.isEmpty()) {
            QVERIFY(m_shown.isEmpty());
        } else {
            QCOMPARE(m_shown.size(), 1);
            QCOMPARE(m_shown[0].text, question);
            QCOMPARE(m_shown[0].kind, 3);
        }
        QCOMPARE(signOuts > 0, signsOut);
        QCOMPARE(copies > 0, copyForm);
        if (!closes)
            QVERIFY(MF->FindTab(QStringLiteral("TFakeA"))); // every window still open
        // A successful close() hides the window, and the following cases need it visible and
        // active again.
        MF->show();
        QApplication::setActiveWindow(MF);
    }

    // ---- Link files ------------------------------------------------------------------------

    void linkFilesRefusedOrAskedAbout_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        // The third field should be a bare folder name. With "../../home/x" the joined path would
        // leave /srv/data/, so the line is refused outright.
        QTest::newRow("folder climbing out of its path")
            << QByteArray("srv;/srv/data/;../../home/x\r\n") << QStringLiteral("n'est pas un simple nom");
        // A well-formed line naming an unknown server is not refused but asked about, with the
        // server's name in the question so that the operator can judge it.
        QTest::newRow("server never used here")
            << QByteArray("inconnu.example;/srv/data/;Cafe\r\n") << QStringLiteral("« inconnu.example »");
    }
    void linkFilesRefusedOrAskedAbout()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        // A known starting point, so that an unchanged folder, name and server can be told from
        // values taken out of the link.
        DbServer.clear();
        DbFolder = QStringLiteral("/current/");
        DbName = QStringLiteral("Current");
        const QString link = m_dir.filePath(QStringLiteral("x.qvl"));
        QFile f(link);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(line);
        f.close();
        // Needed by the row that asks a question. In the row refused outright there is nothing to
        // decide.
        m_answers = {7}; // Non
        QVERIFY(!MF->LoadFromLink(link));
        QCOMPARE(m_shown.size(), 1);
        QVERIFY2(m_shown[0].text.contains(shown), qPrintable(m_shown[0].text));
        // Nothing moved: the current folder stays, nothing is remembered.
        QCOMPARE(DbFolder, QStringLiteral("/current/"));
        QCOMPARE(DbName, QStringLiteral("Current"));
        QVERIFY(DbServer.isEmpty());
        // The registry is checked as well as the globals: a folder written there would be
        // remembered for a later start even though it had been declined.
        QVERIFY(Registry::readValue(FolderKeyPath(), QStringLiteral("Pth")) != QStringLiteral("/srv/data/"));
    }

    void quitWithoutTheCopyFormStaysOpen()
    {
        DataSetsOpen = true;
        UserCode = 5;
        // Oui to the copy question. The notice that follows finds the list empty and gets 2.
        m_answers = {6};
        // A null factory withdraws the form that quitQuestions() registered. The class stays
        // declared, which is why the notice can still name it by its caption.
        FormRegistry::instance().registerForm(QStringLiteral("TSaveDataF"), nullptr);
        // The copy the operator asked for cannot be made, so the program stays open instead of
        // quitting without it.
        QVERIFY(!MF->close());
        QCOMPARE(m_shown.size(), 2);
        QCOMPARE(m_shown[1].kind, int(mtInformation));
        QCOMPARE(m_shown[1].text, FormRegistry::notAvailableMessage(QStringLiteral("TSaveDataF")));
        QVERIFY(m_shown[1].text.contains(QStringLiteral("« Assistant de sauvegrade »")));
        QVERIFY(MF->isVisible());
    }
};

int main(int argc, char **argv)
{
    // Created before the test object because widgets need it, and it is also the object that
    // catches exceptions escaping from event handlers.
    Application app(argc, argv);
    TstMainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwindow.moc"
