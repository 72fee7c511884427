// The SQL query and view-script editor: table names from the open folder and from view
// scripts, opening and saving a query file, the close question and the search.

#include "SignInFixture.h"

#include "components/qoButton.h"
#include "core/reports/SQLEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    int answer = mrNo;

    EditorFixture()
    {
        MsgDlgTestHook = [this](const QString &t, int, int) {
            questions << t;
            return answer;
        };
    }
    bool connect() { return folder.isValid() && dm->ConnectToDB(false); }
};

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT

private slots:
    void tableAndViewNames();
    void viewScriptsBecomeTableNames();
    void openEditAndSave();
    void undoingEverythingAsksNothing();
    void closeQuestion_data();
    void closeQuestion();
    void unwritableFileRaises();
    void findNext_data();
    void findNext();
    void searchWithF3();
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
    QVERIFY(!names.contains(QStringLiteral("RDB$RELATIONS")));
    // The highlighter's keyword set (lower-case, as Scintilla compares words).
    const QList<QByteArray> words =
        QByteArray(editor.HL->keywords(TSQLHighlighter::TableNamesSet)).split(' ');
    QVERIFY(words.contains("produits"));
    QVERIFY(words.contains("depots"));
    QVERIFY(QByteArray(editor.HL->keywords(1)).split(' ').contains("select"));
}

void TestEditors::viewScriptsBecomeTableNames()
{
    EditorFixture f;
    QVERIFY(f.connect());
    const QString dir = f.files.path();
    writeFile(dir + QStringLiteral("/VENTES_MOIS.VIEW"),
              "CREATE VIEW VENTES_MOIS#? AS SELECT 1 FROM RDB$DATABASE");
    writeFile(dir + QStringLiteral("/Synthese.view"), "");
    writeFile(dir + QStringLiteral("/Etat.sql"), "SELECT 1 FROM RDB$DATABASE");
    QDir(dir).mkdir(QStringLiteral("sub"));
    writeFile(dir + QStringLiteral("/sub/CACHEE.VIEW"), "");
    TFEditors editor;
    editor.LoadViews(dir);
    const QStringList names = editor.HL->TableNames();
    QVERIFY(names.contains(QStringLiteral("VENTES_MOIS")));
    QVERIFY(names.contains(QStringLiteral("Synthese")));
    QVERIFY(!names.contains(QStringLiteral("Etat")));
    QVERIFY(!names.contains(QStringLiteral("CACHEE")));
    QVERIFY(
        QByteArray(editor.HL->keywords(TSQLHighlighter::TableNamesSet)).split(' ').contains("ventes_mois"));
}

void TestEditors::openEditAndSave()
{
    EditorFixture f;
    QVERIFY(f.connect());
    const QString file = f.files.filePath(QStringLiteral("Ventes.sql"));
    writeFile(file, "SELECT REF\r\nFROM PRODUITS\r\n");
    TFEditors editor;
    editor.LoadFromFile(file);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.Editor->text(), QStringLiteral("SELECT REF\r\nFROM PRODUITS\r\n"));
    QVERIFY(!editor.SaveBtn->isEnabled());
    QVERIFY(!editor.SaveMenu->isEnabled());

    editor.Editor->setFocus();
    editor.Editor->setCursorPosition(2, 0);
    QTest::keyClicks(editor.Editor, QStringLiteral("WHERE CODE=1"));
    QVERIFY(editor.SaveBtn->isEnabled());
    QVERIFY(editor.SaveMenu->isEnabled());

    editor.SaveMenuClick();
    QCOMPARE(readAll(file), QByteArray("SELECT REF\r\nFROM PRODUITS\r\nWHERE CODE=1"));
    QVERIFY(!editor.SaveBtn->isEnabled());
    QVERIFY(!editor.SaveMenu->isEnabled());
    // Saved: closing asks nothing.
    editor.done(QDialog::Rejected);
    QVERIFY(f.questions.isEmpty());
    QVERIFY(!editor.isVisible());
}

void TestEditors::undoingEverythingAsksNothing()
{
    EditorFixture f;
    QVERIFY(f.connect());
    const QString file = f.files.filePath(QStringLiteral("Q.sql"));
    writeFile(file, "SELECT 1 FROM RDB$DATABASE\n");
    TFEditors editor;
    editor.LoadFromFile(file);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.Editor->setFocus();
    QTest::keyClicks(editor.Editor, QStringLiteral("xy"));
    QVERIFY(editor.SaveBtn->isEnabled());
    editor.Editor->undo();
    editor.Editor->undo();
    QVERIFY(!editor.SaveBtn->isEnabled());
    QVERIFY(!editor.SaveMenu->isEnabled());
    editor.Quitter1->trigger();
    QVERIFY(f.questions.isEmpty());
    QVERIFY(!editor.isVisible());
    QCOMPARE(readAll(file), QByteArray("SELECT 1 FROM RDB$DATABASE\n"));
}

void TestEditors::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Oui") << int(mrYes) << true << true;
    QTest::newRow("Non") << int(mrNo) << true << false;
    QTest::newRow("Annuler") << int(mrCancel) << false << false;
}

void TestEditors::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    EditorFixture f;
    QVERIFY(f.connect());
    f.answer = answer;
    const QString file = f.files.filePath(QStringLiteral("Q.sql"));
    writeFile(file, "A");
    TFEditors editor;
    editor.LoadFromFile(file);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.Editor->setFocus();
    editor.Editor->setCursorPosition(0, 1);
    QTest::keyClicks(editor.Editor, QStringLiteral("B"));
    editor.CancelBtn->Click(); // "Annuler" of the footer closes through the same question
    QCOMPARE(f.questions, QStringList{QStringLiteral("Le script à changé, désirez-vous l'enregistrer ?")});
    QCOMPARE(!editor.isVisible(), closed);
    QCOMPARE(readAll(file), saved ? QByteArray("AB") : QByteArray("A"));
}

void TestEditors::unwritableFileRaises()
{
    EditorFixture f;
    QVERIFY(f.connect());
    TFEditors editor;
    editor.FileName = f.files.filePath(QStringLiteral("missing/folder/Q.sql"));
    editor.Editor->setText(QStringLiteral("SELECT 1"));
    QVERIFY_THROWS_EXCEPTION(Exception, editor.SaveMenuClick());
    QVERIFY(editor.SaveBtn->isEnabled());
}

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

void TestEditors::searchWithF3()
{
    EditorFixture f;
    QVERIFY(f.connect());
    TFEditors editor;
    editor.Editor->setText(QStringLiteral("élan a\nA b a"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.Editor->setFocus();

    // No search text yet: F3 opens the find dialog.
    QTest::keyClick(editor.Editor, Qt::Key_F3);
    QVERIFY(editor.FD->isVisible());
    editor.FDText->setText(QStringLiteral("a"));
    editor.FDFind();
    QCOMPARE(editor.FSelPos, 3);
    QCOMPARE(editor.Editor->selectedText(), QStringLiteral("a"));

    QTest::keyClick(editor.Editor, Qt::Key_F3);
    QCOMPARE(editor.FSelPos, 6);
    QTest::keyClick(editor.Editor, Qt::Key_F3);
    QCOMPARE(editor.FSelPos, 8);
    QCOMPARE(editor.Editor->selectedText(), QStringLiteral("A"));
    QTest::keyClick(editor.Editor, Qt::Key_F3);
    QCOMPARE(editor.FSelPos, 12);
    QVERIFY(f.questions.isEmpty());

    // After the last match: the message, then the search starts again from the top.
    QTest::keyClick(editor.Editor, Qt::Key_F3);
    QCOMPARE(f.questions, QStringList{QStringLiteral("Il n'y a plus d'occurences de \"a\" dans l'éditeur.")});
    QCOMPARE(editor.FSelPos, 0);
    QVERIFY(!editor.FD->isVisible());
    QTest::keyClick(editor.Editor, Qt::Key_F3);
    QCOMPARE(editor.FSelPos, 3);

    // A fresh search that finds nothing.
    editor.R1Click();
    editor.FDText->setText(QStringLiteral("zz"));
    editor.FDFind();
    QCOMPARE(f.questions.last(), QStringLiteral("Recherche terminée sans trouver \"zz\" dans l'éditeur."));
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
    QTest::keyClicks(editor.Editor, QStringLiteral(", 1"));
    QApplication::processEvents();
    QTest::qWait(300);
    QVERIFY(editor.grab().save(out + QStringLiteral("/editor-sql.png")));
    f.answer = mrNo;
    editor.done(QDialog::Rejected);
}

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
