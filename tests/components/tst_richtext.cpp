/*
 * Drives a TqoRich editor bound to a field of a small test table, along with the toolbar that
 * editors share through the global RichControl. The table is refilled and a new form built before
 * each test, with the focus on a plain line edit, so the toolbar appears only once a test focuses
 * an editor. A change goes from the editor or a toolbar click to the dataset, which enters dsEdit,
 * then through Post to the table, where storedValue reads it back. Deleting the form must take the
 * toolbar with it, so that no test inherits the previous one's.
 */
#include "components/ColorPicker.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "components/qoHooks.h"
#include "platform/Guard.h"
#include "components/qoRich.h"
#include "tst_dbedit_fixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

// The rich-text editor: formatted text kept as Qt rich text in its column (plain text when
// it has no formatting), old RTF shown as its text, and the shared toolbar.
class TestRichText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rtfAsPlainText_data();
    void rtfAsPlainText();
    void boldRoundTripThroughTable();
    void unformattedTextStaysPlain();
    void rtfShownAndKeptUntilChanged();
    void plainTextButtonKeepsCharacters();
    void actionsNeedingSelection();
    void alignmentAndBulletsActOnParagraph();
    void formattedTextTooLongForColumn();
    void toolbarFollowsFocus();
    void toolbarStopsAtDesktopEdge();
    void saveAndCancel();

private:
    void selectRange(TqoRich *r, int from, int to);
    TestFolder m_folder;
    // Parent of m_other and m_rich: deleting it frees them too, and their pointers are stale until
    // init() sets them again.
    QWidget *m_form = nullptr;
    FicheData *m_data = nullptr;
    TqoRich *m_rich = nullptr;
    QLineEdit *m_other = nullptr;
    QStringList m_errors;
};

void TestRichText::initTestCase()
{
    QVERIFY2(m_folder.isValid(), qPrintable(m_folder.errorString()));
    QVERIFY(createFicheTable(m_folder));
    // Aborts are left out; the text of any other exception is kept in m_errors, which init()
    // empties before each test.
    SetGuardHandler([this](std::exception_ptr e) {
        if (!IsAbort(e))
            m_errors << ExceptionText(e);
    });
}

void TestRichText::init()
{
    m_errors.clear();
    // The folder and its table last for the whole run, and tests overwrite row 1, so the rows are
    // put back before a form opens them.
    QVERIFY(fillFicheTable(m_folder));
    m_form = new QWidget;
    m_data = new FicheData(m_form);
    auto *lay = new QVBoxLayout(m_form);
    m_other = new QLineEdit(m_form);
    m_rich = new TqoRich(m_form);
    m_rich->setObjectName(QStringLiteral("Infos"));
    m_rich->setDataSource(m_data->source);
    m_rich->setDataField(QStringLiteral("NOTE"));
    m_rich->setTitle(QStringLiteral("Informations complémentaires"));
    lay->addWidget(m_other);
    lay->addWidget(m_rich);
    // toolbarFollowsFocus compares exact positions, which hold only while the toolbar has room to
    // its right and isn't pushed back from the screen's edge.
    m_form->move(10, 10);
    m_form->resize(360, 200);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // Starting outside the editor makes a test's later setFocus() a real focus change, which is
    // what brings up the toolbar.
    m_other->setFocus();
}

void TestRichText::cleanup()
{
    delete m_form;
    m_form = nullptr;
    QVERIFY(RichControl.isNull());
}

// Takes positions with `to` excluded, while setSelection wants a start and a length: 9, 14 becomes
// setSelection(9, 5), "ligne". The focus comes first so that RichControl exists when this returns.
void TestRichText::selectRange(TqoRich *r, int from, int to)
{
    r->setFocus();
    r->setSelection(from, to - from);
}

void TestRichText::rtfAsPlainText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    // The font and colour tables must yield no text, and \'e9 is a byte in hexadecimal, é. Two
    // \par give a single line break in the result: the last one ends the text without adding an
    // empty line.
    QTest::newRow("paragraphes") << QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil MS Sans "
                                                   "Serif;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                                                   "\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs16 Livr\\'e9 le "
                                                   "\\b matin\\b0\\par\\cf1 2\\'e8me ligne\\cf0\\par}")
                                 << QStringLiteral("Livré le matin\n2ème ligne");
    QTest::newRow("unicode") << QStringLiteral("{\\rtf1\\uc1 Caf\\u233?\\u8364? et \\{accolades\\}}")
                             << QStringLiteral("Café€ et {accolades}");
    // The space after \tab only ends the control word, so the result has a tab and no space before
    // "fin".
    QTest::newRow("destinations ignorées")
        << QStringLiteral("{\\rtf1{\\*\\generator Riched20;}{\\info{\\author X}}Texte\\tab fin}")
        << QStringLiteral("Texte\tfin");
    // The header names no character set, and bytes 80, 93 and 94 must still be read as
    // Windows-1252.
    QTest::newRow("code page") << QStringLiteral("{\\rtf1 \\'80 \\'93ok\\'94}") << QStringLiteral("€ “ok”");
}

void TestRichText::rtfAsPlainText()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QVERIFY(IsRtfText(rtf));
    QCOMPARE(RtfToPlainText(rtf), text);
    QTextDocument doc;
    RichTextFromStorage(&doc, rtf);
    QCOMPARE(doc.toPlainText(), text);
}

void TestRichText::boldRoundTripThroughTable()
{
    selectRange(m_rich, 0, 8); // "Première"
    QVERIFY(RichControl);
    QVERIFY(!TRichControl::MarkOn(RichControl->BoldButton));
    RichControl->BoldButtonClick();
    // The mark changes with the click itself, without waiting for the selection to move.
    QVERIFY(TRichControl::MarkOn(RichControl->BoldButton));
    QCOMPARE(m_data->ds->State(), dsEdit);
    m_data->ds->Post();
    const QString stored = storedValue(QStringLiteral("NOTE"), 1).toString();
    QVERIFY2(stored.contains(QLatin1String("font-weight:700")), qPrintable(stored));
    // What is stored is a fragment without the body tag, yet Qt must still recognise it as rich
    // text.
    QVERIFY(!stored.contains(QLatin1String("<body")));
    QVERIFY(Qt::mightBeRichText(stored));

    // Read back from the table: the same characters, the first word bold.
    m_data->ds->Close();
    m_data->ds->Open();
    QCOMPARE(m_rich->toPlainText(), QStringLiteral("Première ligne"));
    QTextCursor c(m_rich->document());
    // charFormat() describes the character before the cursor: position 3 reads the second "e"
    // letter's neighbour inside "Première", and position 12 reads the "g" of "ligne".
    c.setPosition(3);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    c.setPosition(12);
    QVERIFY(c.charFormat().fontWeight() < int(QFont::Bold));
    // Shown unchanged, nothing is written back.
    m_data->ds->Edit();
    m_data->field("NOM")->setAsString(QStringLiteral("Autre"));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(), stored);
}

void TestRichText::unformattedTextStaysPlain()
{
    m_rich->setFocus();
    // A selection of length 0 at the end only places the caret, so the typing is appended.
    m_rich->setSelection(m_rich->toPlainText().size(), 0);
    typeText(m_rich, QStringLiteral(" du jour"));
    QCOMPARE(m_data->ds->State(), dsEdit);
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(), QStringLiteral("Première ligne du jour"));
    // Emptied, the column becomes null rather than an empty document's markup.
    m_rich->selectAll();
    QTest::keyClick(m_rich, Qt::Key_Delete);
    QVERIFY(m_rich->document()->isEmpty());
    m_data->ds->Post();
    // Counted in SQL because a null and an empty string would both read back as an empty QString.
    QCOMPARE(SelectValue(QStringLiteral("FBConnection"),
                         QStringLiteral("SELECT COUNT(*) FROM T_FICHE WHERE CODE = 1 AND NOTE IS NULL"))
                 .toInt(),
             1);
}

void TestRichText::rtfShownAndKeptUntilChanged()
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Bonjour \\'e9t\\'e9\\par}");
    ExecSql(QStringLiteral("FBConnection"), QStringLiteral("UPDATE T_FICHE SET NOTE = ? WHERE CODE = 1"),
            {rtf});
    // The RTF was written by SQL behind the dataset's back; only reopening brings it to the
    // editor.
    m_data->ds->Close();
    m_data->ds->Open();
    QCOMPARE(m_rich->toPlainText(), QStringLiteral("Bonjour été"));
    m_data->ds->Edit();
    m_data->field("NOM")->setAsString(QStringLiteral("Autre"));
    m_data->ds->Post();
    // The conversion serves the display only: saving another field leaves the RTF exactly as it
    // was.
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(), rtf);
    // Changed by the operator, it is written as our own text.
    m_rich->setFocus();
    m_rich->setSelection(m_rich->toPlainText().size(), 0);
    typeText(m_rich, QStringLiteral("!"));
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(), QStringLiteral("Bonjour été!"));
}

void TestRichText::plainTextButtonKeepsCharacters()
{
    selectRange(m_rich, 9, 14); // "ligne"
    RichControl->ItalicButtonClick();
    RichControl->ColorBtn1->setActiveColor(QColor(Qt::red));
    RichControl->ColorBtn1Click();
    m_data->ds->Post();
    QVERIFY(storedValue(QStringLiteral("NOTE"), 1).toString().contains(QLatin1String("font-style:italic")));
    m_rich->setFocus();
    RichControl->PlainTextBtnClick();
    // The field already holds the bare characters before Post.
    QCOMPARE(m_data->field("NOTE")->AsString(), QStringLiteral("Première ligne"));
    QCOMPARE(m_rich->toPlainText(), QStringLiteral("Première ligne"));
    QTextCursor c(m_rich->document());
    c.setPosition(11);
    QVERIFY(!c.charFormat().fontItalic());
    m_data->ds->Post();
    QCOMPARE(storedValue(QStringLiteral("NOTE"), 1).toString(), QStringLiteral("Première ligne"));
}

void TestRichText::actionsNeedingSelection()
{
    m_rich->setFocus();
    m_rich->setSelection(3, 0);
    RichControl->BoldButtonClick();
    RichControl->ItalicButtonClick();
    // The clipboard is filled so that the paste is refused for want of a selection, not for want
    // of text.
    QApplication::clipboard()->setText(QStringLiteral("collé"));
    RichControl->PasteButtonClick();
    QCOMPARE(m_data->ds->State(), dsBrowse);
    QCOMPARE(m_rich->toPlainText(), QStringLiteral("Première ligne"));
    QVERIFY(!TRichControl::MarkOn(RichControl->BoldButton));
    // With a selection, paste replaces it.
    m_rich->setSelection(9, 5);
    RichControl->PasteButtonClick();
    QCOMPARE(m_rich->toPlainText(), QStringLiteral("Première collé"));
    QCOMPARE(m_data->ds->State(), dsEdit);
    m_data->ds->Cancel();
    // On an empty dataset that is not inserting, Copy and Undo do nothing.
    m_data->ds->Close();
    m_data->query->setSQL(QStringLiteral("SELECT * FROM T_FICHE WHERE CODE < 0"));
    m_data->ds->Open();
    m_rich->setFocus();
    QVERIFY(!RichControl->DataOK());
    m_data->ds->Insert();
    QVERIFY(RichControl->DataOK());
    m_data->ds->Cancel();
}

void TestRichText::alignmentAndBulletsActOnParagraph()
{
    m_rich->setFocus();
    m_rich->setSelection(2, 0);
    // A caret is enough here, unlike for bold, because alignment belongs to the whole paragraph.
    RichControl->AlignC(RichControl->CenterAlign);
    QCOMPARE(m_rich->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    // The marks follow at the next selection change.
    m_rich->setSelection(3, 0);
    QVERIFY(TRichControl::MarkOn(RichControl->CenterAlign));
    QVERIFY(!TRichControl::MarkOn(RichControl->LeftAlign));
    RichControl->BulletsButtonClick();
    QVERIFY(m_rich->textCursor().currentList());
    QVERIFY(TRichControl::MarkOn(RichControl->BulletsButton));
    m_data->ds->Post();
    m_data->ds->Close();
    m_data->ds->Open();
    // A new cursor stands at position 0, so this looks at the first paragraph as reloaded from the
    // table.
    QVERIFY(QTextCursor(m_rich->document()).currentList());
    QCOMPARE(m_rich->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    m_rich->setFocus();
    m_rich->setSelection(1, 0);
    RichControl->BulletsButtonClick();
    QVERIFY(!m_rich->textCursor().currentList());
}

void TestRichText::formattedTextTooLongForColumn()
{
    m_rich->setDataField(QStringLiteral("COURT")); // VARCHAR(12) holding "court"
    selectRange(m_rich, 0, 5);
    // "court" fits in 12 characters with 5, but the markup that makes it bold doesn't.
    RichControl->BoldButtonClick();
    try {
        m_data->ds->Post();
        QFAIL("posted");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.startsWith(
                     QStringLiteral("Le texte mis en forme est trop long pour le champ « COURT »")),
                 qPrintable(e.Message));
    }
    // The refused Post loses nothing: the record stays in edit with its text until Cancel.
    QCOMPARE(m_data->ds->State(), dsEdit);
    QCOMPARE(m_rich->toPlainText(), QStringLiteral("court"));
    m_data->ds->Cancel();
    QCOMPARE(storedValue(QStringLiteral("COURT"), 1).toString(), QStringLiteral("court"));
}

void TestRichText::toolbarFollowsFocus()
{
    auto *second = new TqoRich(m_form);
    second->setDataSource(m_data->source);
    second->setDataField(QStringLiteral("NOM"));
    second->setTitle(QStringLiteral("Raison sociale"));
    second->setShowSave(true);
    m_form->layout()->addWidget(second);
    // Lets the layout place the second editor before positions are compared.
    QCoreApplication::processEvents();

    QVERIFY(!RichControl);
    m_rich->setFocus();
    QVERIFY(RichControl && RichControl->isVisible());
    QCOMPARE(RichControl->Editor.data(), m_rich);
    QCOMPARE(RichControl->Header->Caption(), QStringLiteral("Informations complémentaires"));
    QVERIFY(!RichControl->Enregistrer->isVisible());
    QVERIFY(RichControl->FontName->count() > 0);
    const QPoint p = m_rich->mapToGlobal(QPoint(0, 0));
    // The toolbar opens 25 pixels below the editor's top left corner: for a corner at (20, 40), at
    // (20, 65).
    QCOMPARE(RichControl->pos(), QPoint(p.x(), p.y() + 25));

    second->setFocus();
    QCOMPARE(RichControl->Editor.data(), second);
    QVERIFY(RichControl->isVisible());
    QCOMPARE(RichControl->Header->Caption(), QStringLiteral("Raison sociale"));
    QVERIFY(RichControl->Enregistrer->isVisible());
    const QPoint p2 = second->mapToGlobal(QPoint(0, 0));
    QCOMPARE(RichControl->pos(), QPoint(p2.x(), p2.y() + 25));

    // Typing a size in the toolbar keeps it open for its editor.
    RichControl->FontSize->setFocus();
    QVERIFY(RichControl->isVisible());
    QCOMPARE(RichControl->Editor.data(), second);

    m_other->setFocus();
    QVERIFY(!RichControl->isVisible());
    // Losing the focus hides the toolbar and clears its editor but doesn't destroy it, so
    // RichControl can still be read.
    QVERIFY(RichControl->Editor.isNull());
    // Freeing any editor frees the toolbar.
    delete second;
    QVERIFY(RichControl.isNull());
}

void TestRichText::toolbarStopsAtDesktopEdge()
{
    const QRect screen = m_form->screen()->geometry();
    // Leaves about 150 pixels to the right of the form's left edge, too few for the toolbar, which
    // must shift left.
    m_form->move(screen.right() - 150, 20);
    QCoreApplication::processEvents();
    m_rich->setFocus();
    QVERIFY(RichControl);
    // QRect::right() is x + width - 1, hence the + 1: on a screen 800 wide starting at 0, right()
    // is 799.
    QCOMPARE(RichControl->geometry().right() + 1, screen.x() + screen.width());
}

void TestRichText::saveAndCancel()
{
    selectRange(m_rich, 0, 8);
    RichControl->UnderlineButtonClick();
    QCOMPARE(m_data->ds->State(), dsEdit);
    // Without OnSave the record is posted and the toolbar stays.
    RichControl->EnregistrerClick();
    QCOMPARE(m_data->ds->State(), dsBrowse);
    QVERIFY(storedValue(QStringLiteral("NOTE"), 1).toString().contains(QLatin1String("underline")));
    QVERIFY(RichControl->isVisible());

    // With OnCancel taking the editor away (the form's EndInfos), the toolbar goes.
    int cancels = 0;
    m_rich->OnCancel = [&](QObject *sender) {
        QCOMPARE(sender, m_rich);
        ++cancels;
        // Hiding the editor takes its focus away, and the toolbar goes with it.
        m_rich->hide();
    };
    selectRange(m_rich, 0, 3);
    RichControl->BoldButtonClick();
    RichControl->CancelBtnClick();
    QCOMPARE(cancels, 1);
    // The handler never touches the dataset, so it is the button that cancelled the edit.
    QCOMPARE(m_data->ds->State(), dsBrowse);
    QVERIFY(!RichControl->isVisible());
    // Only the bold is dropped; the underline was posted earlier.
    QVERIFY(!storedValue(QStringLiteral("NOTE"), 1).toString().contains(QLatin1String("font-weight")));
}

QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
