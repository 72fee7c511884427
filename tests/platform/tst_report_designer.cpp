// The report designer driven as an operator would: add a text, type its expression, move it,
// see the live preview, save and read the template back.

#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Drives a live ReportDesigner over a Report bound to in-memory rows, mixing simulated keys and
// mouse events with direct calls on the designer. The first test follows one template from an
// empty page through editing, dragging and preview to a saved file, which a second Report then
// loads and prints. The second covers band order, resizing and deletion and touches no file. Both
// share the rows filled in initTestCase, which Qt Test runs before them. Later steps depend on the
// selection left by earlier ones, so statements cannot be reordered freely.
class TestReportDesigner : public QObject
{
    Q_OBJECT

private:
    // Held by the test object because the reports are given its address: it has to outlive the
    // local Report of both tests.
    ReportRowsSource m_clients{{QStringLiteral("NOM"), QStringLiteral("VILLE"), QStringLiteral("SOLDE")}};

private slots:
    void initTestCase()
    {
        // 1250.5 needs a thousands separator and a padded decimal once formatted, and the next
        // row's -80 covers the sign; the preview checks below rely on both.
        m_clients.addRow({QStringLiteral("Café du Port"), QStringLiteral("Alger"), 1250.5});
        m_clients.addRow({QStringLiteral("Restaurant Atlas"), QStringLiteral("Oran"), -80.0});
    }

    void addTextSaveAndReload()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Clients.fr3"));
        Report report;
        report.setDataSource(QStringLiteral("Clients"), &m_clients);
        // The path is set before the designer exists, so actionSave can write straight to it and
        // the reload at the end reads the same path.
        report.setFileName(file);

        ReportDesigner designer(&report);
        designer.resize(1280, 860);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));

        // A blank template: adding a text brings a data band for the bound dataset.
        designer.findChild<QAction *>(QStringLiteral("actionAddText"))->trigger();
        QVERIFY(designer.selectedObject());
        QCOMPARE(designer.selectedBand()->type, ReportBandType::MasterData);
        QCOMPARE(designer.selectedBand()->dataset, QStringLiteral("Clients"));

        // The operator replaces the text by an expression and sets its look.
        auto *text = designer.findChild<QPlainTextEdit *>(QStringLiteral("editText"));
        text->setFocus();
        // Selecting everything makes the first key replace the text the new object came with
        // instead of adding to it.
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("[Clients.\"NOM\"] ([Clients.\"VILLE\"])"));
        auto *bold = designer.findChild<QCheckBox *>(QStringLiteral("checkBold"));
        // A check box reacts on its indicator and label, not over its whole width, so the click
        // lands 5 pixels from the left edge; the centre of a stretched box could miss.
        QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(5, bold->height() / 2));
        auto *width = designer.findChild<QDoubleSpinBox *>(QStringLiteral("editWidth"));
        width->setValue(80);
        QCOMPARE(designer.selectedObject()->text, QStringLiteral("[Clients.\"NOM\"] ([Clients.\"VILLE\"])"));
        QVERIFY(designer.selectedObject()->bold);

        // A second text for the balance, formatted as an amount and aligned right.
        designer.addObject(ReportObjectType::Text);
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("[Clients.\"SOLDE\"]"));
        designer.findChild<QComboBox *>(QStringLiteral("comboFormat"))->setCurrentIndex(1); // Nombre
        auto *pattern = designer.findChild<QLineEdit *>(QStringLiteral("editFormatPattern"));
        pattern->setFocus();
        QTest::keyClicks(pattern, QStringLiteral("#,##0.00"));
        designer.findChild<QComboBox *>(QStringLiteral("comboHAlign"))->setCurrentIndex(2); // Droite

        // Dragged 10 mm to the right with the mouse.
        ReportDesignCanvas *canvas = designer.canvas();
        // The indexes are taken from the selection so that canvas->objectRect gives the pixel
        // rectangle of the object whose left edge is recorded in millimetres.
        const int band = designer.currentBand();
        const int object = designer.currentObject();
        const double before = designer.selectedObject()->rect.left();
        const QPoint from = canvas->objectRect(band, object).center().toPoint();
        // Scale converts millimetres to canvas pixels. The offset is cut to whole pixels, yet the
        // comparison below expects 10 mm, so the way back has to land on that value.
        const QPoint to = from + QPoint(int(10 * ReportDesignCanvas::Scale), 0);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        // Built by hand so that the left button is reported as held during the move, which is what
        // makes it a drag; the button argument is NoButton because no button changed state.
        QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        QCOMPARE(designer.selectedObject()->rect.left(), before + 10);
        QCOMPARE(designer.findChild<QDoubleSpinBox *>(QStringLiteral("editLeft"))->value(), before + 10);
        // The arrow keys move it by half a millimetre.
        QTest::keyClick(canvas, Qt::Key_Left);
        // 10 mm from the drag minus 0.5 mm from the key leaves 9.5, the same offset looked for in
        // the saved file.
        QCOMPARE(designer.selectedObject()->rect.left(), before + 9.5);

        // The live preview shows the bound rows.
        designer.tabs()->setCurrentIndex(1);
        QVERIFY2(designer.previewError().isEmpty(), qPrintable(designer.previewError()));
        QCOMPARE(designer.previewPageCount(), 1);
        QStringList texts = report.prepared().pages.first().texts();
        QVERIFY2(texts.contains(QStringLiteral("Café du Port (Alger)")), qPrintable(texts.join('|')));
        // The pattern #,##0.00 only describes the layout: the output has a no-break space (0xA0)
        // for thousands and a decimal comma, so 1250.5 prints as 1 250,50. An ordinary space here
        // would not match.
        QVERIFY(texts.contains(QStringLiteral("1") + QChar(0xA0) + QStringLiteral("250,50")));
        QVERIFY(texts.contains(QStringLiteral("-80,00")));
        // A wrong expression shows its message in the preview instead of pages.
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("[Clients.\"ABSENT\"]"));
        QVERIFY(designer.previewError().contains(QStringLiteral("Champ inconnu : Clients.\"ABSENT\"")));
        // The wrong expression is 18 characters long, brackets and quotes included, so 18
        // backspaces restore the valid text. The error has to go away by editing alone, without
        // changing tabs.
        for (int i = 0; i < 18; ++i)
            QTest::keyClick(text, Qt::Key_Backspace);
        QVERIFY(designer.previewError().isEmpty());

        // Screenshots are written when this variable names a folder; without it the block is
        // skipped and the test result is the same.
        const QString screens = qEnvironmentVariable("VORNA_SCREENS_DIR");
        if (!screens.isEmpty()) {
            designer.tabs()->setCurrentIndex(0);
            // Runs the event loop for a moment so the tab change is laid out and painted before
            // the window is grabbed.
            QTest::qWait(50);
            designer.grab().save(QDir(screens).filePath(QStringLiteral("report-designer.png")));
            designer.tabs()->setCurrentIndex(1);
            QTest::qWait(50);
            designer.grab().save(QDir(screens).filePath(QStringLiteral("report-designer-preview.png")));
        }

        QVERIFY(designer.isModified());
        designer.findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
        QVERIFY(!designer.isModified());
        designer.close(); // nothing left to save: no question
        QVERIFY(!designer.isVisible());

        // A separate Report knows nothing of the designer's state, so what is compared below can
        // come from the file alone.
        Report back;
        QString error;
        QVERIFY2(back.loadFromFile(file, &error), qPrintable(error));
        const ReportBand &b = back.reportTemplate().pages.first().bands.first();
        QCOMPARE(b.type, ReportBandType::MasterData);
        QCOMPARE(b.dataset, QStringLiteral("Clients"));
        QCOMPARE(b.objects.size(), 2);
        QCOMPARE(b.objects[0].text, QStringLiteral("[Clients.\"NOM\"] ([Clients.\"VILLE\"])"));
        QCOMPARE(b.objects[0].fontFamily, QStringLiteral("Arial")); // not the face standing in for it
        QVERIFY(b.objects[0].bold);
        QCOMPARE(b.objects[0].rect.width(), 80.0);
        QCOMPARE(b.objects[1].text, QStringLiteral("[Clients.\"SOLDE\"]"));
        QCOMPARE(b.objects[1].format.kind, ReportFormat::Number);
        QCOMPARE(b.objects[1].format.pattern, QStringLiteral("#,##0.00"));
        // align holds combined flags, so the right-hand bit is tested rather than the whole value.
        QVERIFY(b.objects[1].align & Qt::AlignRight);
        QCOMPARE(b.objects[1].rect.left(), before + 9.5);
        // The file brings back the dataset's name, not its rows: the source is bound again under
        // the same name before prepare().
        back.setDataSource(QStringLiteral("Clients"), &m_clients);
        QVERIFY(back.prepare().pages.first().texts().contains(QStringLiteral("Restaurant Atlas (Oran)")));
    }

    void bandsAndDeletion()
    {
        Report report;
        report.setDataSource(QStringLiteral("Clients"), &m_clients);
        // Declared after the report it points to, so it is destroyed first.
        ReportDesigner designer(&report);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // Bands keep their printing order whatever order they are added in.
        designer.addBand(ReportBandType::PageFooter);
        designer.addBand(ReportBandType::MasterData);
        designer.addBand(ReportBandType::ReportTitle);
        designer.addBand(ReportBandType::GroupHeader);
        QList<ReportBandType> types;
        for (const ReportBand &b : designer.page().bands)
            types << b.type;
        QCOMPARE(types, QList<ReportBandType>({ReportBandType::ReportTitle, ReportBandType::GroupHeader,
                                               ReportBandType::MasterData, ReportBandType::PageFooter}));
        // The group's condition is typed in the band's properties.
        QCOMPARE(designer.selectedBand()->type, ReportBandType::GroupHeader);
        auto *condition = designer.findChild<QLineEdit *>(QStringLiteral("editCondition"));
        QVERIFY(condition->isEnabled());
        condition->setFocus();
        QTest::keyClicks(condition, QStringLiteral("Clients.\"VILLE\""));
        QCOMPARE(designer.selectedBand()->condition, QStringLiteral("Clients.\"VILLE\""));
        auto *keep = designer.findChild<QCheckBox *>(QStringLiteral("checkKeepTogether"));
        keep->setChecked(true);
        QVERIFY(designer.selectedBand()->keepTogether);
        // Dragging the band's bottom edge makes it taller.
        ReportDesignCanvas *canvas = designer.canvas();
        // Index 1 is the group header after sorting. The press is made on its bottom edge, halfway
        // across, to grab the edge rather than the band.
        const QRectF r = canvas->bandRect(1);
        const double height = designer.page().bands[1].height;
        const QPoint edge(int(r.center().x()), int(r.bottom()));
        const QPoint lower = edge + QPoint(0, int(5 * ReportDesignCanvas::Scale));
        QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
        QMouseEvent move(QEvent::MouseMove, lower, canvas->mapToGlobal(lower), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, lower);
        QCOMPARE(designer.page().bands[1].height, height + 5);
        // A barcode object, then Delete removes it; Delete on a band removes the band.
        designer.selectBand(2);
        designer.addObject(ReportObjectType::Barcode);
        QCOMPARE(designer.page().bands[2].objects.size(), 1);
        QVERIFY(designer.page().bands[2].height >= 15);
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(designer.page().bands[2].objects.size(), 0);
        // Selecting the page footer leaves no object selected, so the same key now removes the
        // band itself and four bands become three.
        designer.selectBand(3);
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(designer.page().bands.size(), 3);
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
