// Closing windows and the program on a signed-in folder: what the operator typed and did not
// save is saved (or refused with the window kept open), never dropped; and the home screen
// names the company that is open, folder after folder. (A tab closed by the operator's own
// roads, and a save the folder refuses at the close button, close-all and "Quitter", through the
// main window: operator.tst_core_windows; here a rule of the window refuses, which no window of
// the program offers on those roads.)

#include "SignInFixture.h"

#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoSpeedButton.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/DataSetAccessImpl.h"
#include "core/datamodule/Entreprise.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/dialogs/OptionsForms.h"
#include "core/mainwindow/TMenuFrame.h"
#include "documents/references/Register.h"
#include "documents/references/TCasseF.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

namespace
{

// A signed-in workstation with its main window; questions answered from `answers`
// (Annuler when none is left), every message kept.
struct Workstation : SignInFixture {
    QList<int> answers;
    struct Shown {
        QString text;
        int kind;
    };
    QList<Shown> shown;

    Workstation()
    {
        if (!folder.isValid())
            return;
        folder.exec(QStringLiteral("UPDATE ENTREPRISE SET RSENTREPRISE='Café du Port', "
                                   "ADRESSE='3, quai des Pêcheurs'"));
        answerer.OnMessage([this](const TShownDialog &d) {
            shown << Shown{d.Text, d.Kind};
            if (d.Kind != mtConfirmation)
                return int(mrOk);
            return d.Either(answers.isEmpty() ? int(mrCancel) : answers.takeFirst());
        });
        registerOptionsForms();
        registerReferenceListsFeature(); // "Autres types de sortie"
        InstallDataSetAccess();
        TMF::StartSequenceOnShow = false;
        new TMF;
        Application::SetExceptionHandler([](std::exception_ptr e) { MF->AppException(e); });
        MF->resize(1200, 700);
        MF->show();
        MF->MenuPrincipal();
        signInDirectly(1);
    }
    ~Workstation()
    {
        Application::SetExceptionHandler(nullptr);
        delete MF;
        MF = nullptr;
    }

    // A new write-off kind typed into "Autres types de sortie", not saved.
    TCasseF *typeNewWriteOffKind(const QString &label)
    {
        MF->OpenWindow(QStringLiteral("TCasseF"));
        auto *form = qobject_cast<TCasseF *>(CurrentSheet->Fenetre.data());
        if (!form)
            return nullptr;
        form->Navigator->ChData(dxInsert);
        QTest::keyClicks(form->LabelEdit, label);
        return form;
    }
    // The same, with a rule of the window that refuses it from now on.
    TCasseF *typeRefusedWriteOffKind(const QString &label)
    {
        TCasseF *form = typeNewWriteOffKind(label);
        if (form)
            form->X->BeforePost = [](TDataSet *) { throw Exception(QStringLiteral("Libellé refusé")); };
        return form;
    }

    // Rows of the write-off kinds with that label, and the stored manager, as the database
    // holds them.
    int writeOffKinds(const QString &label)
    {
        return folder.value(QStringLiteral("SELECT COUNT(*) FROM TCASSE WHERE LIBELLE='%1'").arg(label))
            .toInt();
    }
    QString storedManager()
    {
        return folder.value(QStringLiteral("SELECT DIRIGEANT FROM ENTREPRISE")).toString();
    }

    // A manager typed into the company identity form, not saved.
    TEntrepriseF *typeManager(const QString &name)
    {
        MF->OpenWindow(QStringLiteral("TEntrepriseF"));
        auto *form = qobject_cast<TEntrepriseF *>(CurrentSheet->Fenetre.data());
        if (!form)
            return nullptr;
        auto *edit = form->findChild<QLineEdit *>(QStringLiteral("eDirigeant"));
        if (!edit)
            return nullptr;
        edit->setFocus();
        QTest::keyClicks(edit, name);
        return form;
    }
};

} // namespace

class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void aRefusedSaveKeepsTheTabOpen();
    void criteriaDoNotHoldTheWindow();
    void quittingSavesTheTyping_data();
    void quittingSavesTheTyping();
    void aRefusedSaveKeepsTheProgramOpen();
    void homeHeaderFollowsTheOpenFolder();
};

void TestClosing::aRefusedSaveKeepsTheTabOpen()
{
    Workstation w;
    QVERIFY(w.folder.isValid());
    TCasseF *form = w.typeRefusedWriteOffKind(QStringLiteral("Casses"));
    QVERIFY(form);

    // The bar's close button: the refusal is shown, the window and the typing stay.
    QVERIFY(MF->ShortCuts->CloseBtn);
    QTest::mouseClick(MF->ShortCuts->CloseBtn, Qt::LeftButton);
    QCOMPARE(w.shown.size(), 1);
    QCOMPARE(w.shown[0].text, QStringLiteral("Libellé refusé"));
    QCOMPARE(w.shown[0].kind, int(mtError));
    QVERIFY(MF->FindTab(QStringLiteral("TCasseF")));
    QCOMPARE(form->X->State(), dsInsert);
    QCOMPARE(form->X->FieldByName(QStringLiteral("LIBELLE"))->AsString(), QStringLiteral("Casses"));
    QVERIFY(MF->isEnabled());

    // Closing everything from another window brings the refused one to the front and
    // closes nothing.
    MF->OpenWindow(QStringLiteral("TTaxesF"));
    QVERIFY_THROWS_EXCEPTION(Exception, MF->CloseAllWindows());
    QCOMPARE(CurrentSheet->Classe, QStringLiteral("TCasseF"));
    QVERIFY(MF->FindTab(QStringLiteral("TTaxesF")));

    // Once the rule is met the window closes and the row is there.
    form->X->BeforePost = nullptr;
    MF->FreeW();
    QVERIFY(!MF->FindTab(QStringLiteral("TCasseF")));
    QCOMPARE(w.writeOffKinds(QStringLiteral("Casses")), 1);
}

// A window's criteria live in a memory table that keeps nothing: a date range half typed
// there does not hold the window open with its own check.
void TestClosing::criteriaDoNotHoldTheWindow()
{
    Workstation w;
    QVERIFY(w.folder.isValid());
    FormRegistry::instance().registerForm(QStringLiteral("TCriteresF"), [](QWidget *p) -> QWidget * {
        auto *form = new QWidget(p);
        form->setWindowTitle(QStringLiteral("Critères"));
        auto *criteria = new TClientDataSet(form);
        criteria->FieldDefs() << TFieldDef{QStringLiteral("DU"), ftDate}
                              << TFieldDef{QStringLiteral("AU"), ftDate};
        criteria->CreateDataSet();
        criteria->Append();
        criteria->FieldByName(QStringLiteral("AU"))->setValue(QDate(2026, 1, 1));
        criteria->BeforePost = [](TDataSet *) { throw Exception(QStringLiteral("Période incomplète")); };
        return form;
    });
    MF->OpenWindow(QStringLiteral("TCriteresF"));
    MF->FreeW();
    QVERIFY(!MF->FindTab(QStringLiteral("TCriteresF")));
    QVERIFY(w.shown.isEmpty());
}

void TestClosing::quittingSavesTheTyping_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Non: leaves without a copy") << int(mrNo) << true;
    QTest::newRow("Annuler: stays") << int(mrCancel) << false;
}

void TestClosing::quittingSavesTheTyping()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    Workstation w;
    QVERIFY(w.folder.isValid());
    QVERIFY(w.typeNewWriteOffKind(QStringLiteral("Perimes")));
    QVERIFY(w.typeManager(QStringLiteral("Nadia Benali")));
    w.answers = {answer};
    QCOMPARE(MF->close(), closes);
    QCOMPARE(w.shown.size(), 1);
    QCOMPARE(w.shown[0].text, QStringLiteral("Désirez vous faire une copie locale de votre travail?"));
    QCOMPARE(w.writeOffKinds(QStringLiteral("Perimes")), 1);
    QCOMPARE(w.storedManager(), QStringLiteral("Nadia Benali"));
}

void TestClosing::aRefusedSaveKeepsTheProgramOpen()
{
    Workstation w;
    QVERIFY(w.folder.isValid());
    TCasseF *form = w.typeRefusedWriteOffKind(QStringLiteral("Perimes"));
    QVERIFY(form);
    MF->MenuPrincipal();
    w.answers = {int(mrNo)};

    QVERIFY(!MF->close());
    // The refusal, no question: the operator is back on the window with his typing.
    QCOMPARE(w.shown.size(), 1);
    QCOMPARE(w.shown[0].text, QStringLiteral("Libellé refusé"));
    QVERIFY(MF->isVisible());
    QCOMPARE(CurrentSheet->Classe, QStringLiteral("TCasseF"));
    QCOMPARE(form->X->State(), dsInsert);
    QVERIFY(DataSetsOpen);
    form->X->BeforePost = nullptr;
}

void TestClosing::homeHeaderFollowsTheOpenFolder()
{
    Workstation w;
    QVERIFY(w.folder.isValid());
    QVERIFY(MenuFrame);
    QVERIFY(MenuFrame->HeaderText().contains(QStringLiteral("Café du Port")));
    QVERIFY(MenuFrame->HeaderText().contains(QStringLiteral("3, quai des Pêcheurs")));

    // Signed out: no company on screen.
    w.dm->CloseDataSets();
    QVERIFY(!MenuFrame->HeaderText().contains(QStringLiteral("Café du Port")));

    // Another folder, another company.
    TestFolder other;
    QVERIFY(other.isValid());
    QVERIFY(other.exec(
        QStringLiteral("INSERT INTO ENTREPRISE (CODE, DBVERSION, DEBUT, FIN, TG, PREFIXE, TYPEGEST, MODULES, "
                       "RSENTREPRISE, ADRESSE) VALUES (0, 131, '2020-01-01', 2026, 0, '', 0, 0, "
                       "'Restaurant Le Phare', '12, rue du Môle')")));
    DbFolder = other.folder();
    w.signInDirectly(1);
    QVERIFY(MenuFrame->HeaderText().contains(QStringLiteral("Restaurant Le Phare")));
    QVERIFY(MenuFrame->HeaderText().contains(QStringLiteral("12, rue du Môle")));
    QVERIFY(!MenuFrame->HeaderText().contains(QStringLiteral("Café du Port")));
    w.dm->CloseDataSets();
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestClosing t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_closing.moc"
