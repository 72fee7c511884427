#include "tests/operator/SalesSteps.h"
#include "tests/operator/StockSteps.h"
#include "tests/operator/TillSteps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

// Searches and list criteria take whatever text the operator types or pastes, however long:
// the column's own size, ten times it, a hundred thousand characters. The server compares a
// searched text with a column of its size and refuses a longer one with its English words
// ("string right truncation"): the program never shows them; a search finds what the column
// can hold, a criterion nothing matches says so in French.
class TestLongSearches : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void anyLength_data();
    void anyLength();
};

namespace
{

// Where the search edit is: the window, opened as the operator opens it, and the edit.
enum class Road { DeliveryNotes, Products, TillProducts, TillTickets, StockIssues };

QWidget *OpenRoad(Road R)
{
    switch (R) {
    case Road::DeliveryNotes: {
        SalesSteps::OpenSalesWindow(QStringLiteral("Bon de livraison"), QStringLiteral("TBLF"));
        TSalesEditor *w = SalesSteps::Editor();
        if (w && w->Pages->currentIndex() != 0) {
            Operator::Key(Qt::Key_F, Qt::ControlModifier);
            Operator::Settle(100);
        }
        return w;
    }
    case Road::Products:
        return StockSteps::ProductCard();
    case Road::TillProducts:
    case Road::TillTickets:
        if (Operator::ActiveClass() != QLatin1String("TVAC"))
            TillSteps::OpenTill();
        if (!TillSteps::Till())
            return nullptr;
        // The ticket search stays on screen from one search to the next.
        if (R == Road::TillTickets && Operator::Shown<QWidget>(QStringLiteral("FindVAC"), TillSteps::Till()))
            return TillSteps::Till();
        TillSteps::FocusEntry();
        if (R == Road::TillProducts) {
            Operator::Key(Qt::Key_F4);
            Operator::Settle(100);
        } else {
            Operator::Key(Qt::Key_F, Qt::ControlModifier);
            Operator::Settle(200);
        }
        return TillSteps::Till();
    case Road::StockIssues:
        if (Operator::ActiveClass() != QLatin1String("TBonDeSortie")) {
            if (!Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de sortie")) ||
                !Operator::WaitForWindow(QStringLiteral("TBonDeSortie")))
                return nullptr;
            Operator::Settle(200);
        }
        return Operator::ActiveWindow();
    }
    return nullptr;
}

// The text pasted over what the edit holds, as Ctrl+V does it, then Enter.
void PasteOver(QLineEdit *Edit, const QString &Text)
{
    QVERIFY2(SalesSteps::Reach(Edit), qPrintable(Edit->objectName()));
    QVERIFY2(Operator::FocusOn(Edit), qPrintable(Edit->objectName()));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(Text);
    Operator::Key(Qt::Key_V, Qt::ControlModifier);
    Operator::Settle(100);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
}

// What the server says when it refuses a statement, in any of its forms.
bool EngineWords(const QString &Message)
{
    for (const char *w : {"truncation", "arithmetic", "Unable to", "expected length", "Dynamic SQL",
                          "numeric overflow", "Error"})
        if (Message.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

void TestLongSearches::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestLongSearches::anyLength_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("edit");   // the edit's object name in the window
    QTest::addColumn<QString>("column"); // TABLE.COLUMN the text is compared with
    const struct {
        const char *Name;
        Road R;
        const char *Edit, *Column;
    } fields[] = {
        {"delivery notes, customer", Road::DeliveryNotes, "ePrincipal", "CLIENTS.RSOUNOM"},
        {"delivery notes, product", Road::DeliveryNotes, "eProduit", "PRODUITS.D"},
        {"delivery notes, voucher", Road::DeliveryNotes, "ePiece", "BL.BE"},
        {"products window, reference", Road::Products, "RechRef", "PRODUITS.REF"},
        {"products window, list reference", Road::Products, "rxRef", "PRODUITS.REF"},
        {"till product list, reference", Road::TillProducts, "eREF", "PRODUITS.REF"},
        {"till product list, designation", Road::TillProducts, "eD", "PRODUITS.D"},
        {"till ticket search, customer", Road::TillTickets, "ePrincipal", "CLIENTS.RSOUNOM"},
        {"till ticket search, product", Road::TillTickets, "eProduit", "PRODUITS.D"},
        {"stock issue notes, product", Road::StockIssues, "eProduitCritere", "PRODUITS.REF"},
    };
    for (const auto &f : fields)
        for (const char *length : {"column", "x10", "100000"})
            QTest::addRow("%s, %s", f.Name, length)
                << int(f.R) << QString::fromLatin1(f.Edit)
                << QString::fromLatin1(f.Column) + QLatin1Char('/') + QString::fromLatin1(length);
}

void TestLongSearches::anyLength()
{
    QFETCH(int, road);
    QFETCH(QString, edit);
    QFETCH(QString, column);
    const QString length = column.section(QLatin1Char('/'), 1);
    const QString table = column.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('.'), 0, 0);
    const QString field = column.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('.'), 1);
    const int size =
        Operator::Value(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE "
                                       "WHERE R.RDB$RELATION_NAME='%1' AND R.RDB$FIELD_NAME='%2'")
                            .arg(table, field))
            .toInt();
    QVERIFY2(size > 0, qPrintable(column));
    const int n = length == QLatin1String("column") ? size
                  : length == QLatin1String("x10")  ? size * 10
                                                    : 100000;
    // Letters no product, customer or voucher begins with, and one accented (two bytes each).
    QString text = QStringLiteral("ZQÉ").repeated(n / 3 + 1).left(n);

    Operator::ClearMessages();
    QWidget *w = OpenRoad(Road(road));
    QVERIFY2(w, qPrintable(Operator::ActiveClass()));
    QLineEdit *e = Operator::Shown<QLineEdit>(edit, w);
    QVERIFY2(e, qPrintable(edit));
    PasteOver(e, text);
    // A message, if any, is French and fits on the screen: it does not repeat the whole text.
    const QStringList said = Operator::Messages();
    for (const QString &m : said) {
        QVERIFY2(!EngineWords(m), qPrintable(m.left(500)));
        QVERIFY2(m.size() < 500, qPrintable(m.left(500)));
    }
    // The window still answers: a short search afterwards, without a message of the engine.
    Operator::ClearMessages();
    PasteOver(e, QString());
    for (const QString &m : Operator::Messages())
        QVERIFY2(!EngineWords(m), qPrintable(m.left(500)));
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
}

OPERATOR_TEST_MAIN(TestLongSearches)
#include "tst_long_searches.moc"
