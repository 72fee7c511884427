#pragma once

#include "core/datamodule/DataFrame.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"
#include "purchasing/imports/FormTools.h"

#include <QString>
#include <QVariant>

class TClientDataSet;
class TSimpleDataSet;
class TDataSet;
class TDataSource;
class TSQLQuery;
class TqoDataSet;

// What the entry edits over the current line of an import file hold when it is confirmed.
struct TBEILineEntry {
    bool SearchEmpty = false; // both product searches are empty
    int Produit = 0;          // the product chosen in the list, for a new line
    double Qte = 0, Prix = 0, Onda = 0;
    int D10 = 0;               // the declaration line
    int Number = 0;            // the number typed for a new file
    int NBC = 0, BC = 0;       // the supplier order line it comes from
    TLineAnswers Answers = {}; // the zero price, the kit and the lot, once asked
};

// Import files: the header, its lines, the customs declaration lines (D10), the exchange rates, the
// charge invoices, the customs receipts and the direct expenses. The database lands the costs
// (CALC_PRIX) and keeps stock, totals and balances; the frame re-reads them.
class TBEIData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TBEIData(QObject *parent = nullptr);
    ~TBEIData() override;

    static constexpr int Placeholder = 2147483647;

    TSQLQuery *QBE = nullptr;
    TqoDataSet *BEI = nullptr;
    TDataSource *dsBEI = nullptr;
    TSQLQuery *QDetailsBE = nullptr;
    TqoDataSet *DetailsBE = nullptr;
    TDataSource *dsDetailsBE = nullptr;
    TSQLQuery *QD10 = nullptr;
    TqoDataSet *D10 = nullptr;
    TDataSource *dsD10 = nullptr;
    TSQLQuery *QTauxImport = nullptr;
    TqoDataSet *TauxImport = nullptr;
    TDataSource *dsTauxImport = nullptr;
    TSQLQuery *QChargesBEI = nullptr;
    TqoDataSet *ChargesBEI = nullptr;
    TDataSource *dsChargesBEI = nullptr;
    TSQLQuery *QQuittances = nullptr;
    TqoDataSet *Quittances = nullptr;
    TDataSource *dsQuittances = nullptr;
    TSQLQuery *QDepenses = nullptr;
    TqoDataSet *Depenses = nullptr;
    TDataSource *dsDepenses = nullptr;
    TSQLQuery *QProduits = nullptr;
    TqoDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TClientDataSet *Criteria = nullptr;
    TClientDataSet *TDD = nullptr; // the sharing kinds of a charge
    // The foreign suppliers and the customs offices the signed-in user may see ("FE.sql",
    // "Douanes.sql" over his row): re-read when open, else opened.
    TSimpleDataSet *FE = nullptr;
    TSimpleDataSet *Douanes = nullptr;
    void OpenThirdParties();
    // Why Typed (a code, or the start of a name) finds no party of FE or of Douanes, and what
    // to do; Offered: the names the list holds now.
    static QString WhyNoSupplier(const QString &Typed, const QStringList &Offered);
    static QString WhyNoCustoms(const QString &Typed, const QStringList &Offered);
    // The file's costs cannot be landed at a rate of 0: no rate it was paid at and no rate on
    // its customs declaration. Raises the French explanation.
    void CheckExchangeRate();

    // Restricts the lines shown to one product (0: every line); bound, never pasted.
    int FiltreProduit = 0;

    int NextBEI();
    // Stores a file being inserted with number I and a new key; posts a pending change.
    void PostBEI(int I);
    int NextLine();
    void PostDetailsBE();
    void DeleteLine();
    void OpenDetailsBE();
    // Opens the rates, declaration lines, charges, receipts and expenses of the current file.
    void OpenImport();
    // Raises the lock refusal when the signed-in user may not change the current file.
    void CanBE();
    int EditLockReasonBEI();
    // A new criteria row for the open fiscal year and the signed-in user, then the files of it.
    void OpenDocuments();
    // The files of the criteria record as it stands, on the last one.
    void FindCriteria();
    bool IsPlaceholderLine() const;
    bool HasRealLines() const;

    // Writes a new line or the changes of the current one. Asks about a zero price (ZeroPrice),
    // a kit (KitQuestion) and the lot of a lot-managed product (Lot); a quantity or price refused
    // names its edit; a wrong declaration line or no supplier raises.
    TLineOutcome ConfirmBR(const TBEILineEntry &Entry);
    static const QString KitQuestion;
    // Removes every line of the stored file (the placeholder stays).
    void DeleteBE();
    // The lines as the editor's line operations take them: deleted (the lock, the question)
    // and moved up and down.
    TOrderedLines OrderedLines;
    // Posts what is pending, lands the costs through the database and reads everything again.
    void CalculerImport();
    // Writes a line per order line of Lines whose LIV is above 0 (capped at QTE), one unit per line when
    // Units; Order is the order's CODE. Returns the lines written. Each line is confirmed through
    // Run, the window's, which puts its questions (a lot per line of a lot-managed product); a
    // line refused with a reason stops there.
    int AddOrderLines(TDataSet *Lines, int Order, bool Units, int Number, const TLineRunner &Run);

    // The calculated VAT of a declaration line, from the header's rate and disbursements.
    static double MTVA(double TxChange, double Debours, int DeboursFret, double Euro, double Mht,
                       double Droits, double FretDevise, double ChargesDD, double Tic, double Tva);

private:
    PurchaseForms::TUserNames m_userNames;
    void BEIBeforePost(TDataSet *D);
    void BEICalcFields(TDataSet *D);
    void DetailsBeforePost(TDataSet *D);
    void DetailsCalcFields(TDataSet *D);
    void D10BeforePost(TDataSet *D);
    void D10CalcFields(TDataSet *D);
    void ChargesBeforePost(TDataSet *D);
    void DepensesBeforePost(TDataSet *D);
};
