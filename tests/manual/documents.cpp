// The sales document editors on a folder of their own, typed by keyboard, for looking at
// them: "documents --shot DIR" saves the pictures of the screen (X display) into DIR:
// note-list.png, note-products.png, invoice.png, conversion.png, quote.png, quote-list.png,
// quote-conversion.png, order-products.png, order-list.png, pending-orders.png.

#include "tests/sales/documents/DocumentFixture.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/CreateFacture.h"
#include "sales/documents/Facture.h"
#include "sales/orders/BCC.h"
#include "sales/orders/CreateBCC.h"
#include "sales/orders/Devis.h"
#include "sales/orders/PendingOrdersPage.h"
#include "sales/orders/ReliquatsBCC.h"
#include "tests/support/ProgramStart.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace
{

// Left empty without "--shot DIR": the whole sequence still runs, but no picture is saved.
QString g_dir;

// Lets the event loop run for 20 times 25 ms, half a second, so that pending painting is done,
// then has the external "import" command save the whole X screen. execute() waits for the command
// to end, so the next step cannot change the screen during the capture.
void Shot(const QString &Name)
{
    for (int i = 0; i < 20; ++i)
        QTest::qWait(25);
    if (!g_dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     g_dir + QLatin1Char('/') + Name});
}

// Enters one line as an operator would, with Return closing each box in turn. The Return after the
// price ends the line, and the next call starts again in the reference box. Numbers are typed with
// a decimal comma, as in "12,5".
void TypeLine(TSalesEditor &w, const QString &Ref, const QString &Qty, const QString &Price)
{
    QTest::keyClicks(w.rxRef, Ref);
    QTest::keyClick(w.rxRef, Qt::Key_Return);
    QTest::keyClicks(w.QteEdit, Qty);
    QTest::keyClick(w.QteEdit, Qt::Key_Return);
    QTest::keyClicks(w.PUEdit, Price);
    QTest::keyClick(w.PUEdit, Qt::Key_Return);
}

// Shows the editor, starts a document with Ctrl and the keypad plus, and enters the customer. It
// has to run before TypeLine(), which counts on an open document.
void NewDocument(TSalesEditor &w, const QString &Customer)
{
    w.resize(1300, 640);
    w.move(20, 20);
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    w.rxClient->setFocus();
    w.rxClient->selectAll();
    QTest::keyClicks(w.rxClient, Customer);
    QTest::keyClick(w.rxClient, Qt::Key_Return);
    // Return may have moved the focus away from the customer box, so F4 is sent to whichever
    // widget holds it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--shot")));
    // Index 0 is the program's own name, and -1 means that the option is absent, hence the test
    // for more than 0.
    if (at > 0 && at + 1 < args.size())
        g_dir = args[at + 1];
    DocumentFixture f;
    if (!f.ok)
        return 1;
    {
        TBLF note;
        NewDocument(note, QStringLiteral("C001"));
        TypeLine(note, QStringLiteral("CAF-01"), QStringLiteral("3"), QStringLiteral("12,5"));
        TypeLine(note, QStringLiteral("SUC-02"), QStringLiteral("2"), QStringLiteral("10"));
        // Typing a single letter shows the product list; Escape puts it away again before the page
        // is changed.
        QTest::keyClicks(note.rxRef, QStringLiteral("T"));
        Shot(QStringLiteral("note-products.png"));
        QTest::keyClick(note.rxRef, Qt::Key_Escape);
        note.Pages->setCurrentIndex(0);
        Shot(QStringLiteral("note-list.png"));

        // Shown with show(), not exec(), so the script keeps control and can take the picture and
        // call the button's handler itself. Being declared after its parent, the dialog is
        // destroyed first and removes itself from the parent's children, so it is not deleted
        // twice.
        TCreateFactureF convert(&note);
        convert.SetSource(note.Data->BL, 0);
        convert.show();
        convert.move(300, 200);
        Shot(QStringLiteral("conversion.png"));
        convert.ConvertBtnClick();
    }
    {
        TFactureF invoice;
        NewDocument(invoice, QStringLiteral("C002"));
        TypeLine(invoice, QStringLiteral("THE-03"), QStringLiteral("4"), QStringLiteral("8"));
        Shot(QStringLiteral("invoice.png"));
        invoice.Pages->setCurrentIndex(0);
        Shot(QStringLiteral("invoice-list.png"));
    }
    // Declared outside the blocks because the order made from the quote is looked up again in the
    // orders list, after the quote editor is gone.
    int order = 0;
    {
        TFDevis quote;
        NewDocument(quote, QStringLiteral("C001"));
        TypeLine(quote, QStringLiteral("CAF-01"), QStringLiteral("6"), QStringLiteral("12,5"));
        TypeLine(quote, QStringLiteral("THE-03"), QStringLiteral("4"), QStringLiteral("8"));
        Shot(QStringLiteral("quote.png"));
        quote.Pages->setCurrentIndex(0);
        Shot(QStringLiteral("quote-list.png"));
        TCreateBCC convert(&quote);
        convert.SetSource(quote.Data->Devis, 100);
        convert.show();
        convert.move(300, 200);
        Shot(QStringLiteral("quote-conversion.png"));
        convert.ConvertBtnClick();
        // Read here, while the dialog still exists.
        order = convert.Converted;
    }
    {
        TBCCF orders;
        NewDocument(orders, QStringLiteral("C002"));
        TypeLine(orders, QStringLiteral("SUC-02"), QStringLiteral("10"), QStringLiteral("2,2"));
        QTest::keyClicks(orders.rxRef, QStringLiteral("C"));
        Shot(QStringLiteral("order-products.png"));
        QTest::keyClick(orders.rxRef, Qt::Key_Escape);
        orders.Pages->setCurrentIndex(0);
        // Makes the order converted from the quote the current one in the list picture.
        orders.Data->BC->Locate(QStringLiteral("CODE"), order);
        Shot(QStringLiteral("order-list.png"));
    }
    {
        TBLF note;
        // The same customer as on the quote above, whose order for 6 CAF-01 and 4 THE-03 has not
        // been delivered in this run and so can be listed as pending.
        NewDocument(note, QStringLiteral("C001"));
        note.Corps->setCurrentWidget(note.Commandes);
        note.Commandes->Reliquats->eLIV->setFocus();
        QTest::keyClicks(note.Commandes->Reliquats->eLIV, QStringLiteral("4"));
        Shot(QStringLiteral("pending-orders.png"));
    }
    return 0;
}
