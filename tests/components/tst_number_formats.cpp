#include "components/GraphBtn.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QLocale>
#include <QtTest>

// What a number looks like wherever it is shown: an amount with the currency's two decimals, a
// unit price with the company's price decimals, a quantity with at most the quantity decimals,
// a rate followed by "%"; the same text in a grid's cell and in an edit that does not have the
// focus, without thousands separators nor "%" in the edit being typed in. A point typed in a
// number box is the decimal comma.
class TestNumberFormats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void shownInGridAndEdit_data();
    void shownInGridAndEdit();
    void discountPerUnitShownAsAmount();
    void ownFormatWins();
    void numberBoxTakesAPointAsComma_data();
    void numberBoxTakesAPointAsComma();

private:
    std::unique_ptr<QWidget> m_form;
    TClientDataSet *m_data = nullptr;
    TDataSource *m_source = nullptr;
    TProGrid *m_grid = nullptr;
    QMap<TNumberKind, TqoDBEdit *> m_edits;
};

namespace
{
const char *fieldOf(TNumberKind Kind)
{
    switch (Kind) {
    case nkAmount:
        return "MHT";
    case nkPrice:
        return "PUHT";
    case nkQuantity:
        return "QTE";
    case nkPercent:
        return "TVA";
    case nkNone:
        break;
    }
    return "AUTRE";
}

QString g()
{
    return QLocale().groupSeparator();
}
} // namespace

void TestNumberFormats::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    m_form = std::make_unique<QWidget>();
    m_data = new TClientDataSet(m_form.get());
    for (TNumberKind k : {nkAmount, nkPrice, nkQuantity, nkPercent})
        m_data->FieldDefs() << TFieldDef(QString::fromLatin1(fieldOf(k)), ftFloat);
    m_data->FieldDefs() << TFieldDef(QStringLiteral("REMISE"), ftFloat)
                        << TFieldDef(QStringLiteral("TREMISE"), ftSmallint)
                        << TFieldDef(QStringLiteral("COUT"), ftFloat);
    m_data->CreateDataSet();
    for (TNumberKind k : {nkAmount, nkPrice, nkQuantity, nkPercent})
        m_data->FieldByName(QString::fromLatin1(fieldOf(k)))->setNumberKind(k);
    m_data->FieldByName(QStringLiteral("REMISE"))->setNumberKind(nkPercent, QStringLiteral("TREMISE"));
    m_data->Append();
    m_data->Post();
    m_source = new TDataSource(m_form.get());
    m_source->setDataSet(m_data);
    m_grid = new TProGrid(m_form.get());
    m_grid->setDataSource(m_source);
    for (TNumberKind k : {nkAmount, nkPrice, nkQuantity, nkPercent}) {
        m_grid->AddColumn()->setFieldName(QString::fromLatin1(fieldOf(k)));
        auto *e = new TqoDBEdit(m_form.get());
        e->setDataSource(m_source);
        e->setDataField(QString::fromLatin1(fieldOf(k)));
        m_edits[k] = e;
    }
    m_form->show();
}

void TestNumberFormats::cleanupTestCase()
{
    TField::setKindDecimals(2, 2, 3);
}

void TestNumberFormats::shownInGridAndEdit_data()
{
    QTest::addColumn<int>("priceDecimals");
    QTest::addColumn<int>("quantityDecimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");  // grid cell and unfocused edit
    QTest::addColumn<QString>("edited"); // the text the operator types over
    // Amounts: the currency's two decimals whatever the other decimals.
    QTest::newRow("amount 34,55") << 2 << 3 << 34.55 << int(nkAmount) << "34,55"
                                  << "34,55";
    QTest::newRow("amount rounded") << 2 << 3 << 111.2049 << int(nkAmount) << "111,20"
                                    << "111,20";
    QTest::newRow("amount thousands")
        << 4 << 3 << 8500000018.3 << int(nkAmount) << "8" + g() + "500" + g() + "000" + g() + "018,30"
        << "8500000018,30";
    QTest::newRow("amount negative") << 2 << 3 << -0.5 << int(nkAmount) << "-0,50"
                                     << "-0,50";
    // Unit prices: the price decimals, all of them.
    QTest::newRow("price 2 decimals") << 2 << 3 << 3.45454545 << int(nkPrice) << "3,45"
                                      << "3,45";
    QTest::newRow("price 4 decimals") << 4 << 3 << 7.72727273 << int(nkPrice) << "7,7273"
                                      << "7,7273";
    QTest::newRow("price whole") << 2 << 3 << 4.0 << int(nkPrice) << "4,00"
                                 << "4,00";
    QTest::newRow("price thousands") << 2 << 3 << 1250.5 << int(nkPrice) << "1" + g() + "250,50"
                                     << "1250,50";
    // Quantities: at most the quantity decimals, only those they have.
    QTest::newRow("quantity whole") << 2 << 3 << 10.0 << int(nkQuantity) << "10"
                                    << "10";
    QTest::newRow("quantity half") << 2 << 3 << 2.5 << int(nkQuantity) << "2,5"
                                   << "2,5";
    QTest::newRow("quantity 3 decimals") << 2 << 3 << 1.2346 << int(nkQuantity) << "1,235"
                                         << "1,235";
    QTest::newRow("quantity 2 decimals") << 2 << 2 << 1.2346 << int(nkQuantity) << "1,23"
                                         << "1,23";
    QTest::newRow("quantity negative") << 2 << 3 << -3.0 << int(nkQuantity) << "-3"
                                       << "-3";
    // Rates: "%" in grids and labels, never in the edit typed in.
    QTest::newRow("percent 10") << 2 << 3 << 10.0 << int(nkPercent) << QStringLiteral("10\u00A0%") << "10";
    QTest::newRow("percent 5,5") << 2 << 3 << 5.5 << int(nkPercent) << QStringLiteral("5,5\u00A0%") << "5,5";
    QTest::newRow("percent 0") << 2 << 3 << 0.0 << int(nkPercent) << QStringLiteral("0\u00A0%") << "0";
}

void TestNumberFormats::shownInGridAndEdit()
{
    QFETCH(int, priceDecimals);
    QFETCH(int, quantityDecimals);
    QFETCH(double, value);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QFETCH(QString, edited);
    TField::setKindDecimals(2, priceDecimals, quantityDecimals);
    TField *f = m_data->FieldByName(QString::fromLatin1(fieldOf(TNumberKind(kind))));
    m_data->Edit();
    f->setAsFloat(value);
    m_data->Post();
    QCOMPARE(f->DisplayText(), shown);
    QCOMPARE(f->Text(), edited);
    QCOMPARE(NumberText(value, TNumberKind(kind), true), shown);
    // The grid's cell.
    TDataSetTableModel *model = m_grid->Model();
    const int column = model->columnOf(f->FieldName());
    QVERIFY(column >= 0);
    QCOMPARE(model->data(model->index(0, column)).toString(), shown);
    // The edit without the focus, then with it: what is typed over.
    TqoDBEdit *e = m_edits.value(TNumberKind(kind));
    QCOMPARE(e->text(), shown);
    QApplication::setActiveWindow(m_form.get());
    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    QCOMPARE(e->text(), edited);
    m_grid->setFocus();
    QTRY_VERIFY(!e->hasFocus());
    QCOMPARE(e->text(), shown);
    // Nothing typed: the value is kept whole.
    QCOMPARE(f->AsFloat(), value);
}

void TestNumberFormats::discountPerUnitShownAsAmount()
{
    TField::setKindDecimals(2, 2, 3);
    TField *r = m_data->FieldByName(QStringLiteral("REMISE"));
    m_data->Edit();
    r->setAsFloat(10);
    m_data->FieldByName(QStringLiteral("TREMISE"))->setAsInteger(0);
    m_data->Post();
    QCOMPARE(r->DisplayText(), QStringLiteral("10\u00A0%"));
    m_data->Edit();
    r->setAsFloat(0.5);
    m_data->FieldByName(QStringLiteral("TREMISE"))->setAsInteger(1);
    m_data->Post();
    QCOMPARE(r->DisplayText(), QStringLiteral("0,50"));
}

void TestNumberFormats::ownFormatWins()
{
    // A field given a format of its own, or no kind, keeps what it had.
    TField *f = m_data->FieldByName(QStringLiteral("MHT"));
    m_data->Edit();
    f->setAsFloat(2.5);
    m_data->Post();
    f->setDisplayFormat(QStringLiteral("0.000"));
    QCOMPARE(f->DisplayText(), QStringLiteral("2,500"));
    f->setDisplayFormat(QString());
    QCOMPARE(f->DisplayText(), QStringLiteral("2,50"));
    TField *cost = m_data->FieldByName(QStringLiteral("COUT"));
    QCOMPARE(cost->NumberKind(), nkNone);
}

void TestNumberFormats::numberBoxTakesAPointAsComma_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "4.50"
                           << "4,50" << 4.5;
    QTest::newRow("comma") << "4,50"
                           << "4,50" << 4.5;
    QTest::newRow("letters refused") << "1a2b"
                                     << "12" << 12.0;
    QTest::newRow("minus") << "-3"
                           << "-3" << -3.0;
}

void TestNumberFormats::numberBoxTakesAPointAsComma()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, value);
    TIntEditor box(m_form.get());
    box.setMinValue(-100);
    box.show();
    QApplication::setActiveWindow(m_form.get());
    box.setFocus();
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), shown);
    QCOMPARE(box.Value(), value);
}

QTEST_MAIN(TestNumberFormats)
#include "tst_number_formats.moc"
