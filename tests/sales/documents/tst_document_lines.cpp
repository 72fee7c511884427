// The rules the sales frames keep for the operations their editors share on a line: its
// comment, its deletion and the discount of the quantity tiers.

#include "tests/sales/orders/OrdersFixture.h"

#include "platform/Exceptions.h"
#include "sales/documents/BL_Data.h"
#include "sales/documents/Facture_Data.h"

#include <QtTest>

namespace
{

std::unique_ptr<TSalesDocumentData> Frame(const QString &Kind)
{
    if (Kind == QLatin1String("note"))
        return std::make_unique<TBLDM>();
    if (Kind == QLatin1String("invoice"))
        return std::make_unique<TFactureDM>(10);
    return FrameOf(Kind);
}

QVariant LineValue(OrdersFixture &f, const TSalesDocumentData &d, const char *Field, int Product)
{
    return f.value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND PRODUIT=?")
                       .arg(QLatin1String(Field), LinesTable(d), QLatin1String(d.Kind.LineDocument)),
                   {d.DocumentKey(), Product});
}

// The line of Product has no comment at all (not even an empty one).
bool NoNote(OrdersFixture &f, const TSalesDocumentData &d, int Product)
{
    return f.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=? AND PRODUIT=? AND %3 IS NULL")
                       .arg(LinesTable(d), QLatin1String(d.Kind.LineDocument),
                            QLatin1String(d.Kind.LineNoteField)),
                   {d.DocumentKey(), Product})
               .toInt() == 1;
}

} // namespace

class TestDocumentLines : public QObject
{
    Q_OBJECT

private slots:
    void notesAndDeletion_data();
    void notesAndDeletion();
    void takenOverLineStays();
    void quantityTiers();
};

void TestDocumentLines::notesAndDeletion_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"note", "invoice", "order", "quote"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A line's comment is its own rich text (and colour where the lines keep one); blanks are no
// comment; the entry rows have none. Deleting asks the document's question and takes the line
// away only on Oui.
void TestDocumentLines::notesAndDeletion()
{
    QFETCH(QString, kind);
    OrdersFixture f;
    QVERIFY(f.ok);
    f.folder.exec(QStringLiteral("INSERT INTO COULEURS (CODE, COULEUR) VALUES (4, 'Rouge')"));
    auto frame = Frame(kind);
    TSalesDocumentData &d = *frame;
    QVERIFY(WithLines(d, {21, 22}));

    QVERIFY(ToNewLineRow(d));
    QVERIFY(!d.HasLine());
    d.SetLineNote({QStringLiteral("Rien"), QVariant()});
    QVERIFY(NoNote(f, d, 21) && NoNote(f, d, 22));

    QVERIFY(d.Lines->Locate(QStringLiteral("PRODUIT"), 21));
    QVERIFY(d.HasLine());
    QVERIFY(d.LineDeletable());
    const bool colours = kind == QLatin1String("order") || kind == QLatin1String("quote");
    QCOMPARE(d.NotesHaveColour(), colours);
    d.SetLineNote({QStringLiteral("<p><b>Livrer</b> avant midi</p>"), colours ? QVariant(4) : QVariant()});
    QVERIFY(LineValue(f, d, d.Kind.LineNoteField, 21).toString().contains(QStringLiteral("avant midi")));
    QVERIFY(NoNote(f, d, 22));
    if (colours)
        QCOMPARE(LineValue(f, d, "COULEUR", 21).toInt(), 4);
    QVERIFY(d.Lines->Locate(QStringLiteral("PRODUIT"), 21));
    QVERIFY(d.LineNote().Text.contains(QStringLiteral("avant midi")));
    d.SetLineNote({QStringLiteral("<p>  </p>"), QVariant()});
    QVERIFY(NoNote(f, d, 21));

    // The window puts the kind's question; the frame deletes the line it is told to.
    QCOMPARE(d.DeleteLineQuestion(), QString::fromUtf8(d.Kind.DeleteLineQuestion));
    QVERIFY(d.Lines->Locate(QStringLiteral("PRODUIT"), 22));
    d.DeleteLine();
    QCOMPARE(f.lines(LinesTable(d), QLatin1String(d.Kind.LineDocument), d.DocumentKey()),
             QStringList{QStringLiteral("21:2@10")});
}

// A line that a later document took over is not deleted: it is that document's to give back.
void TestDocumentLines::takenOverLineStays()
{
    OrdersFixture f;
    QVERIFY(f.ok);
    TBLDM d;
    QVERIFY(WithLines(d, {21, 22}));
    f.folder.exec(QStringLiteral("UPDATE DETAILBL SET MOVEMENT=1 WHERE BL=%1 AND PRODUIT=22")
                      .arg(d.DocumentKey().toLongLong()));
    d.OpenDetails();
    QVERIFY(d.Lines->Locate(QStringLiteral("PRODUIT"), 22));
    QVERIFY(d.HasLine());
    QVERIFY(!d.LineDeletable());
    try {
        d.DeleteLine();
        QFAIL("a line taken over was deleted");
    } catch (const Exception &e) {
        QCOMPARE(e.Message, QStringLiteral("Suppression impossible."));
    }
    QCOMPARE(f.lines(QStringLiteral("DETAILBL"), QStringLiteral("BL"), d.DocumentKey()).size(), 2);
}

// The tiers count the quantity in base units: by the line's multiplier, or on the entry row
// by the product's pack when the quantities are typed in packs for a customer who loads by
// packs.
void TestDocumentLines::quantityTiers()
{
    OrdersFixture f;
    QVERIFY(f.ok);
    f.folder.exec(
        QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA, TIC, UTIC, PRIX, LIV, MPRIXLIV) "
                       "VALUES (25, 'EAU-05', 'Eau minérale 1,5 l', 1, 19, 0, 1, 0, 6, 1)"));
    f.folder.exec(QStringLiteral("INSERT INTO REMISES (LINE, PX, QX, REMISE) VALUES (1, 25, 10, 5)"));
    f.folder.exec(QStringLiteral("INSERT INTO REMISES (LINE, PX, QX, REMISE) VALUES (2, 25, 50, 8)"));
    f.folder.exec(QStringLiteral("UPDATE CLIENTS SET TCHARGEMENT=1 WHERE CODE=11"));
    TBLDM d;
    QVERIFY(WithLines(d, {21}));
    d.Produits->Refresh();

    QVERIFY(ToNewLineRow(d));
    d.OpenRemisesFor(21);
    QCOMPARE(d.QuantityDiscount(12, 21, true), -1.0); // no tiers

    d.OpenRemisesFor(25);
    QCOMPARE(d.QuantityDiscount(0, 25, true), 0.0);
    QCOMPARE(d.QuantityDiscount(-3, 25, true), 0.0);
    QCOMPARE(d.QuantityDiscount(1, 25, true), 0.0);  // 6 bottles
    QCOMPARE(d.QuantityDiscount(2, 25, true), 5.0);  // 12
    QCOMPARE(d.QuantityDiscount(9, 25, true), 8.0);  // 54
    QCOMPARE(d.QuantityDiscount(2, 25, false), 0.0); // 2 bottles
    QCOMPARE(d.QuantityDiscount(12, 25, false), 5.0);
    // A customer who loads by units counts bottles.
    d.Header->Edit();
    Fld(d.Header, "CLIENT")->setAsInteger(11);
    QCOMPARE(d.QuantityDiscount(2, 25, true), 0.0);
}

QTEST_MAIN(TestDocumentLines)
#include "tst_document_lines.moc"
