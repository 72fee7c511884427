#include "tests/support/Operator.h"

#include "admin/DirectoryTree.h"
#include "admin/TNewEXO.h"
#include "components/qoButton.h"
#include "core/datamodule/Globals.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

// "Nouveau dossier" from the home screen, typed to its end: the company's name, its first day,
// its particulars, modules and currency, then "Terminer". The program goes on with the new
// folder: signed in as its administrator, the company card shown, the folder remembered for
// the next start, and its windows working on it (a product created by keys lands there, not in
// the folder left). The folder switch is the end of this program's run: its test comes alone.
class TestNewFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newFolderTypedToTheEnd();
};

namespace
{
QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}
} // namespace

void TestNewFolder::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestNewFolder::newFolderTypedToTheEnd()
{
    const QString left = Operator::FolderFile();
    const QString folder = QFileInfo(left).absolutePath() + QLatin1Char('/');
    QStringList pages; // what each "Suivant" reached, with the caption it then showed
    QString proposedDirectory;
    Operator::OnDialog([&](QWidget *d) {
        auto *wizard = qobject_cast<TNewEXO *>(d);
        if (!wizard)
            return false;
        QTimer::singleShot(0, wizard, [&, wizard] {
            // The folder beside the one open is proposed: kept.
            proposedDirectory = wizard->eDirectory->SelectedDirectory();
            if (!Operator::FocusOn(wizard->eDossier))
                return;
            Operator::Key(Qt::Key_A, Qt::ControlModifier);
            Operator::Type(QStringLiteral("Le Port: <2>"));
            Operator::Key(Qt::Key_Return); // the folder tree
            Operator::Key(Qt::Key_Return); // the first day
            Operator::Type(QStringLiteral("15/03/2023"));
            Operator::Key(Qt::Key_Return); // on to the particulars
            const auto next = [&] {
                Operator::Click(wizard->Suivant);
                pages << QStringLiteral("%1 %2").arg(wizard->PageIndex()).arg(wizard->Suivant->Caption());
            };
            pages << QString::number(wizard->PageIndex());
            if (!Operator::FocusOn(wizard->FieldEdit(QStringLiteral("ABRV_RAISON_SOCIALE"))))
                return;
            Operator::Type(QStringLiteral("Restauration"));
            Operator::FocusOn(wizard->FieldEdit(QStringLiteral("CAPITAL")));
            Operator::Type(QStringLiteral("100000,50"));
            next();
            Operator::FocusOn(wizard->FieldEdit(QStringLiteral("EMAIL")));
            Operator::Type(QStringLiteral("contact@port.example"));
            next();
            for (QCheckBox *box : wizard->ModuleBoxes)
                if (box->property("Tag").toInt() == 302 || box->property("Tag").toInt() == 310)
                    Operator::Click(box, QPoint(8, box->height() / 2)); // Production, lots: their box
            next();
            next();
            Operator::FocusOn(wizard->eCurrency);
            Operator::Type(QStringLiteral("da"));
            next();
            Operator::Click(wizard->Suivant); // "Terminer"
        });
        return true;
    });
    QVERIFY(Operator::Home(QStringLiteral("Nouveau dossier")));
    QVERIFY2(Operator::WaitForWindow(QStringLiteral("TEntrepriseF"), 30000),
             qPrintable(Operator::ActiveClass()));
    Operator::Settle(200);
    // The administrator had no year of his own in the new folder: its only one opens, unannounced.
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(proposedDirectory, folder);
    QCOMPARE(pages, (QStringList{QStringLiteral("1"), QStringLiteral("2 &Suivant >>"),
                                 QStringLiteral("3 &Suivant >>"), QStringLiteral("4 &Suivant >>"),
                                 QStringLiteral("5 &Suivant >>"), QStringLiteral("6 &Terminer")}));

    // The characters a path cannot hold were refused as they were typed.
    const QString made = folder + QStringLiteral("Le Port 2.QVB");
    QVERIFY2(QFileInfo(made).isFile(), qPrintable(QDir(folder).entryList().join(QLatin1Char(' '))));
    QCOMPARE(Operator::FolderFile(), made);
    QCOMPARE(DbName, QStringLiteral("Le Port 2"));
    QCOMPARE(UserCode, 1);
    QCOMPARE(Registry::readValue(FolderKeyPath(), QStringLiteral("Dossier")), QStringLiteral("Le Port 2"));
    const QList<QVariantList> company = Operator::Rows(QStringLiteral(
        "SELECT RSENTREPRISE, ABRV_RAISON_SOCIALE, CAPITAL, EMAIL, FIN, EXTRACT(DAY FROM DEBUT), "
        "EXTRACT(MONTH FROM DEBUT), MODULES, CURRENCY, DBVERSION FROM ENTREPRISE"));
    QCOMPARE(company.size(), 1);
    const QVariantList &c = company.first();
    QCOMPARE(c[0].toString(), QStringLiteral("Le Port 2"));
    QCOMPARE(c[1].toString(), QStringLiteral("Restauration"));
    QCOMPARE(c[2].toDouble(), 100000.5);
    QCOMPARE(c[3].toString(), QStringLiteral("contact@port.example"));
    QCOMPARE(c[4].toInt(), 2023);
    QCOMPARE(c[5].toInt(), 15);
    QCOMPARE(c[6].toInt(), 3);
    QCOMPARE(c[7].toInt(), (1 << 1) | (1 << 2) | (1 << 9)); // treasury on at first
    QCOMPARE(c[8].toString(), QStringLiteral("DA"));
    QVERIFY(c[9].toInt() > 0);

    // The program works on the new folder: a product created by keys is stored there.
    const int before = Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt();
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(Operator::FocusName(), QStringLiteral("CodeArt"));
    Operator::Type(QStringLiteral("SIROP"));
    QVERIFY(Operator::FocusOn(Operator::Shown<QWidget>(QStringLiteral("eDesignation"))));
    Operator::Type(QStringLiteral("Sirop de menthe"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS")).toInt(), before + 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT D FROM PRODUITS WHERE REF='SIROP'")).toString(),
             QStringLiteral("Sirop de menthe"));
}

OPERATOR_TEST_MAIN(TestNewFolder)
#include "tst_new_folder.moc"
