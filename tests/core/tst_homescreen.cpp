// The home screen: favourites, compressed copies to removable drives, link files, the
// till button and the update offer.

#include "tst_mainwindow_fakes.h"
#include "tests/support/TestMainWindow.h"

#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/Rights.h"
#include "core/mainwindow/StartUp.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/TMenuFrame.h"
#include "core/dialogs/qoMessages.h"
#include "components/qoSpeedButton.h"
#include "platform/Drives.h"
#include "platform/Registry.h"
#include "tests/support/DialogAnswerer.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{
class FakeDrives : public DriveProvider
{
public:
    QList<QPair<QString, QString>> volumes; // mount point, label
    QList<QString> RemovableRoots() override
    {
        QList<QString> r;
        for (const auto &v : volumes)
            r << v.first;
        return r;
    }
    // Fills Nom from the volume whose mount point equals Root. For a root that is not in the list,
    // Drives keeps what the caller put there.
    void ReadVolumeSerial(const QString &Root, TDrives &Drives) override
    {
        for (const auto &v : volumes)
            if (v.first == Root)
                Drives.Nom = v.second;
    }
};

// Reads the stored value directly from the registry, where a favourite is a key named by its alias
// under ShortCuts, so the cases check what was written without going through the menu code.
QString ReadFavourite(const QString &alias, const QString &value)
{
    return Registry::readValue(FolderKeyPath() + QStringLiteral("/ShortCuts/") + alias, value);
}
} // namespace

// The cases share this object, its window and its session. A case that changes something init()
// does not reset has to put it back itself.
class TstHomeScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_shown;
    // Answers for the coming messages, taken from the front. With the list empty a message gets 2,
    // so a case that expects a plain notice needs no entry.
    QList<int> m_answers;
    std::unique_ptr<DialogAnswerer> m_answerer;
    QString m_askAnswer;
    // False plays the operator cancelling the text question: the answerer then leaves the value
    // untouched and returns false.
    bool m_askOk = true;
    QStringList m_calls;
    QMenu *m_popped = nullptr;
    FakeDrives m_drives;

    // The session writes into m_calls through the pointer it is given, so m_calls must stay
    // declared above it: members are built in declaration order and destroyed in reverse.
    std::shared_ptr<FakeSession> m_session = std::make_shared<FakeSession>(&m_calls);

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The drive list is in place before the window starts, and m_drives is a member, so the
        // pointer handed over stays good until cleanupTestCase() withdraws it.
        SetDriveProvider(&m_drives);
        // What the till's and the repair's libraries declare of the windows the stand-ins play,
        // before the home screen reads which window each button opens.
        FormRegistry::instance().declareWindows(
            {{"TVAC", "Salle", "qoCartClick", true},
             {"TCorrectFrm", "Mise à jour du dossier en cours", "RegulariserClick"}});
        StartTestMainWindow(m_dir.filePath(QStringLiteral("registry.ini")));
        QVERIFY(MenuFrame);
        m_answerer = std::make_unique<DialogAnswerer>();
        m_answerer->OnMessage([this](const TShownDialog &d) {
            m_shown << d.Text;
            return d.Either(m_answers.isEmpty() ? 2 : m_answers.takeFirst());
        });
        m_answerer->OnTextQuestion([this](const TShownDialog &, QString &value) {
            if (m_askOk)
                value = m_askAnswer;
            return m_askOk;
        });
        // The hook records the menu instead of showing it. A popup on screen would wait for a
        // click that no test gives.
        TMenuFrame::PopupHook = [this](QMenu *menu, const QPoint &) { m_popped = menu; };
        // One object serves both interfaces, so signing in, signing out and copying land in the
        // same m_calls list and their order can be compared.
        Service<ISession>::Register(m_session);
        Service<IFolderDialogs>::Register(m_session);
    }

    void cleanupTestCase()
    {
        // The answerer's handlers and the popup hook capture this object, and the drive provider
        // points at one of its members; they are withdrawn before the window is deleted.
        m_answerer.reset();
        TMenuFrame::PopupHook = nullptr;
        TMenuFrame::SaveFileDialogHook = nullptr;
        SetDriveProvider(nullptr);
        Service<ISession>::Unregister();
        Service<IFolderDialogs>::Unregister();
        delete MF;
    }

    void init()
    {
        Registry r;
        // Favourites live below this key, so deleting it also empties the favourites list. The
        // exact counts in the cases below depend on that.
        r.DeleteKey(FolderKeyPath());
        DbServer.clear();
        DbFolder = QStringLiteral("/data/Shop/");
        DbName = QStringLiteral("Shop");
        DataSetsOpen = true;
        UserCode = 5;
        // An ordinary user (5) with no bit set in the seven rights words. A case that needs a
        // right, or a prohibition, sets the bit itself.
        ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
        m_shown.clear();
        m_answers.clear();
        m_calls.clear();
        m_popped = nullptr;
        m_askOk = true;
        m_drives.volumes.clear();
        // A case's save hook captures its local variables by reference. Dropping it here also
        // covers a case that left early on a failed check.
        TMenuFrame::SaveFileDialogHook = nullptr;
        MF->CloseAllWindows();
    }

    void headerShowsTheGivenText()
    {
        // A given text takes the place of the company details. The header is HTML, hence the
        // escaped form in the comparison.
        MenuFrame->PrepareText(QStringLiteral("L'opération de réorganisation a échoué."));
        QVERIFY(MenuFrame->HeaderText().contains(
            QStringLiteral("L'opération de réorganisation a échoué.").toHtmlEscaped()));
        QVERIFY(MenuFrame->HeaderText().contains(QStringLiteral("Garamond")));
        MenuFrame->PrepareText(QString()); // no company row
        QVERIFY(MenuFrame->HeaderText().isEmpty());

        FakeDataSets ds;
        FakeDataSets::DS &e = ds.ds(QStringLiteral("Entreprise"));
        e.fields[QStringLiteral("RSENTREPRISE")] = QStringLiteral("Café <du> Port");
        e.fields[QStringLiteral("ADRESSE")] = QStringLiteral("1 quai Sud");
        // The fake lives on this function's stack, so access is taken back right after the call
        // and before any check can leave the function.
        SetDataSetAccess(&ds);
        MenuFrame->PrepareText(QString());
        SetDataSetAccess(nullptr);
        const QString h = MenuFrame->HeaderText();
        // The company name must arrive with its angle brackets escaped; otherwise "<du>" would be
        // taken for a tag and vanish from the header.
        QVERIFY(h.contains(QStringLiteral("Café &lt;du&gt; Port")));
        QVERIFY(h.contains(QStringLiteral("1 quai Sud")));
        QVERIFY(h.contains(QStringLiteral("#FFFF00")));
    }

    void favouritesKeepTheirServer()
    {
        DbServer = QStringLiteral("SRV");
        // The blanks around the alias are dropped: "  Boutique  " is stored under the key
        // "Boutique".
        m_askAnswer = QStringLiteral("  Boutique  ");
        MenuFrame->AjouterAuxFavorisClick();
        QCOMPARE(ReadFavourite(QStringLiteral("Boutique"), QStringLiteral("Pth")),
                 QStringLiteral("/data/Shop/"));
        QCOMPARE(ReadFavourite(QStringLiteral("Boutique"), QStringLiteral("Dossier")),
                 QStringLiteral("Shop"));
        QCOMPARE(ReadFavourite(QStringLiteral("Boutique"), QStringLiteral("Server")), QStringLiteral("SRV"));

        // The same alias again replaces its folder.
        DbFolder = QStringLiteral("/data/Other/");
        MenuFrame->AjouterAuxFavorisClick();
        QCOMPARE(ReadFavourite(QStringLiteral("Boutique"), QStringLiteral("Pth")),
                 QStringLiteral("/data/Other/"));
        QCOMPARE(TMenuFrame::FavouriteNames(), QStringList{QStringLiteral("Boutique")});

        // An alias of blanks is empty once trimmed. It is refused with a message and stores
        // nothing.
        m_askAnswer = QStringLiteral("   ");
        MenuFrame->AjouterAuxFavorisClick();
        QCOMPARE(m_shown, QStringList{QStringLiteral(
                              "L'opération d'attribution d'alias a été annulée par le logiciel")});
        // Cancelling the question is silent: the message count stays at the 1 left by the blank
        // alias, and the list still holds one favourite.
        m_askOk = false;
        MenuFrame->AjouterAuxFavorisClick();
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(TMenuFrame::FavouriteNames().size(), 1);
    }

    void favouritesMenuAndRemoval()
    {
        MenuFrame->MesFavoris(nullptr);
        QCOMPARE(m_popped, MenuFrame->Favoris);
        QCOMPARE(MenuFrame->Favoris->actions().size(), 4); // three items and the separator

        // "Un" and "Deux" name the same folder, /data/Shop/, while "Trois" below names another.
        // The removal at the end depends on this split.
        for (const char *alias : {"Un", "Deux"}) {
            m_askAnswer = QString::fromLatin1(alias);
            MenuFrame->AjouterAuxFavorisClick();
        }
        DbFolder = QStringLiteral("/data/Autre/");
        m_askAnswer = QStringLiteral("Trois");
        MenuFrame->AjouterAuxFavorisClick();
        MenuFrame->MesFavoris(nullptr);
        MenuFrame->MesFavoris(nullptr); // rebuilt, not doubled
        // The 4 fixed entries plus 3 favourites make 7. A menu that grew at each opening would
        // hold 10 after the second call.
        QCOMPARE(MenuFrame->Favoris->actions().size(), 7);

        DbFolder = QStringLiteral("/DATA/SHOP/"); // letter case does not matter
        // Removal goes by the current folder, not by alias, so one call takes away both "Un" and
        // "Deux" and leaves "Trois".
        MenuFrame->EnleverDesFavorisClick();
        QCOMPARE(TMenuFrame::FavouriteNames(), QStringList{QStringLiteral("Trois")});
    }

    void openingAFavourite()
    {
        m_askAnswer = QStringLiteral("Boutique");
        MenuFrame->AjouterAuxFavorisClick();
        MenuFrame->MesFavoris(nullptr);
        // Favourites come after the fixed entries, so the last action is the one just added. The
        // pointer is used until the end of the case, so the menu must not be rebuilt with
        // MesFavoris() in between.
        QAction *item = MenuFrame->Favoris->actions().last();
        QCOMPARE(item->data().toString(), QStringLiteral("Boutique"));

        // The folder already open, signed in: nothing.
        MenuFrame->OpenMe(item);
        QVERIFY(m_calls.isEmpty());
        // Signed out: sign in.
        DataSetsOpen = false;
        MenuFrame->OpenMe(item);
        QCOMPARE(m_calls, QStringList{QStringLiteral("TDM.TestMe")});

        // Another folder: sign out, remember it, sign in.
        DataSetsOpen = true;
        m_calls.clear();
        DbFolder = QStringLiteral("/data/Other/");
        DbName = QStringLiteral("Other");
        MenuFrame->OpenMe(item);
        // The open folder is signed out before the new one is signed in. The opposite order would
        // close the datasets that had just been opened.
        QCOMPARE(m_calls, (QStringList{QStringLiteral("TDM.CloseDataSets"), QStringLiteral("TDM.TestMe")}));
        QCOMPARE(DbFolder, QStringLiteral("/data/Shop/"));
        QCOMPARE(DbName, QStringLiteral("Shop"));
        QCOMPARE(Registry::readValue(FolderKeyPath(), QStringLiteral("Pth")), QStringLiteral("/data/Shop/"));

        // A favourite that lost its database name opens nothing and says why.
        Registry::writeValue(FolderKeyPath() + QStringLiteral("/ShortCuts/Boutique"),
                             QStringLiteral("Dossier"), QString());
        m_calls.clear();
        // Guarded() returns false when the call raised an exception, whose text it has shown. The
        // empty m_calls below proves that the favourite is checked before the current folder is
        // signed out.
        QVERIFY(!Guarded([&] { MenuFrame->OpenMe(item); }));
        QCOMPARE(m_shown.last(), QStringLiteral("Le favori « Boutique » ne désigne aucun dossier."));
        QVERIFY(m_calls.isEmpty());
    }

    void saveRefusals()
    {
        DataSetsOpen = false;
        QVERIFY(!Guarded([] { MenuFrame->DoSave(nullptr); }));
        QCOMPARE(m_shown.last(), QStringLiteral("Opération non supportée, ...."));
        DataSetsOpen = true;
        // This bit forbids copies rather than allowing them: the same user with all words at zero
        // saves without trouble in the cases below.
        ExpandUserRights({1 << 27, 0, 0, 0, 0, 0, 0});
        QVERIFY(!Guarded([] { MenuFrame->DoSave(nullptr); }));
        QCOMPARE(m_shown.last(), QStringLiteral("Vous n'êtes pas autorisé à faire cette sauvegarde"));
        QVERIFY(m_calls.isEmpty());
    }

    void saveWithoutDriveGoesToTheDialog()
    {
        QString proposed;
        // With no removable volume, DoSave() skips the menu and asks for a file name. The hook
        // keeps the proposed name and answers with one lacking an extension; ".QVK" is added
        // afterwards.
        TMenuFrame::SaveFileDialogHook = [&](const QString &p, const QString &) {
            proposed = p;
            return m_dir.filePath(QStringLiteral("copie"));
        };
        MenuFrame->DoSave(nullptr);
        // The time is written with dots, as a colon is not allowed in Windows file names.
        QVERIFY(QRegularExpression(QStringLiteral("^Shop \\d{4}-\\d\\d-\\d\\d- \\d\\d\\.\\d\\d\\.\\d\\d$"))
                    .match(proposed)
                    .hasMatch());
        QCOMPARE(m_calls, QStringList{QStringLiteral("TDM.Enregistre ") +
                                      m_dir.filePath(QStringLiteral("copie.QVK"))});
        // The operator is told where the copy went.
        QCOMPARE(m_shown.last(), QStringLiteral("Sauvegarde réussie\rCopie enregistrée dans :\r") +
                                     QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("copie.QVK"))));
    }

    void saveToARemovableDrive()
    {
        // A label holding ":" must not change where the copy goes.
        m_drives.volumes = {{QStringLiteral("/media/op/KEY"), QStringLiteral("CLE:2")}};
        MenuFrame->DoSave(nullptr);
        QCOMPARE(m_popped, MenuFrame->SaveMenu);
        QAction *drive = MenuFrame->SaveMenu->actions().first();
        QCOMPARE(drive->text(), QStringLiteral("CLE:2:/media/op/KEY"));
        QCOMPARE(MenuFrame->SaveMenu->actions().at(1), MenuFrame->SaveSpecial);
        MenuFrame->SaveHDD(drive);
        QCOMPARE(m_calls.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^TDM.Enregistre /media/op/KEY/Shop \\d{4}-\\d\\d-\\d\\d- "
                                                   "\\d\\d\\.\\d\\d\\.\\d\\d\\.QVK$"))
                     .match(m_calls[0])
                     .hasMatch(),
                 qPrintable(m_calls[0]));
        QVERIFY(m_shown.last().startsWith(QStringLiteral("Sauvegarde réussie\rCopie enregistrée dans :\r")));
        // Cut at the carriage returns, the message has the title as section 0, the sentence as
        // section 1 and the path as section 2. That path must be the one the session received.
        QCOMPARE(QStringLiteral("TDM.Enregistre ") + m_shown.last().section(QLatin1Char('\r'), 2),
                 m_calls[0]);
        // The drive items go once used.
        QCOMPARE(MenuFrame->SaveMenu->actions().size(), 2);

        m_session->saves = false;
        MenuFrame->DoSave(nullptr);
        MenuFrame->SaveHDD(MenuFrame->SaveMenu->actions().first());
        QCOMPARE(m_shown.last(), QStringLiteral("Echec de sauvegarde"));
        // The session is shared by the cases and init() does not touch this flag.
        m_session->saves = true;
    }

    void linkFileNamesTheFolder()
    {
        const QString file = m_dir.filePath(QStringLiteral("shop.qvl"));
        DbServer = QStringLiteral("SRV");
        QVERIFY(MenuFrame->WriteLinkFile(file));
        QString line, error;
        QVERIFY(ReadLinkFileLine(file, line, error));
        // The line is resolved under another computer's name, as when the link file is opened
        // elsewhere: folder and name must still come out whole.
        const auto loc = ResolveLinkLine(line, QStringLiteral("another-computer"));
        QVERIFY(loc.has_value());
        QCOMPARE(loc->folder, QStringLiteral("/data/Shop/"));
        QCOMPARE(loc->name, QStringLiteral("Shop"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("\r\n"));

        // The directory does not exist, so the file cannot be created: the call returns false and
        // tells the operator once. The count of 1 also shows that the successful write above said
        // nothing.
        QVERIFY(!MenuFrame->WriteLinkFile(m_dir.filePath(QStringLiteral("absent/x.qvl"))));
        QCOMPARE(m_shown.size(), 1);
    }

    void tillButtonOpensTheTill()
    {
        FormRegistry::instance().registerForm(QStringLiteral("TVAC"), [](QWidget *p) -> QWidget * {
            auto *f = new FakeForm(QStringLiteral("Salle"), p);
            f->w("Edit3")->setObjectName(QStringLiteral("eCB"));
            return f;
        });
        // The ribbon is opened first so that finding it collapsed afterwards means something.
        MF->MainTab->Expand();
        auto *cart = MenuFrame->findChild<QWidget *>(QStringLiteral("qoCart"));
        QVERIFY(cart);
        // The till opens for a user holding its right (523) only.
        QTest::mouseClick(cart, Qt::LeftButton);
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TMenuFrame"));
        // Right 523 is position 23 of the fifth word, hence a shift of 22. It is taken away right
        // after the click, since the right matters when the window opens.
        ExpandUserRights({0, 0, 0, 0, 1 << 22, 0, 0});
        QTest::mouseClick(cart, Qt::LeftButton);
        ExpandUserRights({0, 0, 0, 0, 0, 0, 0});
        QCOMPARE(CurrentSheet->Classe, QStringLiteral("TVAC"));
        // Opened (its lookups re-read: RefreshData), then its settings loaded once.
        const QStringList calls = static_cast<FakeForm *>(CurrentSheet->Fenetre.data())->calls;
        QCOMPARE(calls.count(QStringLiteral("LoadProperties")), 1);
        QCOMPARE(calls.last(), QStringLiteral("LoadProperties"));
        QVERIFY(MF->MainTab->IsCollapsed());
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 QStringLiteral("eCB"));
    }

    void updateOffer_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("corrected") << true;
        QTest::newRow("failed") << false;
    }
    void updateOffer()
    {
        QFETCH(bool, succeeds);
        // Registered again for each row, because the factory holds its own copy of succeeds.
        FormRegistry::instance().registerForm(
            QStringLiteral("TCorrectFrm"), [succeeds](QWidget *p) -> QWidget * {
                auto *d = new QDialog(p);
                // A zero timer fires once an event loop runs, so the dialog ends itself from
                // inside its modal loop. Started with d as context, it is dropped if the dialog
                // goes first.
                QTimer::singleShot(0, d, succeeds ? &QDialog::accept : &QDialog::reject);
                return d;
            });
        // Shown beforehand, so that the hidden state after a successful repair is a real change.
        MenuFrame->Regulariser->show();
        UserCode = 1; // the repair is the administrator's
        m_answers = {6};
        MenuFrame->RegulariserClick();
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].startsWith(QStringLiteral("Avant de procéder à la mise à jour de ce dossier,")));
        // The folder is signed out before the repair in both rows. Signing in again and hiding the
        // button follow an accepted repair; a rejected one leaves the button and puts the failure
        // text in the header.
        QCOMPARE(m_calls.first(), QStringLiteral("TDM.CloseDataSets"));
        QCOMPARE(m_calls.contains(QStringLiteral("TDM.TestMe")), succeeds);
        QCOMPARE(MenuFrame->Regulariser->isHidden(), succeeds);
        QCOMPARE(MenuFrame->HeaderText().contains(QStringLiteral("réorganisation a échoué")), !succeeds);
    }
};

int main(int argc, char **argv)
{
    // Declared before the test object, so it is destroyed after it: widgets need a living
    // application object.
    Application app(argc, argv);
    TstHomeScreen t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_homescreen.moc"
