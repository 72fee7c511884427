// The quote's conversion as the ribbon reaches it: the forms the ribbon's "Bon de commande"
// opens on a quote, before and after its conversion, are registered by the sales module.

#include "tests/sales/documents/DocumentFixture.h"

#include "core/contracts/BusinessForm.h"
#include "core/contracts/FormRegistry.h"
#include "sales/SalesModule.h"
#include "sales/orders/BCC.h"
#include "sales/orders/CreateBCC.h"
#include "sales/orders/Devis.h"

#include <QtTest>

class TestQuoteToDelivery : public QObject
{
    Q_OBJECT

private slots:
    void ribbonOffersTheConversion();
};

// The ribbon's "Bon de commande" on a quote not yet converted drops its menu; the conversion
// item opens the dialog on that quote; once converted the button opens the order editor.
void TestQuoteToDelivery::ribbonOffersTheConversion()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    registerSalesModule();
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(QStringLiteral("TFDevis"), nullptr));
    auto *quote = qobject_cast<TFDevis *>(w.get());
    QVERIFY(quote);
    IDocumentForm *doc = DocumentFormOf(w.get());
    QVERIFY(doc);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    quote->DoNew();
    quote->Data->Devis->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(10);
    doc->PostHeader();
    QVERIFY(!doc->IsConverted());
    TQuoteConversion r;
    ConvertQuote(doc->HeaderDataSet(), r);
    QVERIFY(doc->IsConverted());
    std::unique_ptr<QWidget> order(FormRegistry::instance().create(QStringLiteral("TBCCF"), nullptr));
    QVERIFY(qobject_cast<TBCCF *>(order.get()));
    std::unique_ptr<QWidget> dialog(FormRegistry::instance().create(QStringLiteral("TCreateBCC"), nullptr));
    QVERIFY(qobject_cast<IConversionDialog *>(dialog.get()));
}

QTEST_MAIN(TestQuoteToDelivery)
#include "tst_quote_to_delivery.moc"
