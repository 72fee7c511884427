// The ribbon's sales commands, driven through the main window into stand-in business
// windows that offer only the typed interfaces: the delivery note is saved before the
// invoice window opens, activation asks the note to re-read its customer, and the
// packaging return of a note is created through the return window's navigator.

#include "core/mainwindow/Application.h"
#include "core/contracts/BusinessForm.h"
#include "core/contracts/CommandRegistry.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/WindowInput.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/data/ClientDataSet.h"
#include "sales/SalesModule.h"
#include "tests/support/TestMainWindow.h"
#include "tests/support/DialogAnswerer.h"

#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace
{

// Every step of the run, in order: what the windows are asked and when they are made.
QStringList journal;

TClientDataSet *memoryTable(QObject *owner, const QStringList &intFields)
{
    auto *d = new TClientDataSet(owner);
    for (const QString &f : intFields)
        d->FieldDefs() << TFieldDef{f, ftInteger};
    d->CreateDataSet();
    return d;
}

// A delivery note window: a header (CODE, CLIENT, DETAIL) and its lines.
class StubNote : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    explicit StubNote(QWidget *parent) : QWidget(parent)
    {
        setWindowTitle(QStringLiteral("Bon de livraison"));
        header =
            memoryTable(this, {QStringLiteral("CODE"), QStringLiteral("CLIENT"), QStringLiteral("DETAIL")});
        lines = memoryTable(this, {QStringLiteral("PRODUIT")});
        // Creation is journalled too, so tests that compare the whole journal clear it once their
        // note is open.
        journal << QStringLiteral("TBLF made");
    }
    TDataSet *HeaderDataSet() override { return header; }
    TDataSet *LinesDataSet() override { return lines; }
    void PostHeader() override
    {
        // The call is recorded before the refusal is thrown, so a failed save still appears in the
        // journal.
        journal << QStringLiteral("TBLF PostHeader");
        if (!refusal.isEmpty())
            throw Exception(refusal);
    }
    void ChangeCustomer() override { journal << QStringLiteral("TBLF ChangeCustomer"); }
    QString ShownPage() const override { return page; }
    void ShowFirstPage() override
    {
        journal << QStringLiteral("TBLF ShowFirstPage");
        // Clearing the page makes ShownPage report the first page from now on, so a later
        // activation has no page to change.
        page.clear();
    }

    TClientDataSet *header;
    TClientDataSet *lines;
    // The message PostHeader throws; while it is empty the save succeeds.
    QString refusal;
    QString page;
};

// The packaging return window: its header BE and the navigator's insertion.
class StubReturn : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit StubReturn(QWidget *parent) : QWidget(parent)
    {
        be = memoryTable(this, {QStringLiteral("BL"), QStringLiteral("ORIGINE")});
        packaging = new QLineEdit(this);
    }
    // BE is the one role this window answers; for the others it returns null.
    TDataSet *WindowDataSet(WindowData Role) override { return Role == WindowData::BE ? be : nullptr; }
    QWidget *EntryEdit() override { return packaging; }
    void NavigatorExecute(int Index) override
    {
        journal << QStringLiteral("TRetourEmballage NavigatorExecute %1").arg(Index);
        // The new record is left unposted, so the command can still fill its fields and the test
        // posts it afterwards.
        if (Index == 4)
            be->Append();
    }
    TClientDataSet *be;
    QLineEdit *packaging;
};

// Any other window: only made.
QWidget *plainWindow(const QString &cls, QWidget *parent)
{
    // The window is a bare QWidget without the business interfaces, so it has no header to save
    // and journals nothing after its creation.
    journal << cls + QStringLiteral(" made");
    auto *w = new QWidget(parent);
    w->setWindowTitle(cls);
    return w;
}

} // namespace

// The tests share one main window, started in initTestCase. Before each test, init empties the
// journal and the dialog lists, closes the windows and installs a new dialog answerer.
class TestRibbonCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_shown;
    QList<int> m_buttons; // the button sets of the questions shown
    // Answers for the coming dialogs, taken from the front; they must be queued before the click
    // that raises the question.
    QList<int> m_answers;
    std::unique_ptr<DialogAnswerer> m_answerer;

    // A ribbon button by its name or by the command it runs, enabled as for a signed-in user.
    QToolButton *button(const char *name) const
    {
        const QString n = QString::fromLatin1(name);
        // Either name will do: "Factures" is given as a button name, "AdvGlowButton8Click" as a
        // command. The first match is returned, or null if there is none.
        for (QToolButton *b : MF->RibbonButtons())
            if (b->objectName() == n || b->property("Command").toString() == n) {
                // A disabled button would ignore the simulated click.
                b->setEnabled(true);
                return b;
            }
        return nullptr;
    }
    int nextAnswer() { return m_answers.isEmpty() ? 2 : m_answers.takeFirst(); }
    StubNote *openNote()
    {
        MF->InsertW(QStringLiteral("TBLF"), 0);
        return dynamic_cast<StubNote *>(CurrentSheet->Fenetre.data());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerSalesModule();
        FormRegistry &forms = FormRegistry::instance();
        forms.registerForm(QStringLiteral("TBLF"), [](QWidget *p) -> QWidget * { return new StubNote(p); });
        forms.registerForm(QStringLiteral("TRetourEmballage"),
                           [](QWidget *p) -> QWidget * { return new StubReturn(p); });
        for (const char *c : {"TFactureF", "TFacturePrestationF", "TFakeA"}) {
            const QString cls = QString::fromLatin1(c);
            // The name is captured by value because the factory is called long after this loop
            // variable is gone.
            forms.registerForm(cls, [cls](QWidget *p) { return plainWindow(cls, p); });
        }
        StartTestMainWindow(m_dir.filePath(QStringLiteral("registry.ini")));
    }
    // The main window is deleted here, while the application object in main still exists.
    void cleanupTestCase() { delete MF; }
    void init()
    {
        journal.clear();
        m_shown.clear();
        m_buttons.clear();
        m_answers.clear();
        // One test sets this to true; resetting it keeps that from reaching the tests after it.
        DataSetsOpen = false;
        UserCode = 1; // the administrator: the commands open their windows
        MF->CloseAllWindows();
        // Questions are answered in the order the test gives, then "Annuler".
        m_answerer = std::make_unique<DialogAnswerer>();
        m_answerer->OnMessage([this](const TShownDialog &d) {
            m_buttons << d.Buttons;
            // The comma expression records the text first and then yields the answer as the return
            // value.
            return (m_shown << d.Text, d.Either(nextAnswer()));
        });
    }
    void cleanup() { m_answerer.reset(); }

    void theLibraryRegistersItsCommands()
    {
        // The name is also passed as the failure message, so a missing command is reported by
        // name.
        for (const char *c : {"FacturerProduits", "FacturerPrestation", "BLaFactureClick", "BCClients",
                              "Convertirleprsentdevisencommande1Click", "AdvGlowButton8Click"})
            QVERIFY2(CommandRegistry::Has(QString::fromLatin1(c)), c);
    }

    void invoicingSavesTheNoteBeforeTheInvoiceOpens_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("invoice");
        QTest::newRow("products") << QStringLiteral("Factures") << QStringLiteral("TFactureF");
        QTest::newRow("services") << QStringLiteral("GMFPrestations")
                                  << QStringLiteral("TFacturePrestationF");
    }
    void invoicingSavesTheNoteBeforeTheInvoiceOpens()
    {
        QFETCH(QString, button);
        QFETCH(QString, invoice);
        QVERIFY(openNote());
        journal.clear();
        // The fetched string named button hides the method, hence this->.
        QTest::mouseClick(this->button(button.toLatin1().constData()), Qt::LeftButton);
        // Nothing left to invoice separately on an empty note: straight to the invoices.
        QCOMPARE(journal,
                 (QStringList{QStringLiteral("TBLF PostHeader"), invoice + QStringLiteral(" made")}));
        QCOMPARE(CurrentSheet->Classe, invoice);
    }

    // The exception from PostHeader has to end the command: the journal stops at the save, no
    // invoice window is made, and the operator sees the refusal text unchanged while the note
    // stays current.
    void aRefusedSaveKeepsTheNoteOnScreen()
    {
        StubNote *note = openNote();
        QVERIFY(note);
        note->refusal =
            QStringLiteral("Vous ne pouvez pas modifier ce document.\rLe délai qui vous est alloué est "
                           "expiré.");
        journal.clear();
        QTest::mouseClick(button("Factures"), Qt::LeftButton);
        QCOMPARE(journal, QStringList{QStringLiteral("TBLF PostHeader")});
        QCOMPARE(m_shown, QStringList{note->refusal});
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TBLF"));
        QVERIFY(!MF->FindTab(QStringLiteral("TFactureF")));
        QVERIFY(MainWindowInput::Taken());
    }

    void invoicingFromAnotherWindowSavesNothing()
    {
        QVERIFY(openNote());
        // The note stays open but is no longer the current sheet, so the command must not post its
        // header.
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        journal.clear();
        QTest::mouseClick(button("Factures"), Qt::LeftButton);
        QCOMPARE(journal, QStringList{QStringLiteral("TFactureF made")});
    }

    void activationAsksTheNoteForItsCustomer()
    {
        StubNote *note = openNote();
        // The tag is kept so that the same note can be activated again after another window has
        // covered it.
        const int w = CurrentSheet->WTag;
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        DataSetsOpen = true;
        note->page = QStringLiteral("TBMvt"); // left on its payments page
        journal.clear();
        MF->SelectW(w);
        // The order matters: the note goes back to its first page before it is asked to re-read
        // its customer.
        QCOMPARE(journal,
                 (QStringList{QStringLiteral("TBLF ShowFirstPage"), QStringLiteral("TBLF ChangeCustomer")}));
        journal.clear();
        MF->InsertW(QStringLiteral("TFakeA"), 0);
        MF->SelectW(w);
        // ShowFirstPage cleared the page on the first activation, so this time only the customer
        // is re-read.
        QCOMPARE(journal, QStringList{QStringLiteral("TBLF ChangeCustomer")});
    }

    void packagingReturnOfANote_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("created");
        QTest::newRow("Oui creates it") << 6 << true;
        QTest::newRow("Non leaves it") << 7 << false;
    }
    void packagingReturnOfANote()
    {
        QFETCH(int, answer);
        QFETCH(bool, created);
        StubNote *note = openNote();
        note->header->Append();
        note->header->FieldByName(QStringLiteral("CODE"))->setAsInteger(700);
        note->header->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(31);
        // The header is posted so that the command finds a complete current note, 700 of customer
        // 31.
        note->header->Post();
        for (int produit : {0, 5}) { // the entry line and one line of its own
            note->lines->Append();
            note->lines->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
            note->lines->Post();
        }
        m_answers = {answer};
        QTest::mouseClick(button("AdvGlowButton8Click"), Qt::LeftButton);
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TRetourEmballage"));
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].startsWith(QStringLiteral("Le logiciel ne trouve aucun retour associé")));
        // A question that creates something: Enter answers Non.
        QCOMPARE(m_buttons.last(), int(mbYes | mbNo | mbDefault(mbNo)));
        auto *ret = dynamic_cast<StubReturn *>(CurrentSheet->Fenetre.data());
        // The journal also holds the creation of both windows here, so the test looks for the
        // insertion alone instead of comparing the whole list.
        QCOMPARE(journal.contains(QStringLiteral("TRetourEmballage NavigatorExecute 4")), created);
        if (created) {
            QCOMPARE(ret->be->FieldByName(QStringLiteral("BL"))->AsInteger(), 700);
            QCOMPARE(ret->be->FieldByName(QStringLiteral("ORIGINE"))->AsInteger(), 31);
            // The return begun, its packaging waits for the keys.
            QCOMPARE(ret->window()->focusWidget(), static_cast<QWidget *>(ret->packaging));
            // Posting stores the return, which the second request must then find by its note.
            ret->be->Post();
            // Asked again, the return is found: no question.
            MF->SelectW(MF->FindTab(QStringLiteral("TBLF"))->WTag);
            m_shown.clear();
            MF->RunCommand(QStringLiteral("AdvGlowButton8Click"), nullptr);
            QVERIFY(m_shown.isEmpty());
        } else {
            // After "Non" the return window is open, but no record has been begun in it.
            QCOMPARE(ret->be->RecordCount(), 0);
        }
    }
};

// The program's own Application class is needed here, so main is written out instead of using
// QTEST_MAIN. It is created before the tests because widgets need a running application object;
// the result of qExec becomes the exit code.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestRibbonCommands t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ribbon_commands.moc"
