#include "tests/operator/LinePageSteps.h"
#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/Recherche.h"
#include "core/mainwindow/TMF.h"
#include "documents/editor/LineComment.h"
#include "documents/editor/LineOperations.h"
#include "components/qoSpeedButton.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/LinePages.h"

#include <QApplication>
#include <cstdio>
#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// The pages under the lines of receipts and purchase invoices as the operator works them: a
// line's comment typed after its button and saved from the editor's toolbar, the deviations
// typed over their own page; then, signed in as a user whose documents are locked, both refused
// in French with what was typed kept and nothing stored. The folder is read back after each step.
class TestPurchaseLinePages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void deviations_data();
    void deviations();
    void comments_data();
    void comments();
    void orderNoteAndColour();
    void lockedLineNotDeleted();

private:
    QMap<QString, int> m_documents; // the document typed for each kind, by the administrator
};

namespace
{

constexpr int Coca = 4; // "COCA33"
constexpr int Beer = 6; // "BIERE25"
const QString Waiter = QStringLiteral("Lucas (serveur)");

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

bool IsInvoice(const QString &Kind)
{
    return Kind == QLatin1String("invoice");
}

// The window of Kind ("receipt" or "invoice") from "Documents d'achat".
TBE *OpenKind(const QString &Kind)
{
    return IsInvoice(Kind)
               ? PurchaseSteps::Open<TBE>(QStringLiteral("Facture d'achat"), QStringLiteral("TFactureAchatF"))
               : PurchaseSteps::Open<TBE>(QStringLiteral("Bon d'entrée"), QStringLiteral("TBE"));
}

// A new document of Kind with a line of beer and one of Coca-Cola, 2 at 3 each, typed by keys:
// its code, or 0.
int TypeDocument(const QString &Kind)
{
    TBE *w = OpenKind(Kind);
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau"))) {
        fprintf(stderr, "line pages: no new %s\n", qPrintable(Kind));
        return 0;
    }
    Operator::Settle(50);
    Operator::Key(Qt::Key_Return);
    if (!PurchaseSteps::ChooseSupplier(w->TiersCode)) {
        fprintf(stderr, "line pages: no supplier on the %s\n", qPrintable(Kind));
        return 0;
    }
    if (!Operator::FocusOn(w->eDate)) {
        fprintf(stderr, "line pages: the date of the %s cannot be reached\n", qPrintable(Kind));
        return 0;
    }
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    for (const QString &product : {QStringLiteral("BIERE"), QStringLiteral("COCA")}) {
        if (Operator::Focus() != static_cast<QWidget *>(w->rxREF)) {
            fprintf(stderr, "line pages: %s typed in %s\n", qPrintable(product),
                    qPrintable(Operator::FocusName()));
            return 0;
        }
        Operator::Enter(product);
        Operator::Enter(QStringLiteral("2"));
        Operator::Enter(QStringLiteral("3"));
        Operator::Settle(100);
    }
    if (!Operator::Messages().isEmpty()) {
        fprintf(stderr, "line pages: %s\n", qPrintable(Shown()));
        return 0;
    }
    const int code = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (Operator::Value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT IN (%2, %3)")
                            .arg(code)
                            .arg(Beer)
                            .arg(Coca))
            .toInt() != 2)
        fprintf(stderr, "line pages: the %s's lines were not written\n", qPrintable(Kind));
    return code;
}

// The stored document Code of Kind, from its list (Ctrl+F, a double click on its row), standing
// on the line of Product: the window, or nullptr.
TBE *OpenDocument(const QString &Kind, int Code, int Product)
{
    TBE *w = OpenKind(Kind);
    if (!w)
        return nullptr;
    if (w->Pages->currentIndex() != 0) {
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(50);
    }
    if (!Operator::ClickRow(w->GC, QStringLiteral("CODE"), Code, 1, true) ||
        !Operator::WaitFor([w] { return w->Pages->currentIndex() == 1; }, 3000) ||
        w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger() != Code ||
        !Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), Product, 1))
        return nullptr;
    return w;
}

QVariant Stored(const char *Column, int Document, int Product)
{
    return Operator::Value(QStringLiteral("SELECT %1 FROM DETAILSBR WHERE NBON=%2 AND PRODUIT=%3")
                               .arg(QString::fromLatin1(Column))
                               .arg(Document)
                               .arg(Product));
}

// Signs in as the waiter, given the purchase documents and no change to a stored document, or
// back as the administrator.
bool SignInAs(bool Locked)
{
    if (!Locked)
        return Operator::ActiveClass().isEmpty() || Operator::ChangeUser(QStringLiteral("Administrateur"));
    // rights 504 ("Bon d'entrée", "Facture d'achat") and 505; no delay to change documents
    return Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V5=BIN_OR(COALESCE(V5, 0), 24), BLOCAGE=0 "
                                         "WHERE CODE=2")) &&
           Operator::ChangeUser(Waiter, QStringLiteral("LUCAS"));
}

const QString Locked = QStringLiteral("Enregistrement verrouillé.");

} // namespace

void TestPurchaseLinePages::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    for (const QString &kind : {QStringLiteral("receipt"), QStringLiteral("invoice")}) {
        Operator::ClearMessages();
        const int code = TypeDocument(kind);
        QVERIFY2(code != 0,
                 qPrintable(kind + QLatin1Char(' ') + Shown() + QLatin1Char(' ') + Operator::ActiveClass()));
        m_documents[kind] = code;
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(50);
    }
}

// "Ecarts": a deviation typed on the first line and Enter: stored, the next line shown in the
// same edit; Up stores that one and comes back; Esc gives back what is stored; the insert line
// takes none. Locked: the refusal, nothing stored, the typing kept on the same line.
void TestPurchaseLinePages::deviations_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("receipt") << false;
    QTest::newRow("receipt, locked") << true;
}

void TestPurchaseLinePages::deviations()
{
    QFETCH(bool, locked);
    QVERIFY(SignInAs(locked));
    const int code = m_documents.value(QStringLiteral("receipt"));
    Operator::ClearMessages();
    TBE *w = OpenDocument(QStringLiteral("receipt"), code, Beer);
    QVERIFY(w);
    QVERIFY(w->LinePages.Deviations);
    if (!locked) {
        LinePageSteps::TypeDeviations(
            w->LinePages, w->Bas, w->Data->DetailsBE, Beer, Coca,
            [code](int Product) { return Stored("ECART", code, Product).toDouble(); });
        // the insert line takes none
        Operator::Key(Qt::Key_Down);
        Operator::Key(Qt::Key_Down);
        QVERIFY(w->Data->IsPlaceholderLine());
        QVERIFY(!w->LinePages.Deviations->eEcart->isVisible());
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        return;
    }
    LinePageSteps::DeviationRefused(w->LinePages, w->Bas, w->Data->DetailsBE, Beer, [code](int Product) {
        return Stored("ECART", code, Product).toDouble();
    });
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// The line's comment button, the comment typed on the comment page and saved: stored on that
// line only, the lines shown again, and the comment shown again on the page for that line; the
// insert line's comment cannot be typed. Locked: the refusal, nothing stored, the typing kept on
// the page until Escape.
void TestPurchaseLinePages::comments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("locked");
    QTest::newRow("receipt") << "receipt" << false;
    QTest::newRow("purchase invoice") << "invoice" << false;
    QTest::newRow("purchase invoice, locked") << "invoice" << true;
}

void TestPurchaseLinePages::comments()
{
    QFETCH(QString, kind);
    QFETCH(bool, locked);
    QVERIFY(SignInAs(locked));
    const int code = m_documents.value(kind);
    Operator::ClearMessages();
    TBE *w = OpenDocument(kind, code, Coca);
    QVERIFY(w);
    // an invoice keeps no deviations
    QCOMPARE(w->LinePages.Deviations == nullptr, IsInvoice(kind));
    const QString before = Stored("INFOSBE", code, Coca).toString();
    const QString note = locked ? QStringLiteral("Colis perdu") : QStringLiteral("Carton ouvert");
    QCOMPARE(w->Operations->InfosLine, w->InfosLineBE);
    TLineComment *page = LinePageSteps::TypeComment(w->Operations, note);
    QVERIFY(page);
    if (locked) {
        QCOMPARE(Operator::Messages().size(), 1);
        QVERIFY2(Operator::Messages().first().startsWith(Locked), qPrintable(Shown()));
        QCOMPARE(Stored("INFOSBE", code, Coca).toString(), before);
        QVERIFY(page->isVisible());
        QVERIFY(page->Infos->toPlainText().contains(note));
        QVERIFY(w->Data->DetailsBE->State() != dsEdit);
        // Escape gives the typing up and shows the lines again.
        Operator::Key(Qt::Key_Escape);
        QCOMPARE(w->Bas->currentIndex(), 0);
        QCOMPARE(Stored("INFOSBE", code, Coca).toString(), before);
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        return;
    }
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Stored("INFOSBE", code, Coca).toString().contains(QStringLiteral("Carton ouvert")));
    QVERIFY(Stored("INFOSBE", code, Beer).isNull());
    QCOMPARE(w->Bas->currentIndex(), 0);
    // Shown again, the stored comment comes back on its page.
    QVERIFY(Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), Coca, 1));
    Operator::Click(w->InfosLineBE);
    Operator::Settle(50);
    QVERIFY(page->Infos->toPlainText().contains(QStringLiteral("Carton ouvert")));
    Operator::Key(Qt::Key_Escape);
    // the insert line has no comment to take
    QVERIFY(Operator::ClickRow(w->GrilleBE, QStringLiteral("PRODUIT"), 2147483647, 1));
    QVERIFY(w->Data->IsPlaceholderLine());
    QVERIFY(!w->InfosLineBE->isVisible());
    if (!IsInvoice(kind)) {
        QVERIFY(Operator::ShowTab(w->Bas, QStringLiteral("Commentaires")));
        QVERIFY(page->Infos->isReadOnly());
        QVERIFY(!page->Enregistrer->isEnabled());
    }
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// A supplier order's line takes its notes and colour on the same comment page: the colour
// chosen by keys in "Couleur :", both stored on that line only; shown again for the line, and
// "Annuler" leaves them as stored. The page stands beside the lines.
void TestPurchaseLinePages::orderNoteAndColour()
{
    QVERIFY(SignInAs(false));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE OR INSERT INTO COULEURS (CODE, COULEUR) VALUES (3, 'Rouge') "
                                      "MATCHING (CODE)")));
    Operator::ClearMessages();
    TBCFF *w =
        PurchaseSteps::NewOrder({{QStringLiteral("BIERE25"), QStringLiteral("24"), QStringLiteral("1,10")},
                                 {QStringLiteral("COCA33"), QStringLiteral("12"), QStringLiteral("0,60")}});
    QVERIFY(w);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int order = w->Data->BC->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const auto stored = [order](const char *Column, int Product) {
        return Operator::Value(QStringLiteral("SELECT %1 FROM DETAILSBCF WHERE BC=%2 AND PRODUIT=%3")
                                   .arg(QString::fromLatin1(Column))
                                   .arg(order)
                                   .arg(Product));
    };
    QVERIFY(Operator::ClickRow(w->dProfGrid, QStringLiteral("PRODUIT"), Beer, 1));
    QCOMPARE(w->Operations->InfosLine, w->InfosLine);
    TLineComment *page = w->Operations->Commentaires;
    QVERIFY(page->Couleur);
    Operator::Click(w->InfosLine);
    Operator::Settle(50);
    QCOMPARE(w->Details->currentWidget(), static_cast<QWidget *>(page));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(page->Infos));
    Operator::Type(QStringLiteral("Livrer le matin"));
    QVERIFY(Operator::FocusOn(page->Couleur)); // the click drops the list down
    Operator::Type(QStringLiteral("Rouge"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(page->Couleur->currentText(), QStringLiteral("Rouge"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Enregistrer"), page));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->Details->currentIndex(), 0);
    QVERIFY(stored("INFOSBCF", Beer).toString().contains(QStringLiteral("Livrer le matin")));
    QCOMPARE(stored("COULEUR", Beer).toInt(), 3);
    QVERIFY(stored("INFOSBCF", Coca).isNull());
    QCOMPARE(stored("COULEUR", Coca).toInt(), int(TPurchaseFrame::Placeholder)); // the table's "none"
    // Shown again with the line's own colour; the other line has none.
    Operator::Click(w->InfosLine);
    Operator::Settle(50);
    QVERIFY(page->Infos->toPlainText().contains(QStringLiteral("Livrer le matin")));
    QCOMPARE(page->Couleur->currentText(), QStringLiteral("Rouge"));
    Operator::Type(QStringLiteral(" et le soir"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler"), page));
    Operator::Settle(50);
    QVERIFY(!stored("INFOSBCF", Beer).toString().contains(QStringLiteral("le soir")));
    QVERIFY(Operator::ClickRow(w->dProfGrid, QStringLiteral("PRODUIT"), Coca, 1));
    Operator::Click(w->InfosLine);
    Operator::Settle(50);
    QCOMPARE(page->Couleur->currentIndex(), 0);
    QVERIFY(page->Infos->toPlainText().isEmpty());
    Operator::Key(Qt::Key_Escape);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// "Supprime cette ligne" on a locked document: the lock's refusal is said before any question,
// and the line stays stored.
void TestPurchaseLinePages::lockedLineNotDeleted()
{
    QVERIFY(SignInAs(true));
    const int code = m_documents.value(QStringLiteral("receipt"));
    Operator::ClearMessages();
    TBE *w = OpenDocument(QStringLiteral("receipt"), code, Beer);
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprime cette ligne"), w->GrilleBE));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().startsWith(Locked), qPrintable(Shown()));
    QVERIFY(!Stored("QTE", code, Beer).isNull());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

OPERATOR_TEST_MAIN(TestPurchaseLinePages)
#include "tst_purchase_line_pages.moc"
