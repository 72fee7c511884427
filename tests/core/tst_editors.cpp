// The SQL query and view-script editor: table names from the open folder and from view
// scripts, a file that cannot be written, the search's rule. (A query typed, saved, closed with
// its question, undone and searched by F3, from a report's window through the main window:
// operator.tst_admin_windows.)

#include "SignInFixture.h"

#include "components/qoButton.h"
#include "core/dialogs/SQLEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The checks inside return from this helper alone, so after a failed open the test is marked
// failed but the caller carries on. The file is closed when f goes out of scope, so its bytes are
// on disk before the caller's next step. The parent folder must already exist.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A connected folder (the editor reads the table names on the main connection).
struct EditorFixture : SignInFixture {
    QTemporaryDir files;
    QStringList questions;
    // Read when a question is shown, not when the handler is set, so a test may change it at any
    // time before the question.
    int answer = mrNo;

    EditorFixture()
    {
        // The handler keeps a pointer to this fixture, so the fixture has to outlive every window
        // that may ask something. The tests declare it before the editor, which is therefore
        // destroyed first.
        answerer.OnMessage([this](const TShownDialog &d) {
            questions << d.Text;
            return d.Either(answer);
        });
    }
    // To be called before a TFEditors is built, since the table names are read through this
    // connection.
    bool connect() { return folder.isValid() && dm->ConnectToDB(false); }
};

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT

private slots:
    void tableAndViewNames();
    void viewScriptsBecomeTableNames();
    void unwritableFileRaises();
    void findNext_data();
    void findNext();
    void screenshots();
};

void TestEditors::tableAndViewNames()
{
    EditorFixture f;
    QVERIFY(f.connect());
    TFEditors editor;
    const QStringList names = editor.HL->TableNames();
    QVERIFY(names.contains(QStringLiteral("PRODUITS"))); // a table
    QVERIFY(names.contains(QStringLiteral("DEPOTS")));   // a view
    // The system tables must stay out of the list, although the database holds them beside the
    // folder's own.
    QVERIFY(!names.contains(QStringLiteral("RDB$RELATIONS")));
    // The highlighter's keyword set (lower-case, as Scintilla compares words).
    const QList<QByteArray> words =
        QByteArray(editor.HL->keywords(TSQLHighlighter::TableNamesSet)).split(' ');
    QVERIFY(words.contains("produits"));
    QVERIFY(words.contains("depots"));
    // The set is split into words so that a longer word containing "select" cannot satisfy the
    // check.
    QVERIFY(QByteArray(editor.HL->keywords(1)).split(' ').contains("select"));
}

void TestEditors::viewScriptsBecomeTableNames()
{
    EditorFixture f;
    QVERIFY(f.connect());
    const QString dir = f.files.path();
    writeFile(dir + QStringLiteral("/VENTES_MOIS.VIEW"),
              "CREATE VIEW VENTES_MOIS#? AS SELECT 1 FROM RDB$DATABASE");
    // An empty script still gives its name, so the name comes from the file and not from its text.
    // The small-letter extension counts too, and the name keeps its own case.
    writeFile(dir + QStringLiteral("/Synthese.view"), "");
    writeFile(dir + QStringLiteral("/Etat.sql"), "SELECT 1 FROM RDB$DATABASE");
    // A script in a subfolder must not be found: the search stays at the first level.
    QDir(dir).mkdir(QStringLiteral("sub"));
    writeFile(dir + QStringLiteral("/sub/CACHEE.VIEW"), "");
    TFEditors editor;
    editor.LoadViews(dir);
    const QStringList names = editor.HL->TableNames();
    QVERIFY(names.contains(QStringLiteral("VENTES_MOIS")));
    QVERIFY(names.contains(QStringLiteral("Synthese")));
    QVERIFY(!names.contains(QStringLiteral("Etat")));
    QVERIFY(!names.contains(QStringLiteral("CACHEE")));
    // LoadViews must also refresh the highlighter's set, where the name is in small letters while
    // TableNames keeps the file's case.
    QVERIFY(
        QByteArray(editor.HL->keywords(TSQLHighlighter::TableNamesSet)).split(' ').contains("ventes_mois"));
}

void TestEditors::unwritableFileRaises()
{
    EditorFixture f;
    QVERIFY(f.connect());
    TFEditors editor;
    // The parent folders do not exist, so the file cannot be created whatever rights the user
    // running the test has.
    editor.FileName = f.files.filePath(QStringLiteral("missing/folder/Q.sql"));
    editor.Editor->setText(QStringLiteral("SELECT 1"));
    QVERIFY_THROWS_EXCEPTION(Exception, editor.SaveMenuClick());
    // After the failure the text still counts as unsaved, and the operator can try again.
    QVERIFY(editor.SaveBtn->isEnabled());
}

// The start is an offset from 0, the result a position from 1, with 0 for nothing found. In "ab ab
// ab" the matches begin at offsets 0, 3 and 6; from 4 the next is offset 6, given as 7. That
// result can serve as the next start, as it lies just past the match's first letter.
void TestEditors::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("fresh") << "select a from b"
                           << "FROM" << 0 << 10;
    QTest::newRow("any case") << "Prix de vente"
                              << "VENTE" << 0 << 9;
    QTest::newRow("after the last match") << "ab ab ab"
                                          << "ab" << 4 << 7;
    QTest::newRow("no more") << "ab ab"
                             << "ab" << 4 << 0;
    QTest::newRow("accented") << "état États"
                              << "états" << 1 << 6;
    QTest::newRow("empty text") << "abc"
                                << "" << 0 << 0;
}

void TestEditors::findNext()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, from);
    QFETCH(int, found);
    QCOMPARE(TFEditors::FindNext(text, what, from), found);
}

// A picture of the editor for a person to look at (run under Xvfb with VORNA_SCREENS set).
void TestEditors::screenshots()
{
    const QString out = qEnvironmentVariable("VORNA_SCREENS");
    if (out.isEmpty())
        QSKIP("VORNA_SCREENS is not set");
    EditorFixture f;
    QVERIFY(f.connect());
    writeFile(f.files.filePath(QStringLiteral("VENTES_MOIS.VIEW")), "");
    const QString file = f.files.filePath(QStringLiteral("Ventes.sql"));
    writeFile(file, "/* Ventes du mois par produit */\n"
                    "SELECT P.REF, P.D, SUM(L.QTE) AS QTE, SUM(L.MHT) AS MHT\n"
                    "FROM DETAILBL L\n"
                    "  JOIN PRODUITS P ON P.CODE = L.PRODUIT\n"
                    "  JOIN VENTES_MOIS V ON V.CODE = L.BL\n"
                    "WHERE L.PRODUIT <> 2147483647 -- sans la ligne de saisie\n"
                    "  AND P.NATURE IN (0, 1)\n"
                    "GROUP BY P.REF, P.D\n"
                    "ORDER BY 4 DESC\n");
    TFEditors editor;
    editor.LoadViews(f.files.path());
    editor.LoadFromFile(file);
    editor.resize(900, 420);
    editor.show();
    editor.Editor->setFocus();
    editor.Editor->setCursorPosition(8, 15);
    editor.Editor->insert(QStringLiteral(", 1"));
    QApplication::processEvents();
    QTest::qWait(300);
    QVERIFY(editor.grab().save(out + QStringLiteral("/editor-sql.png")));
    // Closing a modified text may ask whether to save it; the answer is no, so done() can go
    // through.
    f.answer = mrNo;
    editor.done(QDialog::Rejected);
}

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
