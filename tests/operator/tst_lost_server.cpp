// The till and the delivery-note editor on a folder served by the Firebird server when the
// server stops answering (a hung machine, a pulled cable) or goes (a killed server): mid-ticket,
// mid-burst of a scanner, mid-note and at sign-out or quit the operator gets one French message
// within the workstation's limits, saying what happened and what was kept; keys that follow do
// not close it unseen nor bring it back; the home screen offers to open the folder again, which
// brings back the window the operator worked in.

#include "tests/operator/SalesSteps.h"
#include "tests/operator/TillSteps.h"

#include "core/datamodule/Globals.h"
#include "core/mainwindow/TMF.h"
#include "sales/documents/TBLF.h"

#include "tests/support/ServerRelay.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>

namespace
{

const char *const Coca = "3760123450041";     // product 4
const char *const Orangina = "3760123450058"; // product 5
const char *const Favourite = "Caisse";       // the folder among the home screen's favourites

// The limits of this workstation, in seconds (its settings, written before it starts).
constexpr int Wait = 2;
// Beyond it the program is taken as hung: the limit, a reconnection's and the machine's load.
constexpr qint64 Hung = 12000;

std::unique_ptr<TestServer> server;
std::unique_ptr<ServerRelay> relay;

// No engine English in what the operator read.
bool allFrench(const QStringList &Messages)
{
    for (const QString &m : Messages)
        for (const char *w : {"Error", "error", "connection", "network", "Unable", "request"})
            if (m.contains(QLatin1String(w)))
                return false;
    return true;
}

QString joined(const QStringList &Messages)
{
    return Messages.join(QStringLiteral(" | "));
}

// Gesture made with the road to the server in Mode (Gesture may freeze it itself, at the
// moment it means): what the operator was told once Count messages came (Took: how long it
// took), the road open again afterwards.
QStringList told(ServerRelay::Mode Mode, const std::function<void()> &Gesture, qint64 &Took, int Count = 1)
{
    Operator::ClearMessages();
    relay->setMode(Mode);
    QElapsedTimer t;
    t.start();
    Gesture();
    Operator::WaitFor([Count] { return Operator::Messages().size() >= Count; }, int(Hung));
    Took = t.elapsed();
    Operator::Settle(300);
    const QStringList messages = Operator::Messages();
    relay->setMode(ServerRelay::Forward);
    return messages;
}

// Empty when Messages is one French message that says Said and Kept, told within the limits;
// otherwise what is wrong.
QString oneFrenchMessage(const QStringList &Messages, qint64 Took, const QString &Said, const QString &Kept)
{
    if (Took >= Hung)
        return QStringLiteral("the program stayed %1 ms without answering").arg(Took);
    if (Messages.size() != 1 || !Messages[0].contains(Said) || !Messages[0].contains(Kept) ||
        !allFrench(Messages))
        return joined(Messages);
    return QString();
}

} // namespace

class TestLostServer : public QObject
{
    Q_OBJECT

    // The counter's new ticket with one Coca: its code.
    static int ticketWithOneLine()
    {
        TillSteps::NewCounterTicket();
        TillSteps::FocusEntry();
        Operator::Enter(QString::fromLatin1(Coca));
        Operator::Settle(100);
        return TillSteps::Ticket();
    }

    // Back to work once the server answers again: signed in again (the folder opened again
    // from its favourite when the sign-out left it closed), the till on screen.
    static bool signedInAgain()
    {
        relay->setMode(ServerRelay::Forward);
        Operator::ClearMessages();
        const bool signedIn = DataSetsOpen
                                  ? Operator::ChangeUser(QStringLiteral("Administrateur"))
                                  : Operator::SignInThrough([] {
                                        return Operator::ClickButton(QStringLiteral("Ouvrir un dossier")) &&
                                               Operator::PickMenuItem(QString::fromLatin1(Favourite));
                                    });
        if (!signedIn)
            return false;
        TillSteps::OpenTill();
        return TillSteps::Till() != nullptr;
    }

    // After the message: the home screen on the front, its button "Rouvrir le dossier" shown, and
    // the message not said again by the windows asked for by their tabs; a window asked for from
    // the ribbon is not opened, and the first one says so once.
    static QString homeOffersReopen(const QStringList &Told)
    {
        Operator::Settle(200);
        if (Operator::ActiveClass() != QLatin1String("TMenuFrame"))
            return QStringLiteral("on screen: %1").arg(Operator::ActiveClass());
        QWidget *reopen = Operator::Button(QStringLiteral("Rouvrir le dossier"));
        if (!reopen || !reopen->isVisible())
            return QStringLiteral("no button Rouvrir le dossier");
        // The window left is asked for by its tab: the home screen stays.
        QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
        for (int i = tabs->count() - 1; i >= 0; --i)
            if (auto *sheet = qobject_cast<TqoTabsheet *>(tabs->widget(i));
                sheet && sheet->Classe != QLatin1String("TMenuFrame")) {
                tabs->setCurrentIndex(i);
                break;
            }
        Operator::Settle(500);
        if (Operator::ActiveClass() != QLatin1String("TMenuFrame"))
            return QStringLiteral("shown meanwhile: %1").arg(Operator::ActiveClass());
        if (Operator::Messages() != Told)
            return joined(Operator::Messages());
        // Windows asked for from the ribbon: the first says why it does not open and where the
        // road back is, the next ones leave that to the home screen's message line.
        QStringList expected = Told;
        for (const auto &[page, button] :
             {std::pair{"Documents de vente", "Clients"}, {"Fichiers", "Produits"}}) {
            Operator::Ribbon(QString::fromUtf8(page), QString::fromUtf8(button));
            Operator::Settle(300);
            if (Operator::ActiveClass() != QLatin1String("TMenuFrame"))
                return QStringLiteral("opened: %1").arg(Operator::ActiveClass());
            const QStringList now = Operator::Messages();
            if (expected.size() == Told.size()) {
                if (now.size() != Told.size() + 1 ||
                    !now.last().contains(QStringLiteral("ne peut pas s'ouvrir")) ||
                    !now.last().contains(QStringLiteral("« Rouvrir le dossier »")) || !allFrench(now))
                    return QStringLiteral("window asked for: %1").arg(joined(now));
                expected = now;
            } else if (now != expected) {
                return QStringLiteral("another window asked for: %1").arg(joined(now));
            }
        }
        if (!Operator::Button(QStringLiteral("Rouvrir le dossier"))->isVisible())
            return QStringLiteral("no button Rouvrir le dossier after the windows asked for");
        return QString();
    }

    // The server back, "Rouvrir le dossier": the window of class Class back on screen, without a
    // word.
    static bool reopened(const QString &Class)
    {
        relay->setMode(ServerRelay::Forward);
        Operator::ClearMessages();
        if (!Operator::Home(QStringLiteral("Rouvrir le dossier")) || !Operator::WaitForWindow(Class))
            return false;
        Operator::Settle(200);
        return Operator::Messages().isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Operator::SignIn());
        TillSteps::OpenTill();
        QCOMPARE(Operator::Messages(), QStringList());
    }

    // A barcode rung as the server stops answering or goes, or as the line rung is being
    // written (the line read, numbered and posted, its write under way): one message, no
    // question before it, within the limits.
    void ringWhenTheServerGoes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("atWrite"); // the road frozen as the line is written
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("burst"); // barcodes the scanner goes on with while the message shows
        QTest::newRow("server frozen") << int(ServerRelay::Freeze) << false << "ne répond plus" << 0;
        QTest::newRow("server killed") << int(ServerRelay::Cut) << false << "a été perdue" << 0;
        QTest::newRow("server frozen as the line is written")
            << int(ServerRelay::Forward) << true << "ne répond plus" << 0;
        QTest::newRow("server killed mid-burst") << int(ServerRelay::Cut) << false << "a été perdue" << 5;
        QTest::newRow("server frozen mid-burst")
            << int(ServerRelay::Freeze) << false << "ne répond plus" << 5;
    }
    void ringWhenTheServerGoes()
    {
        QFETCH(int, mode);
        QFETCH(bool, atWrite);
        QFETCH(QString, said);
        QFETCH(int, burst);
        const int ticket = ticketWithOneLine();
        QVERIFY(ticket != 0);
        QCOMPARE(Operator::Messages(), QStringList());

        TDataSetNotifyEvent &beforePost = TillSteps::Till()->Data->Lines->BeforePost;
        const TDataSetNotifyEvent own = beforePost;
        if (atWrite)
            beforePost = [own](TDataSet *d) {
                own(d);
                relay->setMode(ServerRelay::Freeze);
            };
        // The scanner goes on while the message shows: its codes and their Enter come to the
        // message, which stays on screen until its button is clicked.
        auto stayed = std::make_shared<bool>(true);
        if (burst > 0)
            Operator::OnDialog([burst, stayed](QWidget *d) {
                if (d->objectName() != QLatin1String("MsgDlg"))
                    return false;
                for (int i = 0; i < burst; ++i) {
                    Operator::Type(QString::fromLatin1(i % 2 ? Coca : Orangina));
                    Operator::Key(Qt::Key_Return);
                }
                Operator::Settle(50);
                *stayed = d->isVisible();
                if (d->isVisible())
                    Operator::Click(d->findChild<QWidget *>(QStringLiteral("Button1")));
                return true;
            });
        qint64 took = 0;
        const QStringList messages = told(
            ServerRelay::Mode(mode),
            [] {
                TillSteps::FocusEntry();
                Operator::Enter(QString::fromLatin1(Orangina));
            },
            took);
        beforePost = own;
        relay->setMode(ServerRelay::Mode(mode));
        // What the message says was kept is what the folder holds: the ticket's line rung before.
        const QString wrong = oneFrenchMessage(
            messages, took, said, QStringLiteral("Ce qui était enregistré avant reste dans le dossier"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(*stayed);
        const QString home = homeOffersReopen(messages);
        QVERIFY2(home.isEmpty(), qPrintable(home));

        // The till back with its ticket, nothing of the burst left in its entry.
        QVERIFY(reopened(QStringLiteral("TVAC")));
        QCOMPARE(TillSteps::Ticket(), ticket);
        QCOMPARE(TillSteps::Till()->eCB->text(), QString());
        QCOMPARE(TillSteps::Charged(ticket, 4), 1.0);
        // And the work goes on.
        const int next = ticketWithOneLine();
        QVERIFY(next != 0);
        QCOMPARE(Operator::Messages(), QStringList());
        QCOMPARE(TillSteps::Charged(next, 4), 1.0);
    }

    // The delivery-note editor, a note of one line on screen, its next line typed as the server
    // stops answering or goes: one message, not said again by the keys and windows that follow;
    // the folder opened again from the home screen shows the note again, its first line kept.
    void noteWhenTheServerGoes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("said");
        // Whichever call of the editor meets it first says it.
        QTest::newRow("server frozen") << int(ServerRelay::Freeze) << "serveur de la base de données";
        QTest::newRow("server killed") << int(ServerRelay::Cut) << "serveur de la base de données";
    }
    void noteWhenTheServerGoes()
    {
        QFETCH(int, mode);
        QFETCH(QString, said);
        Operator::ClearMessages();
        SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
        SalesSteps::BeginDocument(QStringLiteral("CL0001"));
        SalesSteps::TypeLine(QStringLiteral("BIERE25"), QStringLiteral("1"), QStringLiteral("4"));
        QCOMPARE(Operator::Messages(), QStringList());
        const int note = Operator::Active<TBLF>()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QVERIFY(note != 0);

        qint64 took = 0;
        const QStringList messages = told(
            ServerRelay::Mode(mode),
            [] { SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("2"), QStringLiteral("4")); },
            took);
        relay->setMode(ServerRelay::Mode(mode));
        const QString wrong = oneFrenchMessage(messages, took, said, QStringLiteral("avant reste"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString home = homeOffersReopen(messages);
        QVERIFY2(home.isEmpty(), qPrintable(home));

        QVERIFY(reopened(QStringLiteral("TBLF")));
        QCOMPARE(Operator::Active<TBLF>()->Data->BL->FieldByName(QStringLiteral("CODE"))->AsInteger(), note);
        QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=%1 AND PRODUIT=6 AND "
                                                "NAUTO<>2147483647")
                                     .arg(note))
                     .toInt(),
                 1);
        // The till's tab, for the rows that follow.
        TillSteps::OpenTill();
    }

    // The operator leaves while the server does not answer: the folder is let go within the
    // limits and one message says so. Signed out, the program signs in again once the server is
    // back; quitting (from the home screen, the till's tab left for it), the program ends: the
    // last row, nothing runs after it.
    void leaveWhenTheServerFreezes_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("sign-out") << false;
        QTest::newRow("quit") << true;
    }
    void leaveWhenTheServerFreezes()
    {
        QFETCH(bool, quit);
        const int ticket = ticketWithOneLine();
        QVERIFY(ticket != 0);
        // Quitting asks first for a local copy, the program's own question: no copy.
        const QString copy = QStringLiteral("Désirez vous faire une copie locale de votre travail?");
        if (quit)
            Operator::Answer(copy, 7);
        qint64 took = 0;
        QStringList messages = told(
            ServerRelay::Freeze,
            [quit] {
                QVERIFY(quit ? Operator::Home(QStringLiteral("Quitter"))
                             : Operator::ClickButton(QStringLiteral("Changer d'utilisateur")));
                // The program ended: its window gone, the folder let go.
                if (quit)
                    QVERIFY(
                        Operator::WaitFor([] { return !Operator::MainWindow()->isVisible(); }, int(Hung)));
            },
            took, quit ? 2 : 1);
        if (quit) {
            QVERIFY(!DataSetsOpen);
            QVERIFY2(messages.removeAll(copy) == 1, qPrintable(joined(messages)));
        }
        const QString wrong =
            oneFrenchMessage(messages, took, QStringLiteral("ne répond"), QStringLiteral("avant reste"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(TillSteps::Charged(ticket, 4), 1.0);
        if (quit)
            return;
        QVERIFY(signedInAgain());
        QVERIFY(ticketWithOneLine() != 0);
        QCOMPARE(Operator::Messages(), QStringList());
    }
};

// The program reaches the folder through the relay, in front of a server of the test's own.
int main(int argc, char **argv)
{
    server = std::make_unique<TestServer>();
    if (!server->unavailableReason().isEmpty()) {
        fprintf(stderr, "SKIP: %s\n", qPrintable(server->unavailableReason()));
        return 0;
    }
    const QString folder = server->folder() + QStringLiteral("DEMO.QVB");
    if (!QFile::copy(QDir::cleanPath(TestFolder::binDir() + QStringLiteral("../tests/DEMO.QVB")), folder))
        return 1;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner);
    relay = std::make_unique<ServerRelay>(server->port());
    Operator::ReadThrough(server->host());
    const QString favourite = QStringLiteral("Software/ZQ/QVK/ShortCuts/") + QLatin1String(Favourite);
    Operator::Preset(favourite, QStringLiteral("Pth"), server->folder());
    Operator::Preset(favourite, QStringLiteral("Dossier"), QStringLiteral("DEMO"));
    Operator::Preset(favourite, QStringLiteral("Server"), relay->host());
    for (const char *limit :
         {"PostWaitSeconds", "StatementWaitSeconds", "CloseWaitSeconds", "ConnectWaitSeconds"})
        Operator::Preset(QStringLiteral("Software/ZQ/QVK/Database"), QLatin1String(limit),
                         QString::number(Wait));
    const int rc = Operator::RunOnServer(
        argc, argv,
        [](int c, char **v) {
            TestLostServer tc;
            QTEST_SET_MAIN_SOURCE_PATH
            return QTest::qExec(&tc, c, v);
        },
        folder, relay->host());
    relay.reset();
    server.reset();
    return rc;
}

#include "tst_lost_server.moc"
