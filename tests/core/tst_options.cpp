// The company options form and the company identity form, on a signed-in folder.

#include "SignInFixture.h"
#include "core/session/OptionNames.h"

#include "components/GMButtons.h"
#include "components/GraphBtn.h"
#include "components/qoButton.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Entreprise.h"
#include "core/dialogs/Options.h"
#include "core/contracts/FormRegistry.h"
#include "core/dialogs/OptionsForms.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

namespace
{

// ORs the listed positions into an unsigned word, because shifting a signed 1 into position 31 is
// not portable. The cast then gives the signed value that toInt() reads back from the column:
// bits({2, 19, 31}) is 2148007940 unsigned, so -2146959356 as an int. Positions must lie between 0
// and 31; a position given twice changes nothing.
int bits(std::initializer_list<int> list)
{
    quint32 w = 0;
    for (int b : list)
        w |= 1u << b;
    return int(w);
}

struct OptionsFixture : SignInFixture {
    // Owned here and not by the base, so the form is destroyed before the signed-in folder it
    // works on.
    std::unique_ptr<TOptionsF> form;

    // Options set elsewhere: TYPEGEST 19 and 31 (no box), MODULES 5 and 12 (document
    // prefixes, parent companies), PARAMS.LOT 3 (colour): none has a check box.
    OptionsFixture()
    {
        // A constructor cannot fail a test, so an invalid folder is left as it is and the tests
        // check isValid() themselves before calling open().
        if (!folder.isValid())
            return;
        // The words must be in the folder before open() signs in and builds the form, since the
        // tests expect the boxes to start from them. The two formats at 6 mean no letter and six
        // digits, in the letters * 100 + digits form that 206 shows further down.
        folder.exec(
            QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=%1, MODULES=%2, FIELDS=%3, DEFAULTVALUES=%4, "
                           "TIMBRE=1, FORMAT_PRODUIT=0, FORMAT_TIERS=6, FORMAT_CHARGE=6")
                .arg(bits({2, 19, 31}))
                .arg(bits({1, 5, 12}))
                .arg(bits({0}))
                .arg(bits({1})));
        folder.exec(QStringLiteral("UPDATE PARAMS SET LOT=%1 WHERE ID=1").arg(bits({0, 3})));
    }

    // Signs in first, then builds and shows the form, which relies on the session's data module.
    // Waiting for exposure means the form has been through its showing before a test reads a box
    // or clicks one.
    void open()
    {
        signInDirectly(1);
        form = std::make_unique<TOptionsF>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
};

void setEditor(TIntEditor *e, int v)
{
    e->setValue(v);
}

} // namespace

// Tests the options form at three levels: its static format and decimal rules, called without a
// form; a full save, refusal or cancel on a temporary folder, checked by reading the tables back
// with SQL; and the size and registration of the forms. The save tests also check the global
// option arrays, which have to agree with the stored words after a save and stay as they were
// after a refusal.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void formatChecks_data();
    void formatChecks();
    void decimals();
    void savingKeepsBitsWithoutBox();
    void refusedFormatSavesNothing();
    void cancelDropsPendingChanges();
    void companyFormSidePanels();
    void everyFormFitsA1366By768Screen();
    void formsAreRegistered();
    void screenshots();
};

void TestOptions::formatChecks_data()
{
    // Six numbers in the argument order of CheckFormats: {2, 6, 3, 5, 1, 4} is a product code of 2
    // letters and 6 digits, a third-party code of 3 and 5, a charge code of 1 and 4. An empty
    // refusal means the formats are accepted.
    QTest::addColumn<QList<int>>("formats"); // product, third parties, charges: letters, digits
    QTest::addColumn<QString>("refusal");
    QTest::newRow("accepted") << QList<int>{2, 6, 3, 5, 1, 4} << QString();
    QTest::newRow("product letters only")
        << QList<int>{2, 0, 0, 6, 0, 6}
        << QStringLiteral("Vous devez spécifier le nombre de chiffres dans le "
                          "format du code produit.");
    // Product and charge both have letters without digits here, so the expected text fixes which
    // check comes first. Swapping the checks would show the product message and fail this row.
    QTest::newRow("charge checked first")
        << QList<int>{2, 0, 0, 6, 3, 0}
        << QStringLiteral("Vous devez spécifier le nombre de chiffres dans le "
                          "format du code charge.");
    // The product format is 0 and 0 here and draws no complaint: digits are demanded only once
    // there are letters. The fixture's FORMAT_PRODUIT=0 relies on the same rule.
    QTest::newRow("third parties letters only")
        << QList<int>{0, 0, 4, 0, 0, 6}
        << QStringLiteral("Vous devez spécifier le nombre de chiffres dans le "
                          "format du code tiers.");
    // 12 + 9 = 21, one position past the limit of 20. The limit is on letters and digits together,
    // as neither number exceeds it alone.
    QTest::newRow("product 21 positions")
        << QList<int>{12, 9, 0, 6, 0, 6}
        << QStringLiteral("Le code produit ne peut s'étaler que sur 20 positions.");
    QTest::newRow("charge 21 positions")
        << QList<int>{0, 6, 0, 6, 11, 10}
        << QStringLiteral("Le code charge ne peut s'étaler que sur 20 positions.");
    // 60 + 40 = 100 is the last accepted length and 60 + 41 = 101 the first refused, so this pair
    // of rows pins the limit to "at most 100".
    QTest::newRow("third parties 100 positions") << QList<int>{0, 6, 60, 40, 0, 6} << QString();
    QTest::newRow("third parties 101 positions")
        << QList<int>{0, 6, 60, 41, 0, 6}
        << QStringLiteral("Le code tiers ne peut s'étaler que sur 100 "
                          "positions.");
}

void TestOptions::formatChecks()
{
    QFETCH(QList<int>, formats);
    QFETCH(QString, refusal);
    QCOMPARE(TOptionsF::CheckFormats(formats[0], formats[1], formats[2], formats[3], formats[4], formats[5]),
             refusal);
}

// The stored factor is a power of ten with a floor of two decimals: 0 and 1 both give 100, 3 gives
// 1000. Reading back is therefore exact from two decimals up, while 1 comes back as 2.
void TestOptions::decimals()
{
    QCOMPARE(TOptionsF::DecimalsFactor(1), 100);
    QCOMPARE(TOptionsF::DecimalsFactor(0), 100);
    QCOMPARE(TOptionsF::DecimalsFactor(3), 1000);
    QCOMPARE(TOptionsF::DecimalsOf(1000), 3);
    QCOMPARE(TOptionsF::DecimalsOf(100), 2);
}

// Saves through the form and checks that positions without a check box survive. A save that
// rebuilt a word from its boxes alone would lose TYPEGEST 19 and 31, MODULES 5 and 12, and LOT 3.
void TestOptions::savingKeepsBitsWithoutBox()
{
    OptionsFixture f;
    QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
    f.open();
    TOptionsF &form = *f.form;

    // The boxes show the words.
    QVERIFY(form.OptionBox(3)->Checked());    // TYPEGEST 2
    // Box numbers are the bit position plus a base for the word: 1 for TYPEGEST, 201 for LOT, 301
    // for MODULES. MODULES 1 is thus box 302 and TYPEGEST 11 is box 12.
    QVERIFY(form.OptionBox(302)->Checked());  // MODULES 1
    QVERIFY(!form.OptionBox(304)->Checked()); // MODULES 3
    QVERIFY(form.OptionBox(201)->Checked());  // LOT 0
    QVERIFY(!form.OptionBox(20));             // TYPEGEST 19 has no box
    QVERIFY(!form.OptionBox(306));            // nor MODULES 5

    // The operator changes a few boxes and the decimals, as on the form.
    form.OptionBox(3)->Click();   // TYPEGEST 2 off
    form.OptionBox(12)->Click();  // TYPEGEST 11 on: the duplicate-line question is asked
    form.OptionBox(302)->Click(); // MODULES 1 off
    form.OptionBox(304)->Click(); // MODULES 3 on
    form.OptionBox(202)->Click(); // LOT 1 on
    // One decimal is below the floor of two, so 100 is expected in DEC_QTE and not 10; three
    // decimals give 1000 in DEC_PRIX.
    setEditor(form.DecQTE, 1);
    setEditor(form.DecPRIX, 3);
    form.CdeBarres->setText(QStringLiteral("613"));
    form.BtnOKClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));

    // {2, 19, 31} loses 2, gains 11 and keeps the two positions without a box.
    QCOMPARE(f.folder.value(QStringLiteral("SELECT TYPEGEST FROM ENTREPRISE")).toInt(), bits({11, 19, 31}));
    QCOMPARE(f.folder.value(QStringLiteral("SELECT MODULES FROM ENTREPRISE")).toInt(), bits({3, 5, 12}));
    // FIELDS and DEFAULTVALUES were not touched on the form, so they must come back exactly as the
    // fixture wrote them.
    QCOMPARE(f.folder.value(QStringLiteral("SELECT FIELDS FROM ENTREPRISE")).toInt(), bits({0}));
    QCOMPARE(f.folder.value(QStringLiteral("SELECT DEFAULTVALUES FROM ENTREPRISE")).toInt(), bits({1}));
    QCOMPARE(f.folder.value(QStringLiteral("SELECT LOT FROM PARAMS WHERE ID=1")).toInt(), bits({0, 1, 3}));
    QCOMPARE(f.folder.value(QStringLiteral("SELECT DEC_QTE FROM ENTREPRISE")).toInt(), 100);
    QCOMPARE(f.folder.value(QStringLiteral("SELECT DEC_PRIX FROM ENTREPRISE")).toInt(), 1000);
    QCOMPARE(f.folder.value(QStringLiteral("SELECT PREFIXE FROM ENTREPRISE")).toString(),
             QStringLiteral("613"));
    // The arrays follow the words.
    QVERIFY(OptModules[Module::DocumentPrefixes] && OptModules[Module::ParentCompanies] &&
            OptTypeGest[Gest::InvoiceDateNotFromNote] && OptTypeGest[31] && OptLot[LotField::Colour]);
    // SkipDuplicateLineDialog has the opposite sense of box 12: with the box on, the question is
    // asked and the flag must be false.
    QVERIFY(!OptTypeGest[Gest::VatEditable] && OptTypeGest[Gest::DuplicateLineDialog] &&
            !SkipDuplicateLineDialog);

    // Shown again: 3 decimals read back as 3.
    TOptionsF again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(int(again.DecPRIX->Value()), 3);
    QCOMPARE(int(again.DecQTE->Value()), 2);
    QVERIFY(again.OptionBox(12)->Checked());
    again.reject();
}

void TestOptions::refusedFormatSavesNothing()
{
    OptionsFixture f;
    QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
    f.open();
    TOptionsF &form = *f.form;

    // Pending changes of every kind: an accounting account, a bound company column, a box.
    TqoDataSet *cce = f.dm->CCE;
    QVERIFY(cce->Locate(QStringLiteral("CX"), 1));
    cce->Edit();
    cce->FieldByName(QStringLiteral("COMPTE"))->setAsString(QStringLiteral("411000"));
    f.dm->Entreprise->Edit();
    f.dm->Entreprise->FieldByName(QStringLiteral("TIMBRE"))->setAsFloat(2.5);
    form.OptionBox(3)->Click();
    // 12 letters and 9 digits make 21 positions, one more than a product code may have.
    setEditor(form.PLetter, 12);
    setEditor(form.PInt, 9);

    // Taken after the click on the box and before OK: the global array must have the same value
    // after the refusal, whatever the box shows.
    const int typeGest = BitsToInt(OptTypeGest);
    // OK is pressed twice: once to prove that the refusal is raised, once to read its text. The
    // second press also finds the same format still on the form, so it is refused in the same way.
    QVERIFY_THROWS_EXCEPTION(Exception, form.BtnOKClick());
    try {
        form.BtnOKClick();
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Le code produit ne peut s'étaler que sur 20 positions."));
    }
    QVERIFY(form.isVisible());
    QVERIFY(f.folder.value(QStringLiteral("SELECT COMPTE FROM CCE WHERE CX=1")).isNull());
    QCOMPARE(f.folder.value(QStringLiteral("SELECT TIMBRE FROM ENTREPRISE")).toDouble(), 1.0);
    QCOMPARE(f.folder.value(QStringLiteral("SELECT TYPEGEST FROM ENTREPRISE")).toInt(), bits({2, 19, 31}));
    QCOMPARE(f.folder.value(QStringLiteral("SELECT FORMAT_PRODUIT FROM ENTREPRISE")).toInt(), 0);
    QCOMPARE(BitsToInt(OptTypeGest), typeGest);

    // Corrected, the same changes are all saved.
    setEditor(form.PLetter, 2);
    // Nothing is typed again except the format, so this save also proves that the refusal left the
    // other pending changes in place. 2 letters and 6 digits are stored as 2 * 100 + 6 = 206.
    setEditor(form.PInt, 6);
    form.BtnOKClick();
    QCOMPARE(f.folder.value(QStringLiteral("SELECT COMPTE FROM CCE WHERE CX=1")).toString(),
             QStringLiteral("411000"));
    QCOMPARE(f.folder.value(QStringLiteral("SELECT TIMBRE FROM ENTREPRISE")).toDouble(), 2.5);
    QCOMPARE(f.folder.value(QStringLiteral("SELECT FORMAT_PRODUIT FROM ENTREPRISE")).toInt(), 206);
    QCOMPARE(f.folder.value(QStringLiteral("SELECT TYPEGEST FROM ENTREPRISE")).toInt(), bits({19, 31}));
}

// The datasets belong to the data module and outlive the form, so closing it is not enough:
// cancelling has to take each edited dataset back to browsing. Otherwise the 9 typed in TAP could
// still be posted later by another form.
void TestOptions::cancelDropsPendingChanges()
{
    OptionsFixture f;
    QVERIFY2(f.folder.isValid(), qPrintable(f.folder.errorString()));
    f.open();
    TOptionsF &form = *f.form;
    TqoDataSet *cce = f.dm->CCE;
    QVERIFY(cce->Locate(QStringLiteral("CX"), 2));
    cce->Edit();
    cce->FieldByName(QStringLiteral("COMPTE"))->setAsString(QStringLiteral("445"));
    f.dm->Alertes->Edit();
    f.dm->Alertes->FieldByName(QStringLiteral("STOCKSMORTS"))->setAsInteger(12);
    f.dm->Entreprise->Edit();
    f.dm->Entreprise->FieldByName(QStringLiteral("TAP"))->setAsFloat(9);
    form.GMButton2->Click();
    QCOMPARE(form.result(), int(mrCancel));
    QCOMPARE(f.dm->Entreprise->State(), dsBrowse);
    QCOMPARE(f.dm->Entreprise->FieldByName(QStringLiteral("TAP"))->AsFloat(), 2.0);
    QCOMPARE(cce->State(), dsBrowse);
    QVERIFY(f.folder.value(QStringLiteral("SELECT COMPTE FROM CCE WHERE CX=2")).isNull());
    // 90 is what the folder held before the 12 was typed.
    QCOMPARE(f.folder.value(QStringLiteral("SELECT STOCKSMORTS FROM ALERTES")).toInt(), 90);
}

void TestOptions::companyFormSidePanels()
{
    // Half of what the 700-pixel content leaves: (1366 - 700) / 2 = 333. At 600 the result would
    // be -50, so it is held at 0.
    QCOMPARE(TEntrepriseF::SidePanelWidth(1366), 333);
    QCOMPARE(TEntrepriseF::SidePanelWidth(600), 0);

    // On a wide screen the panels may take their share, never force it: the form fits a
    // tab narrower than the screen, the 700-pixel content centred between equal panels.
    SignInFixture f;
    QVERIFY(f.folder.isValid());
    f.signInDirectly(1);
    TEntrepriseF form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Sized for a 1600-pixel screen, each panel may take (1600 - 700) / 2 = 450. The minimum width
    // must still stay close to the content's 700, which fails if 450 is set as a fixed or minimum
    // width.
    form.SizeSidePanels(1600);
    QVERIFY2(form.minimumSizeHint().width() <= 720,
             qPrintable(QString::number(form.minimumSizeHint().width())));
    form.resize(1600, 700);
    QApplication::processEvents();
    QCOMPARE(form.PanelLeft->width(), 450);
    QCOMPARE(form.PanelRight->width(), 450);
    // Narrower than the screen the panels were sized for: (1340 - 700) / 2 = 320 on each side, and
    // 320 + 700 + 320 fills the 1340 exactly.
    form.resize(1340, 700);
    QApplication::processEvents();
    QCOMPARE(form.PanelLeft->width(), form.PanelRight->width());
    QCOMPARE(form.Content->width(), 700);
    QCOMPARE(form.Content->x() + form.Content->width() + form.PanelRight->width(), 1340);
}

void TestOptions::everyFormFitsA1366By768Screen()
{
    SignInFixture f;
    QVERIFY(f.folder.isValid());
    f.signInDirectly(1);
    // The registry creates forms by class name, so they have to be registered before create() is
    // called. Each test registers for itself and can be run alone.
    registerOptionsForms();
    // The tab's share of the screen under the ribbon, its bar and the tab row.
    const QSize tab(1366, 768 - 210);
    for (const char *c : {"TEntrepriseF"}) {
        // Created without a parent, so the unique_ptr is what deletes the form.
        std::unique_ptr<QWidget> form(FormRegistry::instance().create(QString::fromLatin1(c), nullptr));
        QVERIFY(form);
        form->show();
        QApplication::processEvents();
        // The layout's hint and an explicitly set minimum can differ; the larger one in each
        // direction is what the window really demands.
        const QSize min = form->minimumSizeHint().expandedTo(form->minimumSize());
        QVERIFY2(min.width() <= tab.width() && min.height() <= tab.height(),
                 qPrintable(QStringLiteral("%1: %2 x %3").arg(c).arg(min.width()).arg(min.height())));
    }
    // The options form is a window of its own, so it is measured against the whole 1366 by 768 and
    // not the 558-pixel tab height. Its actual height is checked too, since a window can open
    // taller than its minimum.
    TOptionsF options;
    options.show();
    QApplication::processEvents();
    const QSize min = options.minimumSizeHint().expandedTo(options.minimumSize());
    QVERIFY2(min.width() <= 1366 && min.height() <= 768 && options.height() <= 768,
             qPrintable(QStringLiteral("%1 x %2").arg(min.width()).arg(min.height())));
    options.reject();
}

void TestOptions::formsAreRegistered()
{
    registerOptionsForms();
    for (const char *c : {"TOptionsF", "TEntrepriseF", "TFEditors"})
        QVERIFY2(FormRegistry::instance().isRegistered(QString::fromLatin1(c)), c);
}

// Pictures of the forms for a person to look at (run under Xvfb with VORNA_SCREENS set to a
// folder).
void TestOptions::screenshots()
{
    const QString out = qEnvironmentVariable("VORNA_SCREENS");
    if (out.isEmpty())
        QSKIP("VORNA_SCREENS is not set");
    // The wait lets pending painting and late layout settle before the picture is taken.
    const auto shoot = [&](QWidget *w, const QString &name) {
        QApplication::processEvents();
        QTest::qWait(300);
        QVERIFY(w->grab().save(out + "/" + name));
    };
    OptionsFixture f;
    QVERIFY(f.folder.isValid());
    // Rows and company details go in before open(), so that the pages built from them have
    // something to show.
    QVERIFY(f.folder.exec(
        QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE, TVA) VALUES (2, 'Revendeurs', 2, 1)")));
    QVERIFY(f.folder.exec(
        QStringLiteral("INSERT INTO PALIERS (NL, POINTS, COMMISSION, DIVISEUR) VALUES (5, 100, 2.5, 1)")));
    QVERIFY(
        f.folder.exec(QStringLiteral("UPDATE ENTREPRISE SET RSENTREPRISE='Café du Port', TEL='021 45 67 89', "
                                     "RC='16/00-1234567', CURRENCY='DA', PF='FP', PFP='FS'")));
    f.open();
    // Same order as the pages of OptionsPage: the index selects both the page and the file name,
    // as in options-00-preferences.png. A page added or moved there needs the same change here and
    // in the loop's count.
    const char *const pages[] = {"preferences", "fiscalite",   "verrous", "formats",
                                 "commissions", "impressions", "champs",  "alertes",
                                 "lots",        "modules",     "comptes", "valeurs"};
    for (int i = 0; i < 12; ++i) {
        f.form->OptionsPage->setCurrentIndex(i);
        shoot(f.form.get(),
              QStringLiteral("options-%1-%2.png").arg(i, 2, 10, QLatin1Char('0')).arg(pages[i]));
    }
    f.form->reject();
    TEntrepriseF company;
    company.resize(1000, 640);
    company.show();
    shoot(&company, QStringLiteral("options-entreprise.png"));
}

// The test class is declared in this .cpp, so its generated meta-object code has to be included at
// the end of it.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
