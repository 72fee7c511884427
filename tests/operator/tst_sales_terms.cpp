#include "tests/operator/SalesSteps.h"

#include "components/qoDataSet.h"
#include "components/qoRich.h"
#include "sales/documents/SalesEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>

// What a quote and a customer order say beside their lines, as the operator keys it on the
// demo folder: the note, the terms, the exemptions and the page header and footer typed in
// their controls, kept by the folder, shown again when the document comes back and printed
// by the document's template.
class TestSalesTerms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void termsTypedKeptAndPrinted_data();
    void termsTypedKeptAndPrinted();
    void exemptionsFollowTheCustomersTariff_data();
    void exemptionsFollowTheCustomersTariff();
};

namespace
{

enum Kind { Text, Choice, Box, Rich };
enum Editors { Quote = 1, Order = 2, Both = 3 };

// One control of the terms: what the operator types or picks in it, the column it fills,
// what that column then holds and what the printed document shows.
struct Term {
    int On; // Editors
    const char *Control;
    Kind How;
    const char *Typed; // the text typed, the choice picked, "1" for a ticked box
    const char *Column;
    const char *Stored;
    const char *Printed; // nullptr: not printed
};

const Term Terms[] = {
    {Both, "INFOSCOMP", Text, "Livraison au 2e étage", "INFOSCOMP", "Livraison au 2e étage",
     "Livraison au 2e étage"},
    {Both, "MP", Choice, "Chèque", "MP", "3", "Mode de paiement : Chèque"},
    {Both, "DELAI", Text, "15", "DELAI", "15", nullptr},
    {Both, "TDELAI", Choice, "Jour(s)", "TDELAI", "0", "Délai de livraison : 15 jours"},
    {Quote, "VALIDITE", Text, "45", "VALIDITE", "45", nullptr},
    {Quote, "TVALIDITE", Choice, "Mois", "TVALIDITE", "1", "Offre valable 45 mois"},
    {Quote, "GARANTIE", Text, "2", "GARANTIE", "2", nullptr},
    {Quote, "TGARANTIE", Choice, "An(s)", "TGARANTIE", "2", "Garantie : 2 ans"},
    {Both, "NOTVA", Box, "1", "NOTVA", "1", nullptr},
    {Both, "NOTIC", Box, "1", "NOTIC", "1", nullptr},
    {Both, "ENTETE", Rich, "Salle des fêtes de Vaise, buffet du 14 juin", "ENTETE",
     "Salle des fêtes de Vaise, buffet du 14 juin", "Salle des fêtes de Vaise, buffet du 14 juin"},
    {Both, "BASDEPAGE", Rich, "Acompte de 30 % à la commande", "BASDEPAGE", "Acompte de 30 % à la commande",
     "Acompte de 30 % à la commande"},
};

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('\n'));
}

TSalesEditor *Editor()
{
    return qobject_cast<TSalesEditor *>(Operator::ActiveWindow());
}

// Picks Wanted in Combo with the arrows, as the operator walks a closed list.
bool Pick(QComboBox *Combo, const QString &Wanted)
{
    if (!Operator::FocusOn(Combo))
        return false;
    for (int i = 0; i < 2 * Combo->count() && Combo->currentText() != Wanted; ++i)
        Operator::Key(i < Combo->count() ? Qt::Key_Down : Qt::Key_Up);
    return Combo->currentText() == Wanted;
}

// The stored value of Column as text, empty when null.
QString Stored(const QString &Table, const QString &Key, qint64 Code, const char *Column)
{
    // A null column reads back as the empty value of its type: asked as such.
    if (Operator::Value(QStringLiteral("SELECT COUNT(*) FROM %2 WHERE (%3=%4) AND (%1 IS NULL)")
                            .arg(QLatin1String(Column), Table, Key)
                            .arg(Code))
            .toInt() == 1)
        return QString();
    const QVariant v = Operator::Value(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4").arg(QLatin1String(Column), Table, Key).arg(Code));
    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
}

// "Documents de vente" → the row's button, then "Nouveau": the new document of the row's editor.
TSalesEditor *NewDocument()
{
    QFETCH(QString, button);
    QFETCH(QString, form);
    const QString &Button = button, &Form = form;
    Operator::ClearMessages();
    if (!Operator::Ribbon(QStringLiteral("Documents de vente"), Button))
        return nullptr;
    // With a quote on screen the order's button offers its conversion beside the orders.
    if (QApplication::activePopupWidget() && !Operator::PickMenuItem(Button))
        return nullptr;
    if (!Operator::WaitForWindow(Form) || !Operator::ClickButton(QStringLiteral("Nouveau")))
        return nullptr;
    Operator::Settle(100);
    return Editor();
}

} // namespace

void TestSalesTerms::initTestCase()
{
    // An export tariff, exempt from VAT and from the consumption tax, is CL0003's.
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE, NATURE, TVA, TIC) VALUES (3, 'Export', 0, 1, 1)")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE CLIENTS SET PRIX=3 WHERE PRINCIPAL='CL0003'")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestSalesTerms::termsTypedKeptAndPrinted_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::newRow("quote") << int(Quote) << "Devis et Proformas"
                           << "TFDevis"
                           << "DEVIS"
                           << "ID";
    QTest::newRow("order") << int(Order) << "Bon de commande"
                           << "TBCCF"
                           << "BCC"
                           << "CODE";
}

// A new document for CL0002 with one line; every term typed in its control; the document
// printed.
void TestSalesTerms::termsTypedKeptAndPrinted()
{
    QFETCH(int, editor);
    QFETCH(QString, table);
    QFETCH(QString, key);
    TSalesEditor *w = NewDocument();
    QVERIFY(w);
    QVERIFY(SalesSteps::TypeCustomer(w, QStringLiteral("CL0002")));
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("10"), QStringLiteral("3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 code = w->Frame()->DocumentKey().toLongLong();
    QVERIFY(code != 0);
    // The controls show what the new document was given (the author's payment method, the
    // company's delays).
    for (const Term &t : Terms) {
        if (!(t.On & editor))
            continue;
        const QString name = QLatin1String(t.Control);
        const QString stored = Stored(table, key, code, t.Column);
        if (t.How == Text)
            QCOMPARE(w->findChild<QLineEdit *>(name)->text(), stored);
        else if (t.How == Choice)
            QCOMPARE(w->findChild<QComboBox *>(name)->currentData().toString(), stored);
    }
    // The quote's guarantee under its own caption.
    if (editor == Quote) {
        auto *guarantee = w->findChild<QLineEdit *>(QStringLiteral("GARANTIE"));
        QVERIFY(guarantee);
        QStringList captions;
        for (const QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy() == guarantee)
                captions << l->text();
        QCOMPARE(captions, QStringList{QStringLiteral("&Garantié :")});
    }

    for (const Term &t : Terms) {
        if (!(t.On & editor))
            continue;
        const QString name = QLatin1String(t.Control);
        switch (t.How) {
        case Text: {
            auto *e = Operator::Shown<QLineEdit>(name);
            QVERIFY2(e && Operator::FocusOn(e), t.Control);
            Operator::Key(Qt::Key_A, Qt::ControlModifier);
            Operator::Type(QString::fromUtf8(t.Typed));
            break;
        }
        case Choice:
            QVERIFY2(Pick(Operator::Shown<QComboBox>(name), QString::fromUtf8(t.Typed)), t.Control);
            break;
        case Box: {
            // A click ticks the box.
            auto *b = Operator::Shown<QCheckBox>(name);
            QVERIFY2(b && !b->isChecked(), t.Control);
            Operator::Click(b);
            QVERIFY2(b->isChecked(), t.Control);
            break;
        }
        case Rich: {
            auto *pages = w->Corps;
            auto *rich = w->findChild<TqoRich *>(name);
            QVERIFY2(rich, t.Control);
            QVERIFY2(Operator::ShowTab(pages, pages->tabText(pages->indexOf(rich))), t.Control);
            QVERIFY2(Operator::FocusOn(rich), t.Control);
            Operator::Type(QString::fromUtf8(t.Typed));
            QVERIFY(Operator::ShowTab(pages, pages->tabText(0)));
            break;
        }
        }
        Operator::Settle(50);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(name + QLatin1Char(' ') + Shown()));
    }
    Operator::Shot(QStringLiteral("terms_") + QString::fromLatin1(QTest::currentDataTag()));
    // The header goes with the print.
    Operator::PrintToFiles();
    const auto chosen = Operator::ChooseReport();
    Operator::Key(Qt::Key_F11);
    Operator::Settle(300);
    QVERIFY(*chosen);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const QStringList pdfs = Operator::Printed();
    QVERIFY(!pdfs.isEmpty());
    const QString printed = Operator::PrintedText(pdfs.last());

    for (const Term &t : Terms) {
        if (!(t.On & editor))
            continue;
        const QString stored = Stored(table, key, code, t.Column);
        QVERIFY2(t.How == Rich ? stored.contains(QString::fromUtf8(t.Stored))
                               : stored == QString::fromUtf8(t.Stored),
                 qPrintable(QStringLiteral("%1 holds %2").arg(QLatin1String(t.Column), stored)));
        if (t.Printed)
            QVERIFY2(printed.contains(QString::fromUtf8(t.Printed)),
                     qPrintable(QString::fromUtf8(t.Printed) + QStringLiteral(" missing in:\n") + printed));
    }
    // Exempt, the document has no stamp nor tax to print, and no VAT either.
    for (const char *nil : {"Timbre", "TIC", "Taux TVA"})
        QVERIFY2(!printed.contains(QLatin1String(nil)),
                 qPrintable(QLatin1String(nil) + QStringLiteral(" in:\n") + printed));
    // The exemptions count in the totals the window shows beside HT, TVA and TTC.
    QCOMPARE(Operator::Value(QStringLiteral("SELECT TIMBRE FROM %1 WHERE %2=%3").arg(table, key).arg(code))
                 .toDouble(),
             0.0);
    for (const auto &[label, column] : {std::pair{"TotalRemise", "REMISE"}, std::pair{"TotalTIC", "TIC"},
                                        std::pair{"TotalTimbre", "TIMBRE"}}) {
        const double v = Operator::Value(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
                                             .arg(QLatin1String(column), table, key)
                                             .arg(code))
                             .toDouble();
        auto *shown = w->findChild<QLabel *>(QLatin1String(label));
        QVERIFY2(shown, label);
        QCOMPARE(shown->text(), QLocale().toString(v, 'f', 2));
    }
    QCOMPARE(w->TotalTTC->text(),
             QLocale().toString(
                 Operator::Value(
                     QStringLiteral("SELECT MHT - REMISE FROM %1 WHERE %2=%3").arg(table, key).arg(code))
                     .toDouble(),
                 'f', 2));
    // The list shows the total as every amount, with its decimals.
    QCOMPARE(w->Frame()->Header->FieldByName(QStringLiteral("TotalTTC"))->DisplayText(), w->TotalTTC->text());
    // An order foresees its customer's balance once it is delivered.
    if (editor == Order) {
        const QLocale l;
        const double before = l.toDouble(w->findChild<QLabel *>(QStringLiteral("AncienSolde"))->text());
        const double after = l.toDouble(w->findChild<QLabel *>(QStringLiteral("SoldePrevisionnel"))->text());
        QCOMPARE(qRound64((after - before) * 100), qRound64(l.toDouble(w->TotalTTC->text()) * 100));
        QVERIFY(!w->findChild<QLabel *>(QStringLiteral("AncienSolde"))->text().isEmpty());
    }
    // F4 from a list of the terms starts a new line, as from anywhere in the editor, rather
    // than dropping the list down.
    for (const char *list : {"MP", "TDELAI"}) {
        auto *combo = Operator::Shown<QComboBox>(QLatin1String(list));
        QVERIFY2(combo && Operator::FocusOn(combo), list);
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        QVERIFY2(!combo->view()->isVisible(), list);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->rxRef));
    }
}

void TestSalesTerms::exemptionsFollowTheCustomersTariff_data()
{
    termsTypedKeptAndPrinted_data();
}

// The customer typed gives the document his tariff and, with it, the tariff's exemptions,
// whether the tariff changed or not; the boxes show them and the folder keeps them.
void TestSalesTerms::exemptionsFollowTheCustomersTariff()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    TSalesEditor *w = NewDocument();
    QVERIFY(w);
    auto *noTva = w->findChild<QCheckBox *>(QStringLiteral("NOTVA"));
    auto *noTic = w->findChild<QCheckBox *>(QStringLiteral("NOTIC"));
    auto *tariff = w->findChild<QComboBox *>(QStringLiteral("eTarif"));
    QVERIFY(noTva && noTic && tariff);
    const auto shows = [&](const QString &Tariff, bool Exempt) {
        return tariff->currentText() == Tariff && noTva->isChecked() == Exempt &&
               noTic->isChecked() == Exempt;
    };
    const auto stored = [&](qint64 Code) {
        return Operator::Rows(
                   QStringLiteral("SELECT PRIX, NOTVA, NOTIC FROM %1 WHERE %2=%3").arg(table, key).arg(Code))
            .value(0);
    };

    QVERIFY(SalesSteps::TypeCustomer(w, QStringLiteral("CL0003")));
    Operator::Settle(50);
    QVERIFY(shows(QStringLiteral("Export"), true));
    SalesSteps::TypeLine(QStringLiteral("COCA33"), QStringLiteral("1"), QStringLiteral("3"));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const qint64 code = w->Frame()->DocumentKey().toLongLong();
    QCOMPARE(stored(code), (QVariantList{3, 1, 1}));

    // Another customer, the ordinary tariff: no exemption. Then the consumption tax waived by
    // hand and the same customer typed again: his tariff's rule comes back.
    for (const bool waivedFirst : {false, true}) {
        if (waivedFirst) {
            Operator::Click(noTic);
            Operator::Settle(100);
            QCOMPARE(stored(code), (QVariantList{1, 0, 1}));
        }
        QVERIFY(SalesSteps::TypeCustomer(w, QStringLiteral("CL0002")));
        Operator::Settle(50);
        QVERIFY(shows(QStringLiteral("Tarif normal"), false));
        Operator::Key(Qt::Key_E, Qt::ControlModifier);
        Operator::Settle(100);
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
        QCOMPARE(stored(code), (QVariantList{1, 0, 0}));
    }
    // The tariff picked by hand brings its exemptions too.
    QVERIFY(Pick(tariff, QStringLiteral("Export")));
    Operator::Settle(50);
    QVERIFY(shows(QStringLiteral("Export"), true));
    Operator::Key(Qt::Key_E, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(stored(code), (QVariantList{3, 1, 1}));
}

OPERATOR_TEST_MAIN(TestSalesTerms)
#include "tst_sales_terms.moc"
