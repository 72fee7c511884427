#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/mainwindow/TMF.h"
#include "stock/products/QProducts.h"
#include "stock/products/StockInitial.h"
#include "documents/lineentry/RowDropDown.h"
#include "stock/tools/SaisieMin.h"
#include "stock/tools/SaisiePrix.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// "Saisie rapide des prix" from the home screen, typed as the operator does: a product found
// by its reference, its price typed over and confirmed with Enter, a margin picked by its first
// letter, a price changed and the row
// left with Up, a value given back by Esc, a price deleted by clearing it; a product found by
// its barcode, and one the barcode names none of, created on the spot; a price the database
// refuses. The folder is read back after each step.
class TestPriceWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pricesTypedByKeys();
    void barcodes();
    void pricesTypedAhead();
    void refusedPriceShown();
    void minimumStockRowTyped();
    void minimumStockRowsTypedAhead_data();
    void minimumStockRowsTypedAhead();
    void priceChangedElsewhereIsNotWrittenOver();

private:
    static TSaisiePrixF *Prices() { return Operator::Active<TSaisiePrixF>(); }
    static int Current(const char *Field)
    {
        return Prices()->Data->Prix->FieldByName(QString::fromLatin1(Field))->AsInteger();
    }
    static QVariant Stored(int Produit, int Tarif)
    {
        return Operator::Value(QStringLiteral("SELECT VALEUR FROM PRIXPRODUITS WHERE PRODUIT=%1 AND TARIF=%2")
                                   .arg(Produit)
                                   .arg(Tarif));
    }
    // The reference typed into the row's search, Enter: the value edit takes the keys.
    static void FindByReference(const QString &Ref);
};

void TestPriceWindows::initTestCase()
{
    // The Orangina bought under the bottler's own reference.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET REF_O='ORIG-5' WHERE CODE=5")));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    QVERIFY(Operator::Home(QStringLiteral("Saisie rapide des prix")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TSaisiePrixF")));
    Operator::Settle(200);
    QCOMPARE(Operator::Messages(), QStringList());
}

void TestPriceWindows::FindByReference(const QString &Ref)
{
    QVERIFY(Operator::FocusOn(Prices()->eREF));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(Ref);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Prices()->eValeur));
}

void TestPriceWindows::pricesTypedByKeys()
{
    Operator::ClearMessages();
    FindByReference(QStringLiteral("ORA"));
    QCOMPARE(Current("PRODUIT"), 5);
    const int tarif = Current("TARIF");
    // The value typed over, Enter through the discount: written, the next row's search waits.
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("4,2"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Stored(5, tarif).toDouble(), 4.2);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Prices()->eREF));

    // A margin on the cost: the way picked in its list by its first letter, Enter, the value.
    // Typed letter by letter, the reference keeps what was typed while the list follows it.
    QVERIFY(Operator::FocusOn(Prices()->eREF));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("C"));
    QCOMPARE(Current("PRODUIT"), 1);
    Operator::Type(QStringLiteral("OCA"));
    QCOMPARE(Prices()->eREF->text(), QStringLiteral("COCA"));
    QCOMPARE(Current("PRODUIT"), 4);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Prices()->eValeur));
    const int cocaTarif = Current("TARIF");
    QVERIFY(Operator::FocusOn(Prices()->cbNature));
    Operator::Type(QStringLiteral("M"));
    QCOMPARE(Prices()->cbNature->currentData().toInt(), 2);
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::FocusName(), QStringLiteral("eValeur"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("25"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT NATURE, VALEUR FROM PRIXPRODUITS WHERE PRODUIT=4 AND TARIF=%1")
                           .arg(cocaTarif)),
        (QList<QVariantList>{{2, 25.0}}));

    // Changed again and left with Up: written, the row before is current, still in the value,
    // the value edit lying over the value cell of that row.
    FindByReference(QStringLiteral("ORA"));
    TProGrid *grid = Prices()->Grille;
    QCOMPARE(Prices()->eValeur->x(), grid->ColumnLeft(grid->ColumnIndex(QStringLiteral("VALEUR"))));
    const int rowTop = Prices()->eValeur->y();
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("4,3"));
    Operator::Key(Qt::Key_Up);
    Operator::Settle(50);
    QCOMPARE(Prices()->eValeur->y(), rowTop - grid->RowHeight());
    QCOMPARE(Stored(5, tarif).toDouble(), 4.3);
    const int above = Current("PRODUIT"), aboveTarif = Current("TARIF");
    QVERIFY(above != 5 || aboveTarif != tarif);
    QVERIFY(Operator::WaitFor([] { return Operator::Focus() == Prices()->eValeur; }, 2000));
    // Typed and given up with Esc: the stored value is shown again, nothing written.
    const QVariant kept = Stored(above, aboveTarif);
    const QString shown = Prices()->eValeur->text();
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("7"));
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(Prices()->eValeur->text(), shown);
    QCOMPARE(Stored(above, aboveTarif), kept);

    // Cleared: the price goes.
    FindByReference(QStringLiteral("ORA"));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Key(Qt::Key_Delete);
    Operator::Key(Qt::Key_Return);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY(Stored(5, tarif).isNull());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
}

// A barcode typed in its search moves to its product; a barcode of no product asks to create
// it, the quick card makes it and the price of the new product waits for its value.
void TestPriceWindows::barcodes()
{
    Operator::ClearMessages();
    QVERIFY(Operator::FocusOn(Prices()->qoCB));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("3760123450041"));
    QCOMPARE(Current("PRODUIT"), 4);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Prices()->eValeur));

    Operator::Answer(QStringLiteral("Le code à barres que vous avez introduit n'existe pas"), 6);
    bool card = false;
    Operator::OnDialog([&card](QWidget *d) {
        auto *q = qobject_cast<TQProductsF *>(d);
        if (!q)
            return false;
        card = true;
        Operator::Enter(QStringLiteral("GRENA"));
        Operator::Type(QStringLiteral("Sirop de grenadine"));
        Operator::FocusOn(q->ePRIX_VENTE);
        Operator::Type(QStringLiteral("2"));
        // The opening stock is left for later.
        Operator::OnDialog([](QWidget *s) {
            if (!qobject_cast<TInitialStore *>(s))
                return false;
            Operator::Key(Qt::Key_Escape);
            return true;
        });
        Operator::ClickButton(QStringLiteral("Valider"), q);
        Operator::Settle(100);
        if (q->isVisible())
            Operator::ClickButton(QStringLiteral("Annuler"), q);
        return true;
    });
    QVERIFY(Operator::FocusOn(Prices()->qoCB));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral(" 4000000000103 "));
    Operator::Settle(200);
    QVERIFY(card);
    const int made = Operator::Value(QStringLiteral("SELECT CODE FROM PRODUITS WHERE REF='GRENA'")).toInt();
    QVERIFY(made != 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT PRODUIT FROM CODEBARRE WHERE CODEBARRE='4000000000103'"))
                 .toInt(),
             made);
    QCOMPARE(Current("PRODUIT"), made);
    QApplication::setActiveWindow(Operator::MainWindow());
    QVERIFY(Operator::WaitFor([] { return Operator::Focus() == Prices()->eValeur; }, 2000));
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral(
                 "Le code à barres que vous avez introduit n'existe pas. Désirez-vous le créer ?")});
}

// A price the database refuses: the refusal is shown, nothing is written, the price rows are
// left as they were read.
void TestPriceWindows::refusedPriceShown()
{
    QVERIFY(Operator::Exec(QStringLiteral("CREATE TRIGGER PRIXPRODUITS_REFUS FOR PRIXPRODUITS ACTIVE BEFORE "
                                          "INSERT AS BEGIN EXCEPTION E_REFUS; END")));
    Operator::ClearMessages();
    FindByReference(QStringLiteral("ORA"));
    const int tarif = Current("TARIF");
    QVERIFY(Stored(5, tarif).isNull()); // its price was cleared above: a new row
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("4"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY(Stored(5, tarif).isNull());
    QCOMPARE(Prices()->Data->PrixProduits->State(), dsBrowse);
}

// "Grilles des stocks min." from the home screen, "Nouveau": the grid named in its list, Enter.
// On its entry row the original reference searches too, the products drop down under the
// row, Enter takes the product and the quantity + Enter writes the row; a product clicked in
// the list is taken as well and the quantity waits for its value.
void TestPriceWindows::minimumStockRowTyped()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Grilles des stocks min.")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TSaisieMinF")));
    Operator::Settle(200);
    auto *w = Operator::Active<TSaisieMinF>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    QCOMPARE(w->Data->Parents->State(), dsInsert);
    // The label's edit lies over the new grid's row.
    auto *label = Operator::Shown<QLineEdit>(QStringLiteral("eLIBELLE"));
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), w->Grids->viewport());
    // The name is typed at once, without a click.
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(label));
    Operator::Type(QStringLiteral("Hiver"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM STOCKS_MIN WHERE LIBELLE='Hiver'")).toInt(),
             1);
    const int grid =
        Operator::Value(QStringLiteral("SELECT CODE FROM STOCKS_MIN WHERE LIBELLE='Hiver'")).toInt();

    QVERIFY(Operator::WaitFor([w] { return w->rxRef_O->isVisible(); }, 2000));
    QVERIFY(Operator::FocusOn(w->rxRef_O));
    QVERIFY(Operator::WaitFor([w] { return w->VueProduit->isVisible(); }, 2000));
    Operator::Type(QStringLiteral("orig"));
    QCOMPARE(w->rxRef->text(), QStringLiteral("ORANGINA"));
    QCOMPARE(w->rxD->text(), QStringLiteral("Orangina 25 cl"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef_O));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::WaitFor([w] { return Operator::Focus() == w->QteEdit; }, 2000));
    QVERIFY(!w->VueProduit->isVisible());
    Operator::Type(QStringLiteral("6"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT PRODUIT, QTE FROM DETAILS_MIN WHERE PARENT=%1").arg(grid)),
             (QList<QVariantList>{{5, 6.0}}));

    QVERIFY(Operator::WaitFor([w] { return w->rxRef->isVisible(); }, 2000));
    QVERIFY(Operator::FocusOn(w->rxRef));
    QVERIFY(Operator::WaitFor([w] { return w->VueProduit->isVisible(); }, 2000));
    QVERIFY(Operator::ClickRow(w->VueProduit, QStringLiteral("CODE"), 4));
    QCOMPARE(w->rxRef->text(), QStringLiteral("COCA33"));
    QVERIFY(Operator::WaitFor([w] { return Operator::Focus() == w->QteEdit; }, 2000));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
}

// Two products' prices typed at once, faster than the window takes them: each is written to its
// own product, and the next row's search waits.
void TestPriceWindows::pricesTypedAhead()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Saisie rapide des prix")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TSaisiePrixF")));
    Operator::Settle(100);
    QVERIFY(Operator::FocusOn(Prices()->eREF));
    QVERIFY(
        Operator::TypeAhead(QStringLiteral("{Ctrl+A}BIE\r{Ctrl+A}4,67\r\r{Ctrl+A}THE\r{Ctrl+A}2,71\r\r")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=6 AND VALEUR=4.67"))
            .toInt(),
        1);
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=3 AND VALEUR=2.71"))
            .toInt(),
        1);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(Prices()->eREF));
}

// Two products of a grid typed in one run from the entry row's search, faster than the window
// writes them: each row stored with its own quantity in that grid, and the keys back in the
// search, where the next product is typed. A new grid is named first in the same run: its
// products follow its name, the other grids keep theirs.
void TestPriceWindows::minimumStockRowsTypedAhead_data()
{
    QTest::addColumn<bool>("newGrid");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QList<QVariantList>>("rows"); // the grid's products and quantities, in order

    QTest::newRow("on a grid's entry row") << false << "{Ctrl+A}COCA33\r7\rBIERE25\r8\r"
                                           << "Hiver" << QList<QVariantList>{{5, 6.0}, {4, 7.0}, {6, 8.0}};
    QTest::newRow("a new grid named, then its products")
        << true << "Printemps\rCOCA33\r4\rORANGINA\r5\r"
        << "Printemps" << QList<QVariantList>{{4, 4.0}, {5, 5.0}};
}

void TestPriceWindows::minimumStockRowsTypedAhead()
{
    QFETCH(bool, newGrid);
    QFETCH(QString, keys);
    QFETCH(QString, grid);
    QFETCH(QList<QVariantList>, rows);
    Operator::ClearMessages();
    auto *w = Operator::Active<TSaisieMinF>();
    QVERIFY(w);
    const QString others =
        QStringLiteral("SELECT S.LIBELLE, D.PRODUIT, D.QTE FROM DETAILS_MIN D JOIN STOCKS_MIN S "
                       "ON S.CODE=D.PARENT WHERE S.LIBELLE<>'%1' ORDER BY S.CODE, D.NL")
            .arg(grid);
    const QList<QVariantList> othersBefore = Operator::Rows(others);
    if (newGrid) {
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        QCOMPARE(Operator::FocusName(), QStringLiteral("eLIBELLE"));
    } else {
        QVERIFY(Operator::WaitFor([w] { return w->rxRef->isVisible(); }, 2000));
        QVERIFY(Operator::FocusOn(w->rxRef));
    }
    QVERIFY(Operator::TypeAhead(keys));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT D.PRODUIT, D.QTE FROM DETAILS_MIN D JOIN STOCKS_MIN S ON "
                                           "S.CODE=D.PARENT WHERE S.LIBELLE='%1' ORDER BY D.NL")
                                .arg(grid)),
             rows);
    QCOMPARE(Operator::Rows(others), othersBefore);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    QCOMPARE(w->rxRef->text(), QString());
}

// A price changed on another workstation after the window showed it, then typed over here: the
// operator is told in French, the window shows the folder's price, which is not written over.
void TestPriceWindows::priceChangedElsewhereIsNotWrittenOver()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Saisie rapide des prix")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TSaisiePrixF")));
    Operator::Settle(100);
    FindByReference(QStringLiteral("COCA"));
    QCOMPARE(Current("PRODUIT"), 4);
    const int tarif = Current("TARIF");
    QVERIFY(!Stored(4, tarif).isNull());
    QVERIFY(Operator::Exec(
        QStringLiteral("UPDATE PRIXPRODUITS SET NATURE=0, VALEUR=9 WHERE PRODUIT=4 AND TARIF=%1")
            .arg(tarif)));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(QStringLiteral("6"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    const QStringList said = Operator::Messages();
    QVERIFY2(said.size() == 1 && said[0].contains(QStringLiteral("modifié sur un autre poste")),
             qPrintable(said.join(u'|')));
    QCOMPARE(Stored(4, tarif).toDouble(), 9.0);
    TDataSet *prices = Prices()->Data->Prix;
    QVERIFY(prices->Locate(QStringLiteral("PRODUIT;TARIF"), QVariantList{4, tarif}, 0));
    QCOMPARE(prices->FieldByName(QStringLiteral("VALEUR"))->AsFloat(), 9.0);
}

OPERATOR_TEST_MAIN(TestPriceWindows)
#include "tst_price_windows.moc"
