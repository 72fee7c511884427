#include "tests/operator/LinePageSteps.h"
#include "tests/operator/PurchaseSteps.h"
#include "tests/operator/YearSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "components/qoRich.h"
#include "components/qoSpeedButton.h"
#include "core/datamodule/SimpleDataSet.h"
#include "purchasing/documents/LinePages.h"
#include "purchasing/documents/ReliquatsBCF.h"
#include "purchasing/imports/BEI.h"
#include "purchasing/imports/BED.h"
#include "purchasing/imports/BEI_Data.h"
#include "purchasing/imports/BED_Data.h"
#include "purchasing/imports/ListCriteria.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/imports/ThirdPartyPicker.h"
#include "components/Recherche.h"
#include "documents/lineentry/GridRowEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

// "Dossiers d'importation" as the back office types a file: the supplier by his code, the customs
// office by its name, the exchange rate on the customs page; a line typed by keys (reference,
// declaration line, quantity, price, other charges: Enter moves along, the last one writes); a
// zero price asked about; then the pages under the lines: a deviation typed over its page and a
// line's comment saved from the editor's toolbar; a rate refused on a new file with nothing to pay;
// the supplier and the customs office typed by code or by name, and refused; a deviation refused to
// a user whose documents are locked; "Calculer maintenant" refused once the customs office is
// emptied; the suppliers of the user's regions; an open order of the supplier taken from the
// "Commandes" page; the currency, the invoice's date, the identifier and the letter of credit typed
// on the header; a disbursement note typed. The folder is read back after each step.
class TestImportWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineTypedWithTheKeyboard();
    void deviationsTyped();
    void commentSaved();
    void linesTypedAhead();
    void rateRefusedWithNothingToPay();
    void pickersByCodeAndName_data();
    void pickersByCodeAndName();
    void deviationRefusedWhenLocked();
    void costsNeedACustomsOffice();
    void suppliersTheUserMaySee();
    void ordersPageAddsTheSelectedOrder();
    void headerFieldsTyped();
    void disbursementNoteTyped_data();
    void disbursementNoteTyped();
    void disbursementNotesSearched_data();
    void disbursementNotesSearched();
    void anotherYearOpened_data();
    void anotherYearOpened();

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

QVariant Header(const char *Column, int File)
{
    return Operator::Value(
        QStringLiteral("SELECT %1 FROM BEI WHERE CODE=%2").arg(QString::fromLatin1(Column)).arg(File));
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

// The file File opened from the window's list (Ctrl+F shows the list), by a double click on its row.
bool OpenFromTheList(TBEI *w, int File)
{
    if (w->Pages->currentIndex() != 0) {
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        Operator::Settle(50);
    }
    return Operator::ClickRow(w->GC, QStringLiteral("CODE"), File, 1, true) &&
           Operator::WaitFor([w] { return w->Pages->currentIndex() == 1; }, 3000);
}

// "Nouveau", the foreign supplier and the customs office typed: a file that may take orders and costs.
bool NewFileOfTheForeignSupplier(TBEI *w)
{
    if (!Operator::ClickButton(QStringLiteral("Nouveau")))
        return false;
    Operator::Settle(50);
    return PurchaseSteps::Retype(w->eCodeFournisseur, QStringLiteral("FR0002")) &&
           PurchaseSteps::Retype(w->eDenominationDouane, QStringLiteral("Douane"));
}

} // namespace

void TestImportWindows::initTestCase()
{
    // The company imports (module 4), from a foreign supplier through the customs office, and
    // keeps its treasury (module 2), where the disbursement notes are.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 20)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, TFX) VALUES "
                                          "(2002, -1, 'FR0002', 'Birrificio Lombardo', 2)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES "
                                          "(2060, 12, 'DOU', 'Douane du port')")));
    // a customs agent of no region whose name is longer than a short text column
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES "
                                          "(2061, 12, 'TMD', 'Transit Marseille Douane')")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO GC (CODE, LIBELLE, NATURE) VALUES (90, 'USD', 3)")));
    // The transport the disbursement notes pay for the customers.
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, LOT) VALUES (950, 'TRANS', 'Transport', 10, 1)")));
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
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT QTE, PUHTEURO, ONDA, LIGNED10 FROM DETAILSBEI WHERE BEI=%1 AND "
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
    LinePageSteps::TypeDeviations(w->LinePages, w->DF, w->Data->DetailsBE, Beer, Coca,
                                  [file](int Product) { return Stored("ECART", file, Product).toDouble(); });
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

// F4 and two lines typed from a new file's date in one run, faster than the window writes them:
// each stored with its own declaration line, quantity, price and other charges, in order, and
// the keys end in the reference, where the next line is typed.
void TestImportWindows::linesTypedAhead()
{
    TBEI *w = m_window;
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(NewFileOfTheForeignSupplier(w));
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Facture d'achat")));
    QVERIFY(Operator::FocusOn(w->eDate));
    // the edits show a value already: each is typed over
    QVERIFY(
        Operator::TypeAhead(QStringLiteral("{F4}ORANGINA\r{Ctrl+A}4\r{Ctrl+A}21\r{Ctrl+A}2,5\r{Ctrl+A}0,25\r"
                                           "BIERE25\r{Ctrl+A}5\r{Ctrl+A}22\r{Ctrl+A}3\r{Ctrl+A}0\r")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int file = w->Data->BEI->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QVERIFY(file != m_file);
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT PRODUIT, LIGNED10, QTE, PUHTEURO, ONDA FROM DETAILSBEI WHERE "
                                      "BEI=%1 ORDER BY NL")
                           .arg(file)),
        (QList<QVariantList>{{5, 4, 21.0, 2.5, 0.25}, {Beer, 5, 22.0, 3.0, 0.0}}));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->eRef));
    QCOMPARE(w->eRef->text(), QString());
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
    QVERIFY(Operator::FocusOn(w->RatesEditor->Editor(QStringLiteral("TAUX"))));
    Operator::Enter(QStringLiteral("101,5"));
    QCOMPARE(Operator::Focus(), w->RatesEditor->Editor(QStringLiteral("MONTANT")));
    Operator::Enter(QStringLiteral("10"));
    QCOMPARE(Operator::Focus(), w->RatesEditor->Editor(QStringLiteral("PG")));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().contains(QStringLiteral("Impossible de continuer")),
             qPrintable(Shown()));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TAUXIMPORT WHERE BEI=%1").arg(file)).toInt(), 0);
    Operator::Key(Qt::Key_Escape);
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Facture d'achat")));
}

void TestImportWindows::pickersByCodeAndName_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    const QString supplier = QStringLiteral("Birrificio Lombardo"), office = QStringLiteral("Douane du port");
    QTest::newRow("supplier code, any case") << "eCodeFournisseur"
                                             << "fr0002" << 2002 << "FR0002" << supplier << "";
    QTest::newRow("supplier name start") << "eDenominationFournisseur"
                                         << "bIRRI" << 2002 << "FR0002" << supplier << "";
    QTest::newRow("unknown supplier code") << "eCodeFournisseur"
                                           << "FR0099" << 0 << ""
                                           << ""
                                           << "Fournisseur introuvable : aucun fournisseur";
    QTest::newRow("unknown supplier name") << "eDenominationFournisseur"
                                           << "Zebre" << 0 << ""
                                           << ""
                                           << "Fournisseur introuvable : aucun fournisseur";
    QTest::newRow("a local supplier is no foreign one")
        << "eDenominationFournisseur"
        << "Brasserie" << 0 << ""
        << ""
        << "« Brasserie du Rhône » n'est pas un fournisseur étranger";
    QTest::newRow("office code") << "eCodeDouane"
                                 << "dou" << 2060 << "DOU" << office << "";
    QTest::newRow("office name start") << "eDenominationDouane"
                                       << "douane" << 2060 << "DOU" << office << "";
    QTest::newRow("agent's whole long name") << "eDenominationDouane"
                                             << "Transit Marseille Douane" << 2061 << "TMD"
                                             << "Transit Marseille Douane"
                                             << "";
    QTest::newRow("agent's code") << "eCodeDouane"
                                  << "tmd" << 2061 << "TMD"
                                  << "Transit Marseille Douane"
                                  << "";
    // the agent's whole name typed where its code goes names it all the same; the start of a
    // name there is told for what it is, not blamed on the regions
    QTest::newRow("agent's whole name in the code box") << "eCodeDouane"
                                                        << "transit marseille douane" << 2061 << "TMD"
                                                        << "Transit Marseille Douane"
                                                        << "";
    QTest::newRow("a name's start in the code box") << "eCodeDouane"
                                                    << "Transit Mar" << 0 << ""
                                                    << ""
                                                    << "« Transit Mar » n'est le code d'aucune douane.";
    QTest::newRow("a supplier is no office") << "eDenominationDouane"
                                             << "Birrificio" << 0 << ""
                                             << ""
                                             << "« Birrificio Lombardo » n'est pas une douane.";
}

// The supplier and the customs office of a new file, typed by code or by name with Enter: one
// fills the other, what matches nothing is refused in French (why first, then what may be chosen)
// and leaves the choice as it was, and the header takes the choice; emptied, the choice goes.
void TestImportWindows::pickersByCodeAndName()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    TBEI *w = m_window;
    QVERIFY(w);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    // the new file is left with "Annuler", whatever the row found
    const auto cancel = qScopeGuard([] {
        Operator::ClickButton(QStringLiteral("Annuler"));
        Operator::Settle(50);
    });
    Operator::ClearMessages();
    auto *e = w->findChild<QLineEdit *>(edit);
    QVERIFY(e);
    const bool office = edit.endsWith(QLatin1String("Douane"));
    TThirdPartyPicker *picker = office ? w->Douane : w->Fournisseur;
    const char *column = office ? "DOUANE" : "FOURNISSEUR";
    QVERIFY(PurchaseSteps::Retype(e, typed));
    const QStringList shown = Operator::Messages();
    QCOMPARE(shown.size(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QVERIFY2(shown.first().startsWith(refusal), qPrintable(Shown()));
    QCOMPARE(picker->Value(), chosen);
    QCOMPARE((office ? w->eCodeDouane : w->eCodeFournisseur)->text(), code);
    QCOMPARE((office ? w->eDenominationDouane : w->eDenominationFournisseur)->text(), name);
    if (chosen != 0)
        QCOMPARE(w->Data->BEI->FieldByName(QString::fromLatin1(column))->AsInteger(), chosen);
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(e, QString()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(picker->Value(), 0);
    QVERIFY(w->Data->BEI->FieldByName(QString::fromLatin1(column))->IsNull());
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
    QVERIFY(OpenFromTheList(w, m_file));
    QVERIFY(Operator::ClickRow(w->DBRGrid, QStringLiteral("PRODUIT"), Beer, 1));
    const int file = m_file;
    LinePageSteps::DeviationRefused(w->LinePages, w->DF, w->Data->DetailsBE, Beer, [file](int Product) {
        return Stored("ECART", file, Product).toDouble();
    });
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// The administrator again, on the file typed first: its customs office emptied by keys, "Calculer
// maintenant" is refused by the folder in French and lands nothing; the office typed back, the
// costs are landed and the file closed.
void TestImportWindows::costsNeedACustomsOffice()
{
    QVERIFY(m_file != 0);
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    TBEI *w = PurchaseSteps::Open<TBEI>(QStringLiteral("Dossiers d'importation"), QStringLiteral("TBEI"));
    QVERIFY(w);
    m_window = w;
    QVERIFY(OpenFromTheList(w, m_file));
    QCOMPARE(Header("DOUANE", m_file).toInt(), 2060);
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(w->eCodeDouane, QString()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    Operator::Click(w->CalculerImport);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().contains(QStringLiteral("Impossible de continuer")),
             qPrintable(Shown()));
    QVERIFY(Header("DOUANE", m_file).isNull());
    QCOMPARE(Header("COALESCE(CLOTURE, 0)", m_file).toInt(), 0);
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(w->eDenominationDouane, QStringLiteral("Douane")));
    Operator::Click(w->CalculerImport);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(Header("DOUANE", m_file).toInt(), 2060);
    QCOMPARE(Header("CLOTURE", m_file).toInt(), 1);
}

// The administrator limited to his regions (not every supplier, one region given): a file of a
// supplier outside them still shows him and keeps him when its header changes, but only the foreign
// suppliers of his regions may be typed.
void TestImportWindows::suppliersTheUserMaySee()
{
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, TFX, REGION, PRINCIPAL, RSOUNOM) "
                                      "VALUES (2055, 0, 2, 7, 'FR0055', 'Exportateur du Nord')")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, TFX, REGION, PRINCIPAL, RSOUNOM) "
                                      "VALUES (2056, 0, 2, 8, 'FR0056', 'Exportateur du Sud')")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, TFX, REGION, PRINCIPAL, RSOUNOM) "
                                      "VALUES (2057, 0, 0, 7, 'FR0057', 'Grossiste local')")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE CLIENTS SET REGION=7 WHERE CODE IN (2002, 2060)")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE COMMERCIAUX SET FX=0 WHERE CODE=1")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO RX (REGION, UID, NATURE) VALUES (7, 1, 2)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BEI (CODE, NUMERO, FOURNISSEUR, DOUANE, OPDATE) "
                                          "VALUES (900, 900, 2056, 2060, CURRENT_DATE)")));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    QVERIFY(Operator::ChangeUser(QStringLiteral("Administrateur")));
    TBEI *w = PurchaseSteps::Open<TBEI>(QStringLiteral("Dossiers d'importation"), QStringLiteral("TBEI"));
    QVERIFY(w);
    QVERIFY(OpenFromTheList(w, 900));
    QCOMPARE(w->eCodeFournisseur->text(), QStringLiteral("FR0056"));
    QCOMPARE(w->eDenominationFournisseur->text(), QStringLiteral("Exportateur du Sud"));

    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(w->eCodeFournisseur, QStringLiteral("FR0057")));
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().startsWith(
                 QStringLiteral("« Grossiste local » n'est pas un fournisseur étranger")),
             qPrintable(Shown()));
    QCOMPARE(w->eCodeFournisseur->text(), QStringLiteral("FR0056"));
    QCOMPARE(Header("FOURNISSEUR", 900).toInt(), 2056);
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(w->eCodeFournisseur, QStringLiteral("FR0055")));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(w->eDenominationFournisseur->text(), QStringLiteral("Exportateur du Nord"));
    // the supplier of another region is refused by the start of his name too
    QVERIFY(PurchaseSteps::Retype(w->eDenominationFournisseur, QStringLiteral("Exportateur du S")));
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().startsWith(QStringLiteral("Le fournisseur « Exportateur du S")),
             qPrintable(Shown()));
    QCOMPARE(w->eDenominationFournisseur->text(), QStringLiteral("Exportateur du Nord"));
    // the change cancelled, the file's own supplier is shown again; the invoice typed and the
    // header confirmed: stored with him
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    QCOMPARE(w->eCodeFournisseur->text(), QStringLiteral("FR0056"));
    QVERIFY(PurchaseSteps::Retype(w->eLIVFACT, QStringLiteral("FA-1")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QTRY_COMPARE(Header("LIVFACT", 900).toString(), QStringLiteral("FA-1"));
    QCOMPARE(Header("FOURNISSEUR", 900).toInt(), 2056);
}

// A new file of the supplier: "Commandes" lists his open order; the quantity to take typed over
// the order's line, more than is left (what is left counts), and "Ajouter" bring the order's open
// quantity and price into the file, the order delivered so much; nothing is left to take after.
void TestImportWindows::ordersPageAddsTheSelectedOrder()
{
    // Order 940 of the foreign supplier: 3.5 beers at 2, nothing delivered yet.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, CANCELED) "
                                          "VALUES (940, 940, 2002, CURRENT_DATE, 0)")));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT) "
                                          "VALUES (940, 1, 1, %1, 3.5, 1, 2)")
                               .arg(Beer)));
    TBEI *w = Operator::Active<TBEI>();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(NewFileOfTheForeignSupplier(w));
    QVERIFY(!w->AddBtn->isEnabled());

    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Commandes")));
    TReliquatsBCF *orders = w->BCF;
    QVERIFY(orders);
    QTRY_VERIFY(w->AddBtn->isEnabled());
    QCOMPARE(orders->Documents->FieldByName(QStringLiteral("CODE"))->AsInteger(), 940);
    QVERIFY(Operator::ClickRow(orders->GDetails, QStringLiteral("NAUTO"), 1));
    Operator::Settle(50);
    QVERIFY2(orders->LivEdit->hasFocus(), qPrintable(Operator::FocusName()));
    Operator::Enter(QStringLiteral("5"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Ajouter")));
    Operator::Settle(200);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    const int file = w->Data->BEI->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QVERIFY(file != 0);
    QCOMPARE(
        Operator::Rows(QStringLiteral("SELECT QTE, PUHTEURO, NBC FROM DETAILSBEI WHERE BEI=%1 AND PRODUIT=%2")
                           .arg(file)
                           .arg(Beer)),
        (QList<QVariantList>{{3.5, 2.0, 940}}));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=940")).toDouble(), 3.5);
    QVERIFY(!w->AddBtn->isEnabled());
}

// A new file's currency picked by its name, the supplier invoice's date, the identifier and the
// letter of credit typed, "Valider": stored with the file; the letter of credit emptied is stored as
// nothing; the file opened again from its list shows what was stored.
void TestImportWindows::headerFieldsTyped()
{
    TBEI *w = Operator::Active<TBEI>();
    QVERIFY(w);
    Operator::ClearMessages();
    QVERIFY(NewFileOfTheForeignSupplier(w));
    const int usd = w->eDevise->itemData(w->eDevise->findText(QStringLiteral("USD"))).toInt();
    QVERIFY(usd != 0);
    QVERIFY(Operator::FocusOn(w->eDevise)); // the click drops the list down
    Operator::Type(QStringLiteral("USD"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(w->eDevise->currentText(), QStringLiteral("USD"));
    QVERIFY(Operator::FocusOn(w->eDATEFACT));
    Operator::Type(QStringLiteral("28/02/2024"));
    QCOMPARE(w->eDATEFACT->date(), QDate(2024, 2, 28));
    QVERIFY(PurchaseSteps::Retype(w->eIDENTIFIANT, QStringLiteral("IMP-2024-7")));
    QVERIFY(PurchaseSteps::Retype(w->eLC, QStringLiteral("LC 55")));
    // the customs declaration: its number, date and the bank it is domiciled with
    QVERIFY(Operator::ShowTab(w->Details, QStringLiteral("Déclaration de douane")));
    QVERIFY(PurchaseSteps::Retype(w->eNumeroDD, QStringLiteral("DD 2024-118")));
    QVERIFY(Operator::FocusOn(w->eDATED3));
    Operator::Type(QStringLiteral("05/03/2024"));
    Operator::Key(Qt::Key_Tab);
    QCOMPARE(w->eDATED3->date(), QDate(2024, 3, 5));
    QVERIFY(PurchaseSteps::Retype(w->eDOMICILIATION, QStringLiteral("Banque du Port")));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int file = w->Data->BEI->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QVERIFY(file != 0);
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT DEVISE, CAST(DATEFACT AS DATE), IDENTIFIANT, LC FROM BEI "
                                           "WHERE CODE=%1")
                                .arg(file)),
             (QList<QVariantList>{
                 {usd, QDate(2024, 2, 28), QStringLiteral("IMP-2024-7"), QStringLiteral("LC 55")}}));
    QCOMPARE(Operator::Rows(
                 QStringLiteral("SELECT D10, CAST(DATED3 AS DATE), DOMICILIATION FROM BEI WHERE CODE=%1")
                     .arg(file)),
             (QList<QVariantList>{
                 {QStringLiteral("DD 2024-118"), QDate(2024, 3, 5), QStringLiteral("Banque du Port")}}));

    // The letter of credit emptied: nothing stored.
    QVERIFY(PurchaseSteps::Retype(w->eLC, QString()));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QVERIFY(Header("LC", file).isNull());
    QCOMPARE(Header("IDENTIFIANT", file).toString(), QStringLiteral("IMP-2024-7"));

    // Opened again from the list: what was stored is shown.
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
    w = PurchaseSteps::Open<TBEI>(QStringLiteral("Dossiers d'importation"), QStringLiteral("TBEI"));
    QVERIFY(w);
    QVERIFY(OpenFromTheList(w, file));
    QCOMPARE(w->eDevise->currentData().toInt(), usd);
    QCOMPARE(w->eDATEFACT->date(), QDate(2024, 2, 28));
    QCOMPARE(w->eIDENTIFIANT->text(), QStringLiteral("IMP-2024-7"));
    QVERIFY(w->eLC->text().isEmpty());
    QCOMPARE(w->eNumeroDD->text(), QStringLiteral("DD 2024-118"));
    QCOMPARE(w->eDATED3->date(), QDate(2024, 3, 5));
    QCOMPARE(w->eDOMICILIATION->text(), QStringLiteral("Banque du Port"));
}

namespace
{
// The supplier by the start of his name, the customer by his code, the transport and the payment
// mode picked by their names, the price typed.
void typeDisbursement(TBED *w)
{
    QVERIFY(PurchaseSteps::Retype(w->Fournisseur->NameEdit, QStringLiteral("Brasserie")));
    QVERIFY(PurchaseSteps::Retype(w->Client->CodeEdit, QStringLiteral("CL0001")));
    for (const auto &[box, name] :
         {std::pair{w->eCharge, QStringLiteral("Transport")}, std::pair{w->eMP, QStringLiteral("Espèces")}}) {
        QVERIFY(Operator::FocusOn(box)); // the click drops the list down
        Operator::Type(name);
        Operator::Key(Qt::Key_Return);
        QCOMPARE(box->currentText(), name);
    }
    QVERIFY(PurchaseSteps::Retype(w->ePU, QStringLiteral("12,5")));
}
} // namespace

void TestImportWindows::disbursementNoteTyped_data()
{
    QTest::addColumn<QString>("number"); // typed over the one proposed; empty: as proposed
    QTest::newRow("the number proposed") << "";
    QTest::newRow("0 takes the next") << "0";
    QTest::newRow("below 0 too") << "-4";
    QTest::newRow("a number typed") << "917";
}

// "Bons de débours", "Nouveau": the number as proposed or typed over, the supplier by the start of
// his name, the customer by his code, the transport and the payment mode picked by their names, the
// price typed, "Valider": the note stored under the number proposed, or the one typed when above 0,
// its amount the price (a quantity of 1), owed to the supplier.
void TestImportWindows::disbursementNoteTyped()
{
    QFETCH(QString, number);
    constexpr int Supplier = 2001; // "Brasserie du Rhône"
    if (Operator::ActiveClass() != QLatin1String("TBED")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Trésorerie"), QStringLiteral("Bons de débours")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TBED")));
    }
    auto *w = Operator::Active<TBED>();
    QVERIFY(w);
    const QString owed =
        QStringLiteral("SELECT COALESCE(MOUVEMENT, 0) FROM CLIENTS WHERE CODE=%1").arg(Supplier);
    const double before = Operator::Value(owed).toDouble();
    Operator::ClearMessages();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    const int proposed = w->eCODE->text().toInt();
    QVERIFY(proposed > 0);
    if (!number.isEmpty())
        QVERIFY(PurchaseSteps::Retype(w->eCODE, number));
    typeDisbursement(w);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    const int stored = number.toInt() > 0 ? number.toInt() : proposed;
    QCOMPARE(Operator::Rows(QStringLiteral("SELECT FOURNISSEUR, CLIENT, CHARGE, MP, TTC, COMMERCIAL FROM BED "
                                           "WHERE NUMERO=%1")
                                .arg(stored)),
             (QList<QVariantList>{{Supplier, 1001, 950, 1, 12.5, 1}}));
    QCOMPARE(w->lMontant->text(), QStringLiteral("12,50"));
    QCOMPARE(Operator::Value(owed).toDouble(), before - 12.5);
}

void TestImportWindows::disbursementNotesSearched_data()
{
    QTest::addColumn<QString>("edit"); // the list's search typed into
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept"); // which notes stay listed
    QTest::addColumn<QString>("told");
    QTest::newRow("a customer by his code") << "eCodeClientCritere"
                                            << "cl0001"
                                            << "CLIENT=1001" << QString();
    QTest::newRow("another customer by his name")
        << "eNomClientCritere"
        << "Cabinet"
        << "CLIENT=(SELECT CODE FROM CLIENTS WHERE RSOUNOM STARTING WITH 'Cabinet')" << QString();
    QTest::newRow("an item by its designation") << "eDeboursCritere"
                                                << "Transport"
                                                << "CHARGE=950" << QString();
    QTest::newRow("a customer nobody is") << "eCodeClientCritere"
                                          << "XX9999"
                                          << "1=1"
                                          << "Client introuvable";
}

// The disbursement notes' list searched by their customer or their item, by code or by name: the
// notes of that customer or item stay listed; the search emptied lists them all again.
void TestImportWindows::disbursementNotesSearched()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, told);
    if (Operator::ActiveClass() != QLatin1String("TBED")) {
        QVERIFY(Operator::Ribbon(QStringLiteral("Trésorerie"), QStringLiteral("Bons de débours")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TBED")));
    }
    auto *w = Operator::Active<TBED>();
    QVERIFY(w);
    if (w->Pages->currentIndex() != 0) {
        Operator::Key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Operator::WaitFor([w] { return w->Pages->currentIndex() == 0; }));
    }
    TDataSet *list = w->Data->BED;
    const auto numbers = [list] {
        QList<int> n;
        for (list->First(); !list->Eof(); list->Next())
            n << list->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
        std::sort(n.begin(), n.end());
        return n;
    };
    const auto stored = [w](const QString &Where) {
        QList<int> n;
        const QDate from = w->Data->Criteria->FieldByName(QStringLiteral("DEBUT"))->AsDateTime().date();
        const QDate to = w->Data->Criteria->FieldByName(QStringLiteral("FIN"))->AsDateTime().date();
        for (const QVariantList &r : Operator::Rows(
                 QStringLiteral("SELECT NUMERO FROM BED WHERE (%1) AND CAST(OPDATE AS DATE) BETWEEN "
                                "'%2' AND '%3' ORDER BY NUMERO")
                     .arg(Where, from.toString(Qt::ISODate), to.toString(Qt::ISODate))))
            n << r.value(0).toInt();
        return n;
    };
    const QList<int> all = stored(QStringLiteral("1=1"));
    QVERIFY(!all.isEmpty());
    QCOMPARE(numbers(), all);
    auto *e = w->Criteres->findChild<QLineEdit *>(edit);
    QVERIFY2(e && e->isVisible(), qPrintable(edit));
    Operator::ClearMessages();
    QVERIFY(PurchaseSteps::Retype(e, typed));
    if (told.isEmpty())
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    else
        QVERIFY2(Shown().contains(told), qPrintable(Shown()));
    QTRY_COMPARE(numbers(), stored(kept));
    QVERIFY(told.isEmpty() || numbers() == all);
    QVERIFY(PurchaseSteps::Retype(e, QString()));
    QTRY_COMPARE(numbers(), all);
    // emptied, the names read which notes are listed
    for (const auto &[name, emptyText] : {std::pair{"eNomClientCritere", "Tous les clients"},
                                          std::pair{"eDeboursCritere", "Tous les débours"}}) {
        auto *shown = w->Criteres->findChild<QLineEdit *>(QString::fromLatin1(name));
        QVERIFY(shown && shown->text().isEmpty());
        QCOMPARE(shown->placeholderText(), QString::fromUtf8(emptyText));
    }
    Operator::ClearMessages();
}

void TestImportWindows::anotherYearOpened_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("import file") << "TBEI";
    QTest::newRow("disbursement note") << "TBED";
}

// The import file and the disbursement note keep up with last year opened and back (see
// YearSteps): each stored with what it asks for, in last year's numbering.
void TestImportWindows::anotherYearOpened()
{
    QFETCH(QString, window);
    YearSteps::YearDocument d;
    d.Window = window;
    d.Series = QStringLiteral("EXERCICE");
    if (window == QLatin1String("TBEI")) {
        d.Page = QStringLiteral("Documents d'achat");
        d.Button = QStringLiteral("Dossiers d'importation");
        d.Table = QStringLiteral("BEI");
        d.Fill = [](TDocumentEditor *Editor) {
            auto *w = qobject_cast<TBEI *>(Editor);
            QVERIFY(w);
            QVERIFY(PurchaseSteps::Retype(w->eCodeFournisseur, QStringLiteral("fr0002")));
            QVERIFY(PurchaseSteps::Retype(w->eDenominationDouane, QStringLiteral("Douane")));
        };
    } else {
        d.Page = QStringLiteral("Trésorerie");
        d.Button = QStringLiteral("Bons de débours");
        d.Table = QStringLiteral("BED");
        d.NumberEdit = QStringLiteral("eNUMERO");
        d.Fill = [](TDocumentEditor *Editor) {
            auto *w = qobject_cast<TBED *>(Editor);
            QVERIFY(w);
            typeDisbursement(w);
        };
    }
    d.Insert =
        QStringLiteral("INSERT INTO %1 (CODE, NUMERO, EXERCICE, OPDATE) VALUES (5501, 7, %2, '%2-06-15')")
            .arg(d.Table, QStringLiteral("%1"));
    YearSteps::DocumentFollowsYear(d);
}

OPERATOR_TEST_MAIN(TestImportWindows)
#include "tst_import_windows.moc"
