// The return and credit-note editors on a folder of their own, for looking at them:
// "returns --shots DIR" (under xvfb-run) saves credit-note.png, credit-note-picker.png,
// credit-notes-list.png and return-products.png of the screen.

#include "tests/sales/documents/DocumentFixture.h"

#include "ManualRun.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "sales/documents/AffecterDD.h"
#include "sales/returns/TRC.h"
#include "sales/documents/TrouveBL.h"
#include "tests/support/ProgramStart.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace
{

// Runs the credit-note editor and then the return editor through the same steps, over two delivery
// notes seeded for one client. Both windows are TRC forms, so Begin() can start a document and
// type the client in either, and Pick() then takes lines from the delivery notes page. Begin() has
// to come first, as Pick() works on the document it started. main sets g_dir before the first
// Shot(), and each editor is destroyed at the end of its block, before the next one appears.
QString g_dir;

void Shot(const QString &Name)
{
    settleFor(500);
    if (!g_dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     g_dir + QLatin1Char('/') + Name});
}

// Typed keys and focus changes need an active window, hence the activation and the wait. If the
// wait times out, only a warning is printed and the run goes on.
void Begin(TRC &w)
{
    w.resize(1300, 640);
    w.move(20, 20);
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
    // KeypadModifier makes this Ctrl with the plus of the numeric keypad, which Qt tells apart
    // from the plus of the main keys.
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    w.rxClient->setFocus();
    QTest::keyClicks(w.rxClient, QStringLiteral("C001"));
    QTest::keyClick(w.rxClient, Qt::Key_Return);
}

// Nothing here moves the picker from one line to the next, so the loop relies on Return to accept
// a quantity and go on. An empty Picture skips the capture.
void Pick(TRC &w, const QStringList &Quantities, const QString &Picture)
{
    w.Corps->setCurrentWidget(w.LesBL);
    w.FindBL->eMvt->setFocus();
    for (const QString &q : Quantities) {
        // Typing replaces the selected text. Without this, a 2 typed after a 3 left in the field
        // could read 32.
        w.FindBL->eMvt->selectAll();
        QTest::keyClicks(w.FindBL->eMvt, q);
        QTest::keyClick(w.FindBL->eMvt, Qt::Key_Return);
    }
    // The picture has to be taken before the click below, while the picker still shows the typed
    // quantities.
    if (!Picture.isEmpty())
        Shot(Picture);
    QTest::mouseClick(w.FacturerBon, Qt::LeftButton);
    w.Corps->setCurrentIndex(0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    g_dir = shotsFolder(app.arguments());
    DocumentFixture f;
    if (!f.ok)
        return 1;
    // Code 1001 gives note number 1 with COMPLEMENT 10 and DETAIL 7; 1002 gives number 2 with 3
    // and 0. Both get the same two lines, 5 of product 21 and 4 of product 22, so the quantities
    // typed later (3 and 2) fit either line.
    for (int code : {1001, 1002}) {
        f.folder.exec(QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, OPDATE) "
                                     "VALUES (%1, %2, %3, %4, 10, '%5-03-01')")
                          .arg(code)
                          .arg(code - 1000)
                          .arg(code == 1001 ? 10 : 3)
                          .arg(code == 1001 ? 7 : 0)
                          .arg(CurrentYear));
        f.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, TVA) "
                                     "VALUES (%1, 1, 1, 21, 5, 1, 10, 19)")
                          .arg(code));
        f.folder.exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, TVA) "
                                     "VALUES (%1, 2, 2, 22, 4, 1, 3, 18)")
                          .arg(code));
    }
    // DOCUMENT holds 1001, which ties this row to the first delivery note, and CLIENT is the same
    // 10 as on both notes.
    f.folder.exec(QStringLiteral(
        "INSERT INTO BED (CODE, NUMERO, OPDATE, CLIENT, DETTE, PU, QX, DOCUMENT, NBC, FACTURE) "
        "VALUES (900, 1, CURRENT_DATE, 10, 1, 25, 2, 1001, 'BC-77', 'F-2024-118')"));
    {
        TAvoirsF credit;
        Begin(credit);
        Pick(credit, {QStringLiteral("3"), QStringLiteral("2")}, QStringLiteral("credit-note-picker.png"));
        credit.Corps->setCurrentWidget(credit.DeboursPage);
        credit.DeboursPage->Attach();
        credit.Corps->setCurrentIndex(0);
        credit.ScrollRL();
        Shot(QStringLiteral("credit-note.png"));
        credit.Pages->setCurrentIndex(0);
        Shot(QStringLiteral("credit-notes-list.png"));
    }
    {
        TRLF back;
        Begin(back);
        Pick(back, {QStringLiteral("2")}, QString());
        back.Data->DetailsRL->Locate(QStringLiteral("ID"), 2147483647);
        back.ScrollRL();
        back.rxRef->setFocus();
        QTest::keyClicks(back.rxRef, QStringLiteral("T"));
        Shot(QStringLiteral("return-products.png"));
    }
    return 0;
}
