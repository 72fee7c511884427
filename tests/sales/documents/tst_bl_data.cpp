// The delivery-note frame: who may change a note, how notes are numbered, how a typed line
// is priced and written, the operations over every line, and deleting a note whole.

#include "DocumentFixture.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "sales/documents/BL_Data.h"
#include "sales/documents/Facture_Data.h"
#include "sales/documents/SalesPricing.h"

#include <QtTest>

namespace
{

TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

// A new note for customer 10 dated today in the open year, saved as number Numero.
void NewNote(TBLDM &bl, int Numero = 1, int Client = 10)
{
    if (!bl.BL->Active())
        bl.BL->Open();
    bl.BL->Append();
    F(bl.BL, "CLIENT")->setAsInteger(Client);
    F(bl.BL, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    bl.PostBL(Numero);
    bl.OpenDetails();
}

void NewDocument(TSalesDocumentData &d, int Numero = 1)
{
    d.Header->Open();
    d.Header->Append();
    F(d.Header, "CLIENT")->setAsInteger(10);
    F(d.Header, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    d.PostHeader(Numero);
    d.OpenDetails();
}

void ToNewProductRow(TSalesDocumentData &bl)
{
    QVERIFY(bl.Lines->Locate(QStringLiteral("PRODUIT;BL"), QVariantList{2147483647, 0}));
}

// A new note with its product list open, at the row where a new line is typed.
void NoteAtItsNewLine(TBLDM &bl)
{
    bl.Produits->Open();
    NewNote(bl);
    ToNewProductRow(bl);
}

// The note's product lines as "product:qty@price", in display order.
QStringList LinesOf(DocumentFixture &f, TSalesDocumentData &bl)
{
    return f.lines(QStringLiteral("DETAILBL"), QStringLiteral("BL"), QStringLiteral("NAUTO"),
                   F(bl.Header, "CODE")->Value());
}

} // namespace

class TestBLData : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        PrintingFlag = false;
        LastBLCode = 0;
    }

    void editLock_data();
    void editLock();
    void numbering_data();
    void numbering();
    void confirmPrices_data();
    void confirmPrices();
    void repeatedProduct_data();
    void repeatedProduct();
    void minimumAndZeroPrice_data();
    void minimumAndZeroPrice();
    void unchangedLineWritesNothing();
    void refusalsNameTheirEdit_data();
    void refusalsNameTheirEdit();
    void operationsOverLines_data();
    void operationsOverLines();
    void discountAmountToTheCent_data();
    void discountAmountToTheCent();
    void discountRateCountsTheMultiplierOnce_data();
    void discountRateCountsTheMultiplierOnce();
    void deletingANoteIsAllOrNothing();
    void tariffTable_data();
    void tariffTable();
};

// ---- Edit lock ---------------------------------------------------------------------------

void TestBLData::editLock_data()
{
    QTest::addColumn<QString>("delay"); // the user's BLOCAGE_BL, "NULL" for none
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("stored"); // a stored note (else one being inserted)
    QTest::addColumn<int>("ageDays"); // age of the note's date
    QTest::addColumn<bool>("printed");
    QTest::addColumn<bool>("savedLast");
    QTest::addColumn<bool>("runner"); // the report runner is stamping it
    QTest::addColumn<int>("expected");

    QTest::newRow("no delay, stored") << "NULL" << 2 << true << 30 << true << false << false << 0;
    QTest::newRow("negative, printed") << "-1" << 2 << true << 0 << true << false << false << 2;
    QTest::newRow("negative, not printed") << "-1" << 2 << true << 0 << false << false << false << 0;
    QTest::newRow("zero, stored") << "0" << 2 << true << 0 << false << false << false << 2;
    QTest::newRow("zero, saved last") << "0" << 2 << true << 0 << false << true << false << 0;
    QTest::newRow("zero, new") << "0" << 2 << false << 0 << false << false << false << 0;
    QTest::newRow("positive, within") << "5" << 2 << true << 5 << false << false << false << 0;
    QTest::newRow("positive, expired") << "5" << 2 << true << 6 << false << false << false << 2;
    QTest::newRow("positive, new with an old date") << "5" << 2 << false << 6 << false << false << false << 2;
    QTest::newRow("administrator") << "-1" << 1 << true << 0 << true << false << false << 0;
    QTest::newRow("runner shown") << "-1" << 2 << true << 0 << true << false << true << 0;
}

void TestBLData::editLock()
{
    QFETCH(QString, delay);
    QFETCH(int, user);
    QFETCH(bool, stored);
    QFETCH(int, ageDays);
    QFETCH(bool, printed);
    QFETCH(bool, savedLast);
    QFETCH(bool, runner);
    QFETCH(int, expected);
    DocumentFixture f(user, QStringLiteral("BLOCAGE_BL=%1").arg(delay));
    QVERIFY(f.ok);
    const QDate day = WorkingDate().addDays(-ageDays);
    f.folder.exec(
        QStringLiteral("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, DETAIL, CLIENT, COMMERCIAL, OPDATE, "
                       "PRINTED, PFX) VALUES (500, 1, 3, 0, 10, %1, '%2', %3, 0)")
            .arg(user)
            .arg(day.toString(Qt::ISODate))
            .arg(printed ? 1 : 0));
    TBLDM bl;
    bl.QBL->setSQL(QStringLiteral("SELECT * FROM BL WHERE CODE=500"));
    bl.BL->Open();
    if (!stored) {
        bl.BL->Append();
        F(bl.BL, "OPDATE")->setAsDateTime(QDateTime(day, QTime(0, 0)));
    }
    if (savedLast)
        LastBLCode = 500;
    PrintingFlag = runner;
    QCOMPARE(bl.CanBL(), expected);
    if (stored && expected != 0) {
        // Every post of the note is refused with the delay's message, the change undone.
        bl.BL->Edit();
        F(bl.BL, "NBC")->setAsString(QStringLiteral("X"));
        try {
            bl.BL->Post();
            QFAIL("a locked note was posted");
        } catch (const Exception &e) {
            QVERIFY(e.Message.contains(QStringLiteral("Le délai qui vous est alloué est expiré.")));
        }
        QCOMPARE(bl.BL->State(), dsBrowse);
    }
}

// ---- Numbering ---------------------------------------------------------------------------

void TestBLData::numbering_data()
{
    QTest::addColumn<QStringList>("existing"); // "yearOffset:detail:complement:number:prefix"
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("expected");
    QTest::newRow("first of the year") << QStringList{} << 0 << 1;
    QTest::newRow("after note 7") << QStringList{QStringLiteral("0:0:3:7:0")} << 0 << 8;
    QTest::newRow("prefixes keep their series")
        << QStringList{QStringLiteral("0:0:3:7:0"), QStringLiteral("0:0:3:3:1")} << 1 << 4;
    QTest::newRow("another prefix starts at 1") << QStringList{QStringLiteral("0:0:3:7:0")} << 2 << 1;
    QTest::newRow("other years do not count") << QStringList{QStringLiteral("-1:0:3:40:0")} << 0 << 1;
    QTest::newRow("other document kinds do not count")
        << QStringList{QStringLiteral("0:7:10:12:0")} << 0 << 1;
}

void TestBLData::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(int, prefix);
    QFETCH(int, expected);
    DocumentFixture f;
    QVERIFY(f.ok);
    f.addDocuments(existing, 600);
    TBLDM bl;
    QCOMPARE(bl.NextBL(prefix), expected);
    // The number typed becomes the note's at its first post; its key is drawn then.
    bl.BL->Open();
    bl.BL->Append();
    F(bl.BL, "CLIENT")->setAsInteger(10);
    F(bl.BL, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    F(bl.BL, "PFX")->setAsInteger(prefix);
    bl.PostBL(expected);
    QCOMPARE(
        f.value(QStringLiteral("SELECT NUMERO FROM BL WHERE CODE=?"), {F(bl.BL, "CODE")->Value()}).toInt(),
        expected);
    QCOMPARE(LastBLCode, F(bl.BL, "CODE")->AsInteger());
    QCOMPARE(bl.NextBL(prefix), expected + 1);
}

// ---- Confirming typed lines --------------------------------------------------------------

void TestBLData::confirmPrices_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("vat");
    QTest::addColumn<bool>("ttc");
    QTest::addColumn<double>("stored");
    QTest::newRow("excluding tax") << 21 << 100.0 << 19.0 << false << 100.0;
    QTest::newRow("TTC 119 at 19 %") << 21 << 119.0 << 19.0 << true << 100.0;
    QTest::newRow("TTC 120 with TIC 2 at 18 %") << 22 << 120.0 << 18.0 << true << 100.0;
    QTest::newRow("rounded to the price decimals") << 21 << 10.0 / 3 << 19.0 << false << 3.33;
}

void TestBLData::confirmPrices()
{
    QFETCH(int, product);
    QFETCH(double, typed);
    QFETCH(double, vat);
    QFETCH(bool, ttc);
    QFETCH(double, stored);
    DocumentFixture f;
    QVERIFY(f.ok);
    TBLDM bl;
    NoteAtItsNewLine(bl);
    QCOMPARE(bl.ConfirmLine(Typed(product, 2, typed, vat, ttc)).What, TLineOutcome::Written);
    QCOMPARE(LinesOf(f, bl), QStringList{QStringLiteral("%1:2@%2").arg(product).arg(stored)});
    // The header's totals are the database's, read back after the post.
    QCOMPARE(F(bl.BL, "MHT")->AsFloat(), 2 * stored);
}

void TestBLData::repeatedProduct_data()
{
    QTest::addColumn<int>("answer"); // 1 add, 4 modify, 2 cancel
    QTest::addColumn<int>("product");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("add to quantities") << 1 << 21 << QStringList{QStringLiteral("21:5@16")};
    // A price multiplier other than 1 leaves the weighted price as it is.
    QTest::newRow("add, price multiplier 6") << 1 << 23 << QStringList{QStringLiteral("23:5@16")};
    QTest::newRow("modify") << 4 << 21 << QStringList{QStringLiteral("21:2@10")};
    QTest::newRow("cancel") << 2 << 21 << QStringList{QStringLiteral("21:3@20")};
}

void TestBLData::repeatedProduct()
{
    QFETCH(int, answer);
    QFETCH(int, product);
    QFETCH(QStringList, lines);
    DocumentFixture f;
    QVERIFY(f.ok);
    SkipDuplicateLineDialog = false;
    TBLDM bl;
    NoteAtItsNewLine(bl);
    QCOMPARE(bl.ConfirmLine(Typed(product, 3, 20)).What, TLineOutcome::Written);
    ToNewProductRow(bl);
    TSalesDocumentData::TTypedLine t = Typed(product, 2, 10);
    TLineOutcome o = bl.ConfirmLine(t);
    QCOMPARE(o.What, TLineOutcome::Ask);
    QCOMPARE(o.Asked, TLineOutcome::Duplicate);
    QCOMPARE(LinesOf(f, bl), QStringList{QStringLiteral("%1:3@20").arg(product)});
    t.Answers.Duplicate = answer;
    o = bl.ConfirmLine(t);
    QCOMPARE(o.What, answer == 2 ? TLineOutcome::Refused : TLineOutcome::Written);
    QCOMPARE(LinesOf(f, bl), lines);
    SkipDuplicateLineDialog = true;
}

void TestBLData::minimumAndZeroPrice_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("forbidden"); // "Interdire la vente à des prix inférieurs au prix minimal"
    QTest::addColumn<bool>("answer");    // "Oui" to the question
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("written");
    const QString below =
        QStringLiteral("Le prix que vous avez introduit est inférieur au prix minimal autorisé.\r"
                       "Désirez-vous continuer ?");
    QTest::newRow("below minimum, forbidden")
        << 40.0 << true << true << QString()
        << QStringLiteral("Vous n'êtes pas autorisé à affecter un prix inférieur au prix minimal autorisé.")
        << false;
    QTest::newRow("below minimum, accepted") << 40.0 << false << true << below << QString() << true;
    QTest::newRow("below minimum, declined") << 40.0 << false << false << below << QString() << false;
    QTest::newRow("at the minimum") << 50.0 << false << true << QString() << QString() << true;
}

void TestBLData::minimumAndZeroPrice()
{
    QFETCH(double, price);
    QFETCH(bool, forbidden);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, refusal);
    QFETCH(bool, written);
    DocumentFixture f;
    QVERIFY(f.ok);
    // Tariff 1 of product 21 sells at 60 with a minimum of 50 (cost 40 plus 25 %).
    f.folder.exec(QStringLiteral("UPDATE PRODUITS SET CMUP=40, MINMARGE=25, TMARGE=0 WHERE CODE=21"));
    f.folder.exec(
        QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR) VALUES (21, 1, 1, 60)"));
    OptTypeGest[Gest::ForbidBelowMinimumPrice] = forbidden;
    TBLDM bl;
    NoteAtItsNewLine(bl);
    PriceResult check;
    GetPrice(10, 21, 1, check);
    QCOMPARE(check.PrixMin, 50.0);
    QStringList asked;
    TSalesDocumentData::TTypedLine t = Typed(21, 1, price);
    TLineOutcome o = bl.ConfirmLine(t);
    if (o.What == TLineOutcome::Ask) {
        asked << o.Text;
        QCOMPARE(o.Asked, TLineOutcome::BelowMinimum);
        QCOMPARE(LinesOf(f, bl).size(), 0);
        t.Answers.BelowMinimum = answer;
        o = bl.ConfirmLine(t);
    }
    OptTypeGest[Gest::ForbidBelowMinimumPrice] = false;
    QCOMPARE(asked, question.isEmpty() ? QStringList{} : QStringList{question});
    QCOMPARE(o.What, written ? TLineOutcome::Written : TLineOutcome::Refused);
    QCOMPARE(o.Text, refusal);
    // A declined price is typed again.
    if (!written && refusal.isEmpty())
        QCOMPARE(o.Focus, TLineField::Price);
    QCOMPARE(LinesOf(f, bl).size(), written ? 1 : 0);
}

void TestBLData::unchangedLineWritesNothing()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    TBLDM bl;
    NoteAtItsNewLine(bl);
    QCOMPARE(bl.ConfirmLine(Typed(21, 2, 10)).What, TLineOutcome::Written);
    QVERIFY(bl.DetailsBL->Locate(QStringLiteral("PRODUIT"), 21));
    QCOMPARE(bl.ConfirmLine(Typed(0, 2, 10)).What, TLineOutcome::Unchanged);
    QCOMPARE(bl.DetailsBL->State(), dsBrowse);
    // Zero quantity is sent back to the operator; a changed price is written.
    TLineOutcome o = bl.ConfirmLine(Typed(0, 0, 10));
    QCOMPARE(o.What, TLineOutcome::Refused);
    QCOMPARE(o.Text, QString());
    QCOMPARE(o.Focus, TLineField::Quantity);
    QCOMPARE(bl.ConfirmLine(Typed(0, 2, 12)).What, TLineOutcome::Written);
    QCOMPARE(LinesOf(f, bl), QStringList{QStringLiteral("21:2@12")});
    // A customer who is gone stops the line before anything is written.
    bl.BL->Edit();
    F(bl.BL, "CLIENT")->setValue(QVariant());
    o = bl.ConfirmLine(Typed(0, 3, 12));
    QCOMPARE(o.What, TLineOutcome::Refused);
    QVERIFY2(o.Text.startsWith(QStringLiteral("Vous devez renseigner le bénificiaire")), qPrintable(o.Text));
    QCOMPARE(o.Focus, TLineField::Header);
    QCOMPARE(LinesOf(f, bl), QStringList{QStringLiteral("21:2@12")});
}

// What the operator typed wrong sends him back to that edit, with the reason, and writes
// nothing; a zero price is a question (asked only when the price is not under the minimum).
void TestBLData::refusalsNameTheirEdit_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("refusal"); // its start
    QTest::addColumn<int>("field");
    QTest::newRow("quantity beyond a line")
        << 21 << 2000000.0 << 10.0 << 0.0 << "Quantité trop élevée" << int(TLineField::Quantity);
    QTest::newRow("discount below nothing")
        << 21 << 1.0 << 10.0 << -5.0 << "Remise invalide" << int(TLineField::Discount);
    QTest::newRow("negative price") << 21 << 1.0 << -3.0 << 0.0 << "Prix négatif" << int(TLineField::Price);
    QTest::newRow("product unknown") << 99999 << 1.0 << 10.0 << 0.0 << "Produit introuvable."
                                     << int(TLineField::Product);
    QTest::newRow("zero price declined") << 21 << 1.0 << 0.0 << 0.0 << "" << int(TLineField::Price);
}

void TestBLData::refusalsNameTheirEdit()
{
    QFETCH(int, product);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(QString, refusal);
    QFETCH(int, field);
    DocumentFixture f;
    QVERIFY(f.ok);
    TBLDM bl;
    NoteAtItsNewLine(bl);
    TSalesDocumentData::TTypedLine t = Typed(product, quantity, price);
    t.Discount = discount;
    TLineOutcome o = bl.ConfirmLine(t);
    if (refusal.isEmpty()) {
        QCOMPARE(o.What, TLineOutcome::Ask);
        QCOMPARE(o.Asked, TLineOutcome::ZeroPrice);
        t.Answers.ZeroPrice = false;
        o = bl.ConfirmLine(t);
    }
    QCOMPARE(o.What, TLineOutcome::Refused);
    QVERIFY2(refusal.isEmpty() ? o.Text.isEmpty() : o.Text.startsWith(refusal), qPrintable(o.Text));
    QCOMPARE(int(o.Focus), field);
    QCOMPARE(LinesOf(f, bl), QStringList());
    if (refusal.isEmpty()) {
        // "Oui" to the same question writes the line at no price.
        t.Answers.ZeroPrice = true;
        QCOMPARE(bl.ConfirmLine(t).What, TLineOutcome::Written);
        QCOMPARE(LinesOf(f, bl), QStringList{QStringLiteral("21:1@0")});
    }
}

// ---- Operations over every line ----------------------------------------------------------

namespace
{

// The frame of a delivery note (Family 0) or of an invoice of that family, a new document begun.
std::unique_ptr<TSalesDocumentData> NewDocumentOf(int Family)
{
    std::unique_ptr<TSalesDocumentData> frame;
    if (Family == 0)
        frame = std::make_unique<TBLDM>();
    else
        frame = std::make_unique<TFactureDM>(Family);
    frame->Produits->Open();
    NewDocument(*frame);
    return frame;
}

} // namespace

// A document's discount typed as an amount (excluding tax) is that amount to the cent, whatever
// the rounding of each line's share, and the document's totals add up with it.
void TestBLData::discountAmountToTheCent_data()
{
    QTest::addColumn<int>("family");    // 0 delivery note, 10 product invoice
    QTest::addColumn<int>("perUnit");   // the lines whose discount is an amount per unit (a bit each)
    QTest::addColumn<double>("amount"); // typed
    // Lines of 100, 100 and 600: a rate gives each line a share that rounds up half a cent.
    QTest::newRow("one, delivery note") << 0 << 0 << 1.0;
    QTest::newRow("one, invoice") << 10 << 0 << 1.0;
    QTest::newRow("one, a line per unit") << 0 << 2 << 1.0;
    QTest::newRow("seven, every line per unit") << 10 << 7 << 7.0;
    QTest::newRow("a cent") << 0 << 0 << 0.01;
}

void TestBLData::discountAmountToTheCent()
{
    QFETCH(int, family);
    QFETCH(int, perUnit);
    QFETCH(double, amount);
    DocumentFixture f;
    QVERIFY(f.ok);
    const std::unique_ptr<TSalesDocumentData> frame = NewDocumentOf(family);
    TSalesDocumentData &bl = *frame;
    const int products[] = {21, 22, 23};
    for (int p : products) {
        ToNewProductRow(bl);
        QCOMPARE(bl.ConfirmLine(Typed(p, 1, 100)).What, TLineOutcome::Written);
    }
    for (int i = 0; i < 3; ++i)
        if (perUnit & (1 << i)) {
            QVERIFY(bl.Lines->Locate(QStringLiteral("PRODUIT"), products[i]));
            bl.Lines->Edit();
            F(bl.Lines, "TREMISE")->setAsInteger(1);
            bl.PostLine();
        }
    QCOMPARE(F(bl.Header, "MHT")->AsFloat(), 800.0);
    QVERIFY(bl.DiscountRate(amount) >= 0);
    bl.SpreadDiscountAmount(amount);
    const QString key = QString::number(F(bl.Header, "CODE")->AsInteger());
    const QVariant stored = f.value(QStringLiteral("SELECT REMISE FROM BL WHERE CODE=%1").arg(key));
    QCOMPARE(qRound64(stored.toDouble() * 100), qRound64(amount * 100));
    QCOMPARE(qRound64(F(bl.Header, "REMISE")->AsFloat() * 100), qRound64(amount * 100));
}

// A document's discount typed as a percentage is that share of every line, a line's price
// multiplier counted once: the folder already counts it in the units it multiplies a discount
// per unit by.
void TestBLData::discountRateCountsTheMultiplierOnce_data()
{
    QTest::addColumn<int>("family");   // 0 delivery note, 10 product invoice
    QTest::addColumn<bool>("perUnit"); // the line's discount is an amount per unit
    QTest::addColumn<double>("mprix"); // the line's price multiplier
    QTest::addColumn<double>("quantity");
    QTest::newRow("a percentage, multiplier 2.5") << 0 << false << 2.5 << 2.0;
    QTest::newRow("per unit, multiplier 1") << 0 << true << 1.0 << 2.0;
    QTest::newRow("per unit, multiplier 2.5") << 0 << true << 2.5 << 2.0;
    QTest::newRow("per unit, multiplier 0.5, invoice") << 10 << true << 0.5 << 3.0;
    QTest::newRow("per unit, multiplier 12, invoice") << 10 << true << 12.0 << 1.0;
}

void TestBLData::discountRateCountsTheMultiplierOnce()
{
    QFETCH(int, family);
    QFETCH(bool, perUnit);
    QFETCH(double, mprix);
    QFETCH(double, quantity);
    DocumentFixture f;
    QVERIFY(f.ok);
    const std::unique_ptr<TSalesDocumentData> frame = NewDocumentOf(family);
    TSalesDocumentData &bl = *frame;
    ToNewProductRow(bl);
    QCOMPARE(bl.ConfirmLine(Typed(21, quantity, 100)).What, TLineOutcome::Written);
    QVERIFY(bl.Lines->Locate(QStringLiteral("PRODUIT"), 21));
    bl.Lines->Edit();
    F(bl.Lines, "MPRIX")->setAsFloat(mprix);
    F(bl.Lines, "TREMISE")->setAsInteger(perUnit ? 1 : 0);
    bl.PostLine();
    const double line = 100 * quantity * mprix;
    QCOMPARE(F(bl.Header, "MHT")->AsFloat(), line);
    bl.SpreadDiscount(bl.DiscountRate(-10)); // 10 % typed
    const QString key = QString::number(F(bl.Header, "CODE")->AsInteger());
    const QVariant stored = f.value(QStringLiteral("SELECT REMISE FROM BL WHERE CODE=%1").arg(key));
    QCOMPARE(qRound64(stored.toDouble() * 100), qRound64(line * 10));
    QCOMPARE(qRound64(F(bl.Header, "REMISE")->AsFloat() * 100), qRound64(line * 10));
    // The totals read back add up: what remains excluding tax is 90 % of the line.
    QCOMPARE(qRound64((F(bl.Header, "MHT")->AsFloat() - F(bl.Header, "REMISE")->AsFloat()) * 100),
             qRound64(line * 90));
}

void TestBLData::operationsOverLines_data()
{
    QTest::addColumn<int>("family"); // 0 delivery note, 10 product invoice
    QTest::newRow("delivery note") << 0;
    QTest::newRow("invoice") << 10;
}

// The operations every sales editor shares, on the frames of both editors.
void TestBLData::operationsOverLines()
{
    QFETCH(int, family);
    DocumentFixture f;
    QVERIFY(f.ok);
    const std::unique_ptr<TSalesDocumentData> frame = NewDocumentOf(family);
    TSalesDocumentData &bl = *frame;
    ToNewProductRow(bl);
    bl.ConfirmLine(Typed(21, 1, 100));
    ToNewProductRow(bl);
    bl.ConfirmLine(Typed(22, 1, 100));
    // The second line's discount is an amount per unit.
    QVERIFY(bl.Lines->Locate(QStringLiteral("PRODUIT"), 22));
    bl.Lines->Edit();
    F(bl.Lines, "TREMISE")->setAsInteger(1);
    bl.PostLine();
    QCOMPARE(F(bl.Header, "MHT")->AsFloat(), 200.0);

    // An amount at or above the total changes nothing; 10 on 200 is 5 %.
    QCOMPARE(bl.DiscountRate(200), -1.0);
    QCOMPARE(bl.DiscountRate(10), 5.0);
    QCOMPARE(bl.DiscountRate(-7), 7.0);
    bl.SpreadDiscount(bl.DiscountRate(10));
    QCOMPARE(f.value(QStringLiteral("SELECT REMISE FROM DETAILBL WHERE BL=? AND PRODUIT=21"),
                     {F(bl.Header, "CODE")->Value()})
                 .toDouble(),
             5.0);
    QCOMPARE(f.value(QStringLiteral("SELECT REMISE FROM DETAILBL WHERE BL=? AND PRODUIT=22"),
                     {F(bl.Header, "CODE")->Value()})
                 .toDouble(),
             5.0); // 5 % of PUHT 100, as an amount per unit
    // A percentage above the whole is refused before a line changes.
    QVERIFY_THROWS_EXCEPTION(Exception, bl.SpreadDiscount(bl.DiscountRate(-150)));
    QCOMPARE(f.value(QStringLiteral("SELECT SUM(REMISE) FROM DETAILBL WHERE BL=? AND PRODUIT IN (21, 22)"),
                     {F(bl.Header, "CODE")->Value()})
                 .toDouble(),
             10.0);
    // A line the folder refuses is given back as stored, not left in edit for the next move
    // to be refused again (a rule of the folder refuses a price below nothing here).
    QVERIFY(f.folder.exec(QStringLiteral("CREATE TRIGGER T_TEST_PRIX FOR DETAILBL ACTIVE BEFORE UPDATE "
                                         "POSITION 99 AS BEGIN IF (NEW.PUHT < 0) THEN "
                                         "EXCEPTION E_REFUS 'Prix refusé'; END")));
    QVERIFY_THROWS_EXCEPTION(Exception, bl.ChangePrices(-150));
    QCOMPARE(bl.Lines->State(), dsBrowse);
    QCOMPARE(LinesOf(f, bl), (QStringList{QStringLiteral("21:1@100"), QStringLiteral("22:1@100")}));
    QVERIFY(f.folder.exec(QStringLiteral("DROP TRIGGER T_TEST_PRIX")));

    bl.ChangePrices(-10);
    QCOMPARE(LinesOf(f, bl), (QStringList{QStringLiteral("21:1@90"), QStringLiteral("22:1@90")}));

    // Comments: blanks insert nothing, a text a line of product 0.
    bl.InsertComment(QStringLiteral("   "));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=? AND PRODUIT=0"),
                     {F(bl.Header, "CODE")->Value()})
                 .toInt(),
             0);
    bl.InsertComment(QStringLiteral("Livré au dépôt"));
    QCOMPARE(f.value(QStringLiteral("SELECT INFOS FROM DETAILBL WHERE BL=? AND PRODUIT=0"),
                     {F(bl.Header, "CODE")->Value()})
                 .toString(),
             QStringLiteral("Livré au dépôt"));

    // Moving lines: the first does not go up; the last real one does not go onto the placeholders.
    bl.OpenDetails();
    bl.Lines->First();
    bl.MoveLine(-1);
    QCOMPARE(LinesOf(f, bl).first(), QStringLiteral("21:1@90"));
    bl.MoveLine(1);
    QCOMPARE(LinesOf(f, bl).first(), QStringLiteral("22:1@90"));
    QCOMPARE(F(bl.Lines, "PRODUIT")->AsInteger(), 21);
    bl.OpenDetails();
    QVERIFY(bl.Lines->Locate(QStringLiteral("PRODUIT"), 0));
    const QStringList before = LinesOf(f, bl);
    bl.MoveLine(1);
    QCOMPARE(LinesOf(f, bl), before);
}

// ---- Deleting ----------------------------------------------------------------------------

void TestBLData::deletingANoteIsAllOrNothing()
{
    DocumentFixture f;
    QVERIFY(f.ok);
    TBLDM bl;
    NoteAtItsNewLine(bl);
    bl.ConfirmLine(Typed(21, 2, 10));
    const QVariant code = F(bl.BL, "CODE")->Value();
    // A disbursement note already returned keeps the note: nothing of it may go.
    f.folder.exec(QStringLiteral("INSERT INTO BED (CODE, NUMERO, OPDATE, DOCUMENT, RL, PU, QX) "
                                 "VALUES (900, 1, CURRENT_DATE, %1, 5, 0, 0)")
                      .arg(code.toInt()));
    try {
        bl.DeleteDocument();
        QFAIL("a refused deletion passed");
    } catch (const Exception &) {
    }
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=?"), {code}).toInt(), 1);

    f.folder.exec(QStringLiteral("UPDATE BED SET RL=NULL WHERE CODE=900"));
    bl.DeleteDocument();
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE BL=?"), {code}).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM BL WHERE CODE=?"), {code}).toInt(), 0);
    // The placeholder rows stay for every other note.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM DETAILBL WHERE PRODUIT=2147483647")).toInt(), 2);
}

// ---- Tariff list -------------------------------------------------------------------------

void TestBLData::tariffTable_data()
{
    QTest::addColumn<int>("nature");
    QTest::addColumn<double>("ht");
    QTest::addColumn<double>("ttc");
    // Valeur 20, VAT 10 %, average cost 50, last purchase 60, reference 40, TIC 1, no mark-up.
    QTest::newRow("0 including tax") << 0 << 18.18 << 20.0;
    QTest::newRow("1 excluding tax") << 1 << 20.0 << 22.0;
    QTest::newRow("2 margin on cost") << 2 << 60.0 << 66.0;
    QTest::newRow("3 margin on last purchase") << 3 << 72.0 << 79.2;
    QTest::newRow("4 margin on the higher") << 4 << 72.0 << 79.2;
    QTest::newRow("5 margin on reference") << 5 << 48.0 << 53.8;
    QTest::newRow("6 procedure") << 6 << 33.0 << 37.3;
}

void TestBLData::tariffTable()
{
    QFETCH(int, nature);
    QFETCH(double, ht);
    QFETCH(double, ttc);
    SalesPricing::TariffInputs in;
    in.Valeur = 20;
    in.Tva = 10;
    in.Cmup = 50;
    in.PrixRef = 60;
    in.PrixRefNull = false;
    in.Prix = 40;
    in.Tic = 1;
    in.ProcedurePrice = [] { return 33.0; };
    const SalesPricing::TariffPrice p = SalesPricing::Tariff(nature, in);
    QCOMPARE(p.HT, ht);
    QVERIFY2(qAbs(p.TTC - ttc) < 1e-9, qPrintable(QString::number(p.TTC)));
}

QTEST_MAIN(TestBLData)
#include "tst_bl_data.moc"
