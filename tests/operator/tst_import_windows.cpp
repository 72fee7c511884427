#include "tests/operator/LinePageSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/qoRich.h"
#include "components/qoSpeedButton.h"
#include "purchasing/documents/LinePages.h"
#include "purchasing/imports/BEI.h"
#include "purchasing/imports/BEI_Data.h"
#include "components/Recherche.h"
#include "documents/lineentry/RowEditor.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>


// "Dossiers d'importation" as the back office types a file: the supplier by his code, the customs
// office by its name, the exchange rate on the customs page; a line typed by keys (reference,
// declaration line, quantity, price, other charges: Enter moves along, the last one writes); a
// zero price asked about; then the pages under the lines: a deviation typed over its page and a
// line's comment saved from the editor's toolbar; a rate refused on a new file with nothing to pay;
// a deviation refused to a user whose documents are locked. The folder is read back after each step.
class TestImportWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineTypedWithTheKeyboard();
    void deviationsTyped();
    void commentSaved();
    void rateRefusedWithNothingToPay();
    void deviationRefusedWhenLocked();

private:
    TBEI *m_window = nullptr;
    int m_file = 0;
};

namespace
{

constexpr int Coca = 4; // "COCA33"
constexpr int Beer = 6; // "BIERE25"

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

QVariant Stored(const char *Column, int File, int Product)
{
    return Operator::Value(QStringLiteral("SELECT %1 FROM DETAILSBEI WHERE BEI=%2 AND PRODUIT=%3")
                               .arg(QString::fromLatin1(Column))
                               .arg(File)
                               .arg(Product));
}


// After the reference: the declaration line, quantity, price and other charges typed over, each
// with Enter, which moves along (the last one writes the line).
void TypeAlong(TBEI *w, const QStringList &Texts)
{
    const QList<QLineEdit *> edits = {w->eD10, w->QteEdit, w->PUEdit, w->eONDA};
    for (int i = 0; i < Texts.size(); ++i) {
        QVERIFY2(Operator::Focus() == edits[i], qPrintable(Operator::FocusName()));
        LinePageSteps::SelectAll();
        Operator::Enter(Texts[i]);
    }
}

} // namespace

void TestImportWindows::initTestCase()
{
    // The company imports (module 4), from a foreign supplier through the customs office.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 16)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, TFX) VALUES "
                                          "(2002, -1, 'FR0002', 'Birrificio Lombardo', 2)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES "
                                          "(2060, 12, 'DOU', 'Douane du port')")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestImportWindows::lineTypedWithTheKeyboard()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Dossiers d'importation")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBEI")));
    TBEI *w = m_window = Operator::Active<TBEI>();
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QVERIFY(Operator::FocusOn(w->eCodeFournisseur));
    Operator::Enter(QStringLiteral("fr0002"));
    QCOMPARE(w->eDenominationFournisseur->text(), QStringLiteral("Birrificio Lombardo"));
    QVERIFY(Operator::FocusOn(w->eDenominationDouane));
    Operator::Enter(QStringLiteral("Douane"));
    QCOMPARE(w->eDenominationDouane->text(), QStringLiteral("Douane du port"));
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Déclaration de douane")));
    QVERIFY(Operator::FocusOn(w->eTXCHANGE));
    Operator::Enter(QStringLiteral("100"));
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Facture d'achat")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    QVERIFY(Operator::FocusOn(w->eDate));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eRef));
    Operator::Enter(QStringLiteral("BIERE"));
    TypeAlong(w, {QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("1,25"), QStringLiteral("0,5")});
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    m_file = w->Data->BEI->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT QTE, PUHTEURO, ONDA, LIGNED10 FROM DETAILSBEI WHERE BEI=%1 AND "
                                           "PRODUIT=%2")
                                .arg(m_file)
                                .arg(Beer)),
             (QList<QVariantList>{{12.0, 1.25, 0.5, 3}}));
    // the header went first, with the number shown; the entry waits on the next new line
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NUMERO FROM BEI WHERE CODE=%1").arg(m_file)).toString(),
             w->eCODE->text());
    QVERIFY(w->Data->IsPlaceholderLine());
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eRef));

    // A zero price is asked about; answered Non, nothing is written and the price waits.
    Operator::Answer(QStringLiteral("prix nul"), 7);
    Operator::Enter(QStringLiteral("COCA"));
    TypeAlong(w, {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("0"), QString()});
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList{QStringLiteral("Vous avez inséré un prix nul, continuer ?")});
    QCOMPARE(Stored("COUNT(*)", m_file, Coca).toInt(), 0);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->PUEdit));
    // the price typed: the line is written
    Operator::ClearMessages();
    LinePageSteps::SelectAll();
    Operator::Enter(QStringLiteral("2"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eONDA));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Stored("PUHTEURO", m_file, Coca).toDouble(), 2.0);
}

// "Ecarts" under the lines: typed on the first line and Enter (stored, the next line shown in the
// same edit); Up stores that one and comes back; Esc gives back what is stored.
void TestImportWindows::deviationsTyped()
{
    TBEI *w = m_window;
    QVERIFY(w && m_file != 0);
    Operator::ClearMessages();
    QVERIFY(Operator::ClickRow(w->DBRGrid, QStringLiteral("PRODUIT"), Beer, 1));
    const int file = m_file;
    LinePageSteps::TypeDeviations(w->LinePages, w->DF, w->Data->DetailsBE, Beer, Coca, [file](int Product) {
        return Stored("ECART", file, Product).toDouble();
    });
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Operator::ShowTab(w->DF, QStringLiteral("Facture d'achat")));
}

// The second line's comment button, the comment typed and saved from the editor's toolbar: stored
// on that line only, the lines shown again.
void TestImportWindows::commentSaved()
{
    TBEI *w = m_window;
    QVERIFY(w && m_file != 0);
    Operator::ClearMessages();
    QVERIFY(Operator::ClickRow(w->DBRGrid, QStringLiteral("PRODUIT"), Coca, 1));
    QCOMPARE(w->Operations->InfosLine, w->InfosLineBE);
    QVERIFY(LinePageSteps::TypeComment(w->Operations, QStringLiteral("Carton ouvert")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Stored("INFOSBE", m_file, Coca).toString().contains(QStringLiteral("Carton ouvert")));
    QVERIFY(Stored("INFOSBE", m_file, Beer).isNull());
    QCOMPARE(w->DF->currentIndex(), 0);
}

// "Taux de change" of a new file: adding a rate stores the file first; the rate typed with Enter
// from edit to edit is refused by the folder in French while the file has nothing to pay, and no
// rate is stored.
void TestImportWindows::rateRefusedWithNothingToPay()
{
    TBEI *w = m_window;
    QVERIFY(w);
    Operator::ClearMessages();
    const QString files = QStringLiteral("SELECT COUNT(*) FROM BEI");
    const int before = Operator::Value(files).toInt();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QVERIFY(Operator::FocusOn(w->eCodeFournisseur));
    Operator::Enter(QStringLiteral("FR0002"));
    QVERIFY(Operator::FocusOn(w->eDenominationDouane));
    Operator::Enter(QStringLiteral("Douane"));
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Taux de change")));
    Operator::Click(w->RatesEditor->Add);
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Operator::Value(files).toInt(), before + 1);
    const int file = w->Data->BEI->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QVERIFY(Operator::FocusOn(w->RatesEditor->Edit(QStringLiteral("TAUX"))));
    Operator::Enter(QStringLiteral("101,5"));
    QCOMPARE(Operator::Focus(), w->RatesEditor->Edit(QStringLiteral("MONTANT")));
    Operator::Enter(QStringLiteral("10"));
    QCOMPARE(Operator::Focus(), w->RatesEditor->Edit(QStringLiteral("PG")));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().contains(QStringLiteral("Impossible de continuer")), qPrintable(Shown()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TAUXIMPORT WHERE BEI=%1").arg(file)).toInt(), 0);
    Operator::Key(Qt::Key_Escape);
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Facture d'achat")));
}

// Signed in as the waiter, given the import files and their lines (rights 505 and 206) and no change
// to a stored document: the file opened from its list, a deviation typed on its first line is
// refused in French, nothing stored, the typing kept on the same line.
void TestImportWindows::deviationRefusedWhenLocked()
{
    QVERIFY(m_file != 0);
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET V5=BIN_OR(COALESCE(V5, 0), 16), "
                                          "V2=BIN_OR(COALESCE(V2, 0), 32), BLOCAGE=0 WHERE CODE=2")));
    QVERIFY(Operator::ChangeUser(QStringLiteral("Lucas (serveur)"), QStringLiteral("LUCAS")));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Dossiers d'importation")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBEI")));
    TBEI *w = Operator::Active<TBEI>();
    QVERIFY(w);
    if (w->Pages->currentIndex() != 0) {
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(50);
    }
    QVERIFY(Operator::ClickRow(w->GC, QStringLiteral("CODE"), m_file, 1, true));
    QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 1; }, 3000));
    QVERIFY(Operator::ClickRow(w->DBRGrid, QStringLiteral("PRODUIT"), Beer, 1));
    const int file = m_file;
    LinePageSteps::DeviationRefused(w->LinePages, w->DF, w->Data->DetailsBE, Beer, [file](int Product) {
        return Stored("ECART", file, Product).toDouble();
    });
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

OPERATOR_TEST_MAIN(TestImportWindows)
#include "tst_import_windows.moc"
