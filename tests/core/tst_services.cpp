/*
 * Exercises the data module's services on three kinds of ground: a database opened once through
 * SignInFixture, grids and datasets built in memory, and a modal dialog driven by a timer.
 * initTestCase connects and copies OptFields, and the company-name and client-field tests then
 * write rows through the fixture's folder and ask TDM about them. Methods ending in _data supply
 * rows, and the method of the same name without the ending runs once for each row. OptFields and
 * the interface font are globals, so the tests that change them put the saved values back.
 */
#include "SignInFixture.h"

#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoDataLink.h"
#include "components/qoGraphics.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/session/Rights.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "core/dialogs/TDlgF.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>

// The data module's small services: rich text as plain text, the company name, the
// required fields of a third party, the duplicate-line question, the grid utilities and
// the look of grids, and the unhooking of a closing window.
class TestServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void blobToPlainText_data();
    void blobToPlainText();
    void getRS();

    void checkClientFields_data();
    void checkClientFields();

    void askDuplicateLine_data();
    void askDuplicateLine();

    void trackingColumnsOfDataGrids();
    void proGridLook();
    void gridColumnRoutines();

    void unhookLeavesNothingPointingAtTheForm();

private:
    // Built in initTestCase and released in cleanupTestCase, so the tests share one connection and
    // see the rows written by earlier ones.
    std::unique_ptr<SignInFixture> m_db;
    TFlagArray m_savedFields{};
};

void TestServices::initTestCase()
{
    m_db = std::make_unique<SignInFixture>();
    QVERIFY2(m_db->folder.isValid(), qPrintable(m_db->folder.errorString()));
    QVERIFY(m_db->dm->ConnectToDB(false));
    // Copied after connecting, so it holds the flags in force once the database is open.
    m_savedFields = OptFields;
}

void TestServices::cleanupTestCase()
{
    OptFields = m_savedFields;
    m_db.reset();
}

// ---- Rich text --------------------------------------------------------------------------

void TestServices::blobToPlainText_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("plain");

    QTextDocument formatted;
    formatted.setHtml(QStringLiteral("<p><b>Café</b> du <i>Port</i></p>"));

    // The trailing spaces make this row differ from its trimmed form, so only the trimmed texts
    // are compared for it.
    QTest::newRow("plain text stays as it is")
        << QVariant(QStringLiteral("Café du Port  ")) << "Café du Port  ";
    // The < and & here are ordinary characters. Taking the text for HTML because of them would
    // lose or change part of it.
    QTest::newRow("plain text with a comparison")
        << QVariant(QStringLiteral("Prix < 10 & > 5")) << "Prix < 10 & > 5";
    QTest::newRow("stored rich text (body of the HTML)")
        << QVariant(
               QStringLiteral("<p style=\"margin:0px;\"><span style=\" font-weight:700;\">Café</span> du "
                              "Port</p>"))
        << "Café du Port";
    // toHtml writes a full document with a head and a style block, and none of that may show up in
    // the plain text.
    QTest::newRow("whole Qt document") << QVariant(formatted.toHtml()) << "Café du Port";
    QTest::newRow("entities") << QVariant(QStringLiteral("<p>L&amp;B &lt;SARL&gt;</p>")) << "L&B <SARL>";
    // The font and colour tables are groups that must give no text, and \'e9 is the byte E9 in
    // hexadecimal, which is é in the Western code page.
    QTest::newRow("RTF of older folders")
        << QVariant(QStringLiteral(
               "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
               "\\f0\\fs20 Caf\\'e9 du \\b Port\\b0}"))
        << "Café du Port";
    QTest::newRow("RTF under a {urtf header")
        << QVariant(QStringLiteral("{urtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Caf\\'e9}")) << "Café";
    QTest::newRow("empty") << QVariant(QString()) << QString();
    QTest::newRow("null") << QVariant() << QString();
}

void TestServices::blobToPlainText()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, plain);
    TClientDataSet ds;
    // A memo field in memory carries the value, so the conversion is tested without a database
    // row.
    ds.FieldDefs() = {{"TEXTE", ftMemo}};
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("TEXTE")->setValue(stored);
    ds.Post();

    // Filled beforehand so that the empty and null rows prove the parameter is written even when
    // there is no text.
    QString out = QStringLiteral("not written");
    const QString result = TDM::BlobToPlainText(ds.FieldByName("TEXTE"), out);
    QCOMPARE(result.trimmed(), plain.trimmed());
    QCOMPARE(out, result);
    // The exact comparison is kept for non-empty results without outer spaces that do not come
    // from RTF. "L&B <SARL>" is compared exactly, while the row ending in two spaces and the two
    // RTF rows are not.
    if (plain == plain.trimmed() && !plain.isEmpty() && !stored.toString().startsWith('{'))
        QCOMPARE(result, plain); // nothing added around a stored text
}

void TestServices::getRS()
{
    TDM *dm = m_db->dm.get();
    dm->Entreprise->Close();
    QCOMPARE(dm->GetRS(), QString()); // no company row open

    // Written while the dataset is closed, so that the Open below reads the new name. The markup
    // shows that GetRS returns plain text and not the stored value.
    QVERIFY(m_db->folder.exec(QStringLiteral("UPDATE ENTREPRISE SET RSENTREPRISE='<p><span style=\" "
                                             "font-weight:700;\">SARL</span> Le Port</p>'")));
    dm->Entreprise->Open();
    QCOMPARE(dm->GetRS(), QStringLiteral("SARL Le Port"));
    // The session the home screen's header reads it through.
    QCOMPARE(Service<ISession>::Get()->GetRS(), QStringLiteral("SARL Le Port"));
    dm->Entreprise->Close();
}

// ---- Required fields of a third party -----------------------------------------------------

void TestServices::checkClientFields_data()
{
    QTest::addColumn<QList<int>>("required"); // entries of OptFields
    QTest::addColumn<QString>("columns");     // extra columns of the inserted row, "" for none
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("message"); // empty: accepted

    // The nine columns and the values below go in pairs by position, so DECOUPAGE gets 3, REGION
    // 4, FAMILLE 5 and ACTIVITY 6. A change to one list needs the same change in the other.
    const QString allFilled =
        QStringLiteral("ADRESSE, NRC, AI, MF, NIS, DECOUPAGE, REGION, FAMILLE, ACTIVITY");
    const QString allValues = QStringLiteral("'1 rue X', 'RC1', 'AI1', 'MF1', 'NIS1', 3, 4, 5, 6");
    const QList<int> all = {2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The labels contain accents and arrive as raw bytes, hence the conversion from UTF-8.
    const auto missing = [](const char *label) {
        return QStringLiteral("Le champ \"%1\" doit avoir une valeur").arg(QString::fromUtf8(label));
    };
    const QString prospect =
        QStringLiteral("Convertissez d'abord le prospect en client pour pouvoir compléter l'opération.");

    QTest::newRow("nothing required, nothing filled") << QList<int>{} << "FRCLT"
                                                      << "1" << QString();
    QTest::newRow("all required, all filled")
        << all << "FRCLT, " + allFilled << "1, " + allValues << QString();
    // Nothing is missing here, so the FRCLT value of 5 is the one reason left to refuse the row.
    QTest::newRow("prospect with all filled")
        << all << "FRCLT, " + allFilled << "5, " + allValues << prospect;
    // Both reasons to refuse apply, and the missing field wins over the prospect message.
    QTest::newRow("prospect missing the address names the address") << QList<int>{2} << "FRCLT"
                                                                    << "5" << missing("Adresse");
    QTest::newRow("blank address") << QList<int>{2} << "FRCLT, ADRESSE"
                                   << "1, '   '" << missing("Adresse");
    // Entries 2, 3 and 10 are all missing and the message names 10, so the check does not stop at
    // the first gap.
    QTest::newRow("the last missing field is named") << QList<int>{2, 3, 10} << "FRCLT"
                                                     << "1" << missing("Activité");
    QTest::newRow("trade register") << QList<int>{3} << "FRCLT, ADRESSE"
                                    << "1, 'x'" << missing("Registre de commerce");
    QTest::newRow("tax article") << QList<int>{4} << "FRCLT"
                                 << "1" << missing("N° d'article d'imposition");
    QTest::newRow("tax number") << QList<int>{5} << "FRCLT"
                                << "1" << missing("Matricule fiscal /NIF");
    QTest::newRow("statistics number") << QList<int>{6} << "FRCLT"
                                       << "1" << missing("N° d'identification statistique (NIS)");
    // For the area, 0 and NULL both count as not filled, while 12 in the row further down is
    // accepted.
    QTest::newRow("area 0 is none") << QList<int>{7} << "FRCLT, DECOUPAGE"
                                    << "1, 0" << missing("Découpage ou localisation du tiers");
    QTest::newRow("area null is none") << QList<int>{7} << "FRCLT, DECOUPAGE"
                                       << "1, NULL" << missing("Découpage ou localisation du tiers");
    QTest::newRow("area set") << QList<int>{7} << "FRCLT, DECOUPAGE"
                              << "1, 12" << QString();
    // REGION is left out of the insert, so the row keeps what the table gives it by default, and
    // that must count as missing.
    QTest::newRow("region placeholder is none") << QList<int>{8} << "FRCLT"
                                                << "1" << missing("Région");
    QTest::newRow("region set") << QList<int>{8} << "FRCLT, REGION"
                                << "1, 7" << QString();
    QTest::newRow("family placeholder (its default) is none") << QList<int>{9} << "FRCLT"
                                                              << "1" << missing("Famille de tiers");
    // Unlike the area, a family of 0 is a real value. Only the default left by the row above
    // counts as missing.
    QTest::newRow("family set") << QList<int>{9} << "FRCLT, FAMILLE"
                                << "1, 0" << QString();
    QTest::newRow("activity") << QList<int>{10} << "FRCLT"
                              << "1" << missing("Activité");
    // The address is empty too, but entry 2 is not switched on, so nothing is raised.
    QTest::newRow("a field not required is not asked") << QList<int>{3} << "FRCLT, NRC"
                                                       << "1, 'RC'" << QString();
}

void TestServices::checkClientFields()
{
    QFETCH(QList<int>, required);
    QFETCH(QString, columns);
    QFETCH(QString, values);
    QFETCH(QString, message);

    // Static because this method runs once for each row and the inserted clients stay in the
    // table. The first code is 5001, and no two rows share one.
    static int nextCode = 5000;
    const int code = ++nextCode;
    // %2 is used twice, for the code and inside the name. The row "area set", thirteenth in a full
    // run, gives CODE 5013, PRINCIPAL 'T5013', FRCLT 1 and DECOUPAGE 12.
    QVERIFY(
        m_db->folder.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, %1) VALUES (%2, 'T%2', %3)")
                              .arg(columns)
                              .arg(code)
                              .arg(values)));
    // All flags are cleared first, so that only the entries listed by the row are required,
    // whatever the database had set.
    OptFields.fill(false);
    for (int i : required)
        OptFields[size_t(i)] = true;

    // Stays empty when the check raises nothing, which is how the accepted rows, with their empty
    // message, pass.
    QString raised;
    try {
        TDM::CheckClientFields(code);
    } catch (const Exception &e) {
        raised = e.Message;
    }
    // Put back before the comparison, because a failing QCOMPARE leaves the method at once.
    OptFields = m_savedFields;
    QCOMPARE(raised, message);
}

// ---- Duplicate line ---------------------------------------------------------------------

void TestServices::askDuplicateLine_data()
{
    QTest::addColumn<QList<int>>("keys"); // keys typed into the dialog; empty: closed
    QTest::addColumn<int>("result");

    QTest::newRow("Enter: add to the quantities") << QList<int>{Qt::Key_Return} << 1;
    QTest::newRow("Esc: cancel") << QList<int>{Qt::Key_Escape} << 2;
    // The rows rely on the focus order: it starts on the button that adds, one Tab leads to the
    // one that modifies and a second Tab to the one that cancels.
    QTest::newRow("Tab then space: modify") << QList<int>{Qt::Key_Tab, Qt::Key_Space} << 4;
    QTest::newRow("Tab, Tab, Enter: cancel") << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << 2;
    QTest::newRow("closed without a choice") << QList<int>{} << 2;
}

void TestServices::askDuplicateLine()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, result);

    QStringList captions;
    QStringList focus; // the button that has the focus before each key
    bool answered = false;
    // AskDuplicateLine does not return while its dialog is open, so the keys have to come from a
    // timer that fires inside the dialog's own event loop.
    QTimer driver;
    driver.setInterval(10);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dlg = qobject_cast<TDlgF *>(QApplication::activeModalWidget());
        // Under load the timer can fire before the dialog has given the focus to its
        // default button: keys sent then would land on the dialog itself.
        QWidget *focused = QApplication::focusWidget();
        if (!dlg || answered || !focused || !dlg->isAncestorOf(focused))
            return;
        // Set before any key is sent, so a later tick cannot answer the dialog a second time. It
        // also proves afterwards that the dialog did appear.
        answered = true;
        for (TqoButton *b : {dlg->Modifier, dlg->Ajouter, dlg->Annuler})
            captions << b->Caption();
        if (keys.isEmpty()) {
            dlg->close();
            return;
        }
        for (int key : keys) {
            // Looked up again for each key, since a Tab has just moved the focus. The dialog
            // itself is the target when nothing has it.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dlg;
            focus << target->objectName();
            // A Qt button clicks when the space bar is released, so the press and the release are
            // both sent.
            if (key == Qt::Key_Space) {
                QTest::keyPress(target, Qt::Key_Space);
                QTest::keyRelease(target, Qt::Key_Space);
            } else {
                QTest::keyClick(target, Qt::Key(key));
            }
            // Once a key has closed the dialog, the keys that remain must not be sent to it.
            if (!dlg->isVisible())
                return;
        }
        dlg->done(99); // the keys chose nothing: fail instead of waiting
    });
    driver.start();
    // Blocks until the timer's answer closes the dialog. The lambda writes to the locals above by
    // reference, and they outlive this call.
    const int r = TDM::AskDuplicateLine();
    QVERIFY(answered);
    QCOMPARE(captions, (QStringList{"Modifier", "Ajouter aux quantités", "Annuler"}));
    // The focus trail goes into the failure message because a wrong result mostly depends on which
    // button received the key.
    QVERIFY2(r == result, qPrintable(QStringLiteral("result %1, focus before each key: %2")
                                         .arg(r)
                                         .arg(focus.join(QStringLiteral(", ")))));
    QVERIFY(!QApplication::activeModalWidget());
}

// ---- Grids ------------------------------------------------------------------------------

namespace
{

// One row in memory behind a source. The source is declared after the dataset, so it is destroyed
// first and does not outlive what it points to.
struct GridData {
    TClientDataSet ds;
    TDataSource source;
    GridData()
    {
        // ESTABLISHEDBY and dt are the names the form look treats specially, while CODE and
        // LIBELLE are ordinary columns. dt is in lower case and is looked up as DT, so case must
        // not matter.
        ds.FieldDefs() = {{"CODE", ftInteger},
                          {"ESTABLISHEDBY", ftString, 30},
                          {"dt", ftDateTime},
                          {"LIBELLE", ftString, 30}};
        ds.CreateDataSet();
        ds.AppendRecord({1, QString("Karim"), QDateTime::currentDateTime(), QString("x")});
        source.setDataSet(&ds);
    }
};

} // namespace

void TestServices::trackingColumnsOfDataGrids()
{
    GridData data;
    QWidget form;
    // The grid sits one level down, so the look has to reach more than the direct children of the
    // form.
    auto *frame = new QWidget(&form);
    auto *view = new QTableView(frame);
    TDataSetTableModel model;
    model.setDataSource(&data.source);
    view->setModel(&model);
    const int by = model.columnOf("ESTABLISHEDBY"), dt = model.columnOf("DT"),
              label = model.columnOf("LIBELLE");
    // An ordinary column gets a width of its own, to show that the look resizes only the columns
    // it recognises.
    view->setColumnWidth(label, 77);

    TDM::ApplyFormLook(&form);

    QCOMPARE(GridColumnColor(view, by), LightenColor(QColor(0, 0, 255), 90));
    QCOMPARE(GridColumnColor(view, dt), LightenColor(QColor(0, 128, 0), 90));
    QVERIFY(!GridColumnColor(view, label).isValid());
    QCOMPARE(view->columnWidth(by), 120);
    QCOMPARE(view->columnWidth(dt), 130);
    QCOMPARE(view->columnWidth(label), 77);
    QCOMPARE(model.headerData(by, Qt::Horizontal).toString(), QStringLiteral("Utilisateur"));
    QCOMPARE(model.headerData(dt, Qt::Horizontal).toString(), QStringLiteral("Date et heure"));
    QVERIFY(GridColumnColor(view, by).lightness() > 220); // light, text stays readable

    // Applied again (every show), the look stays the same.
    TDM::ApplyFormLook(&form);
    // Lightening the colour already in place would make it paler at each call, so it has to be
    // worked out from the base colour again.
    QCOMPARE(GridColumnColor(view, by), LightenColor(QColor(0, 0, 255), 90));
    QCOMPARE(view->columnWidth(by), 120);
}

void TestServices::proGridLook()
{
    const QString savedName = UIFontName;
    const int savedSize = UIFontSize;
    UIFontName = QStringLiteral("DejaVu Sans");
    // Lies between the 9 and 12 points given to the columns below, so that one size is under the
    // setting and the other over it.
    UIFontSize = 11;

    GridData data;
    QWidget form;
    auto *grid = new TProGrid(&form);
    grid->setDataSource(&data.source);
    TFieldColumn *code = grid->AddColumn();
    code->setFieldName("CODE");
    code->setColor(QColor(Qt::black));
    QFont nine(QStringLiteral("Arial"), 9);
    code->setFont(nine);
    TFieldColumn *label = grid->AddColumn();
    label->setFieldName("LIBELLE");
    label->setColor(QColor(Qt::yellow));
    QFont twelve(QStringLiteral("Arial"), 12);
    label->setFont(twelve);
    label->Title()->setFont(nine);

    TDM::ApplyFormLook(&form);

    QCOMPARE(code->Color(), QColor(Qt::white)); // black was never a chosen colour
    QCOMPARE(label->Color(), QColor(Qt::yellow));
    QCOMPARE(code->Font().family(), UIFontName);
    // The setting acts as a minimum size: 9 points is raised to 11, and 12 stays 12 in the other
    // column. The family is replaced in both.
    QCOMPARE(code->Font().pointSize(), 11);
    QCOMPARE(label->Font().family(), UIFontName);
    QCOMPARE(label->Font().pointSize(), 12);
    QCOMPARE(label->Title()->Font().pointSize(), 11);
    QCOMPARE(grid->TitleFont().family(), UIFontName);

    UIFontName = savedName;
    UIFontSize = savedSize;
}

void TestServices::gridColumnRoutines()
{
    GridData data;

    // The library's grid: a column names a field, bound once the dataset shows it.
    TProGrid grid;
    grid.setDataSource(&data.source);
    // Gives columns 0 to 3. ABSENT names no field of the dataset, and the last column shows the
    // same field as column 1 under another case.
    for (const char *name : {"CODE", "LIBELLE", "ABSENT", "libelle"})
        grid.AddColumn()->setFieldName(QString::fromLatin1(name));
    QVERIFY(TDM::IsBoundColumnOf(grid.Columns()[1], "Libelle"));
    // IsColumnOf looks only at the name, so it accepts a column without a field. IsBoundColumnOf
    // on the next line also wants the field to exist.
    QVERIFY(TDM::IsColumnOf(grid.Columns()[2], "absent"));
    QVERIFY(!TDM::IsBoundColumnOf(grid.Columns()[2], "ABSENT")); // no such field
    QVERIFY(!TDM::IsColumnOf(grid.Columns()[0], "LIBELLE"));
    QVERIFY(!TDM::IsBoundColumnOf(nullptr, "LIBELLE"));

    // The title goes to every column on the field, here 1 and 3, whereas the deletion below takes
    // just the first match.
    TDM::SetGridColumnTitle(&grid, "LIBELLE", "Désignation");
    QCOMPARE(grid.Columns()[1]->Title()->Caption(), QStringLiteral("Désignation"));
    QCOMPARE(grid.Columns()[3]->Title()->Caption(), QStringLiteral("Désignation"));
    QVERIFY(grid.Columns()[0]->Title()->Caption() != QStringLiteral("Désignation"));

    // Column 3 is selected and column 1 is then removed, so the selected column moves up to index
    // 2 and the index has to follow it.
    grid.setSelectedIndex(3);
    TDM::DeleteGridColumn(&grid, "libelle"); // the first one only
    QCOMPARE(grid.Columns().Count(), 3);
    QCOMPARE(grid.Columns()[1]->FieldName(), QStringLiteral("ABSENT"));
    QCOMPARE(grid.Columns()[2]->FieldName(), QStringLiteral("libelle"));
    QCOMPARE(grid.SelectedIndex(), 2); // the selection stays on its column
    TDM::DeleteGridColumn(&grid, "NONE");
    QCOMPARE(grid.Columns().Count(), 3);

    // The data-aware grid: its columns are the fields its model shows.
    QTableView view;
    view.setFixedWidth(400);
    TDataSetTableModel model;
    model.setDataSource(&data.source);
    view.setModel(&model);
    // The number is still good after the deletion below, because a table view's column is hidden
    // and not taken out of the model.
    const int label = model.columnOf("LIBELLE");
    QVERIFY(TDM::IsBoundColumnOf(&view, label, "libelle"));
    QVERIFY(TDM::IsColumnOf(&view, label, "LIBELLE"));
    QVERIFY(!TDM::IsBoundColumnOf(&view, model.columnOf("CODE"), "LIBELLE"));
    // A column number past the end must give false and not reach into the model.
    QVERIFY(!TDM::IsBoundColumnOf(&view, 99, "LIBELLE"));

    TDM::SetGridColumnTitle(&view, "libelle", "Désignation");
    QCOMPARE(model.headerData(label, Qt::Horizontal).toString(), QStringLiteral("Désignation"));

    TDM::DeleteGridColumn(&view, "LIBELLE");
    QVERIFY(view.isColumnHidden(label));
    QCOMPARE(view.width(), 400); // the grid keeps its width
    QVERIFY(!view.isColumnHidden(model.columnOf("CODE")));
}

// ---- Unhooking a closing window ------------------------------------------------------------

void TestServices::unhookLeavesNothingPointingAtTheForm()
{
    TDM &dm = *m_db->dm;
    // This dataset belongs to the data module and outlives the form, so a link left on it would
    // call into a deleted window.
    TClientDataSet *shared = dm.Exercices;
    if (!shared->Active())
        shared->CreateDataSet();

    // A form as the business windows build it: a frame holding its datasets, a source on a
    // shared dataset, a navigator, a page control and grids, each wired to the form.
    QStringList calls; // the form's handlers that ran
    // On the heap because the test deletes it halfway and then goes on using the shared dataset.
    auto *form = new QWidget;
    auto *frame = new QWidget(form);
    // The dataset below hangs under this plain object, so a walk through widgets alone would not
    // find it.
    auto *dataFrame = new QObject(frame); // a data frame that is not a widget

    auto *lines = new TClientDataSet(dataFrame);
    lines->FieldDefs() = {{"CODE", ftInteger}, {"QTE", ftFloat}, {"TOTAL", ftFloat}};
    lines->CreateDataSet();
    lines->AppendRecord({1, 2.0, 0.0});
    // Gives the dataset posting hooks from the data module, next to the form's own handlers set
    // below. Unhooking has to clear both kinds.
    dm.AttachPostingHandlers(lines, TDM::ppPlainTables);
    lines->OnCalcFields = [&calls](TDataSet *) { calls << "calc"; };
    lines->FieldByName("QTE")->OnChange = [&calls](TField *) { calls << "field"; };
    lines->AfterScroll = [&calls](TDataSet *) { calls << "scroll"; };

    auto *sharedSource = new TDataSource(form);
    sharedSource->setDataSet(shared);
    sharedSource->OnDataChange = [&calls](TDataSource *, TField *) { calls << "source"; };
    sharedSource->OnStateChange = [&calls](TDataSource *) { calls << "state"; };
    auto *nav = new TqoDataLink(form);
    nav->setDataSource(sharedSource);
    nav->OnScroll = [&calls](QObject *) { calls << "navigator"; };

    auto *pages = new QTabWidget(frame);
    pages->addTab(new QWidget, "Un");
    pages->addTab(new QWidget, "Deux");
    // The form is the context of this connection, which would vanish with it, but the test needs
    // it gone while the form still lives.
    QObject::connect(pages, &QTabWidget::currentChanged, form, [&calls] { calls << "pages"; });

    auto *proGrid = new TProGrid(frame);
    proGrid->OnDraw = [&calls](QObject *, const QRect &, int, TFieldColumn *, TPaintState, QPainter &) {
        calls << "draw";
    };
    auto *view = new QTableView(frame);
    QObject::connect(view, &QTableView::clicked, form, [&calls] { calls << "grid"; });

    // Wired: a post on the data module's side reaches the form.
    const auto postShared = [shared](int year) {
        if (shared->IsEmpty())
            shared->Append();
        else
            shared->Edit();
        shared->FieldByName("EXERCICE")->setAsInteger(year);
        shared->Post();
    };
    calls.clear();
    postShared(2023);
    // Shows that the handlers do run while wired. Without this, the silence checked further down
    // would prove nothing.
    QVERIFY(calls.contains("source") && calls.contains("state") && calls.contains("navigator"));

    // What the window manager does before it frees a tab's form.
    TDM::UnhookFieldLinks(form);
    TDM::UnhookComponents(form);

    QVERIFY(!lines->Active());
    QVERIFY(!lines->AfterPost && !lines->AfterDelete && !lines->OnReconcileError && !lines->OnPostError);
    QVERIFY(!lines->OnCalcFields && !lines->AfterScroll);
    // The dataset is closed by now but its field objects still exist, so their handlers have to be
    // cleared one by one.
    QVERIFY(!lines->FieldByName("QTE")->OnChange);
    QVERIFY(!nav->OnScroll);
    QVERIFY(!sharedSource->OnDataChange && !sharedSource->OnStateChange);
    QVERIFY(!proGrid->OnDraw);

    calls.clear();
    // The form is still alive at this point, so the empty list comes from the unhooking and not
    // from the form's destruction.
    postShared(2024);
    pages->setCurrentIndex(1);
    // The signal is sent directly, as the view has no model and so no cell to click.
    emit view->clicked(QModelIndex());
    QCOMPARE(calls, QStringList());

    // Takes the frame, the form's own dataset, the source, the navigator and the grids with it,
    // since they are all its descendants.
    delete form;
    postShared(2025); // the shared dataset goes on without the form
    // Moving through the rows notifies whatever is still linked to the dataset, so a link left
    // behind by the form would be used here.
    shared->First();
    shared->Last();
    QCOMPARE(calls, QStringList());
    // The dataset is no longer empty after the first post, so 2024 and then 2025 are written over
    // the current row and no new one is added.
    QCOMPARE(shared->FieldByName("EXERCICE")->AsInteger(), 2025);
}

QTEST_MAIN(TestServices)
#include "tst_services.moc"
