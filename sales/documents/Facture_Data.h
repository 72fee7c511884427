#pragma once

#include "documents/DocumentActions.h"
#include "sales/documents/SalesDocumentData.h"

// The data frame of the invoice editors. Its Tag is the invoice family: 10 product
// invoices (natures 7 to 10), 11 service invoices; each family numbers its invoices per
// fiscal year whatever their complement ("bis", "ter").
class TFactureDM : public TSalesDocumentData
{
    Q_OBJECT
public:
    static const TSalesDocumentKind ProductInvoice;
    static const TSalesDocumentKind ServiceInvoice;
    explicit TFactureDM(int InvoiceFamily, QObject *parent = nullptr);

    const int Family; // 10 products, 11 services
    TSQLQuery *QBL = nullptr;
    TqoDataSet *BL = nullptr;
    TDataSource *dsBL = nullptr;
    TqoDataSet *DF = nullptr;
    TDataSource *dsDF = nullptr;

    int CanBL() const { return CanDocument(); }
    // Customer payments settle invoices as documents of kind 4.
    int PaymentDocumentKind() const override { return 4; }
    int NextBL() const { return NextDocumentNumber(0); }
    void PostBL(int Numero) { PostHeader(Numero); }
    void PostDBL() { PostLine(); }

    using TNoteLine = TTakenLine;
    // Adds these lines of delivery note Note to the saved invoice, all of them or none; the
    // database refuses more than a line still has open.
    void InvoiceNoteLines(int Note, const QList<TNoteLine> &Taken, bool Multipliers);
    // Adds every line the note still has open.
    void InvoiceWholeNote(int Note, bool Multipliers);

    // The retention of guarantee of the saved invoice: its rate (0: none) and the amount
    // the database keeps back.
    struct TRetention {
        double Rate = 0;
        double Amount = 0;
    };
    TRetention Retention() const;
    // A rate of 0 removes the retention, a rate up to 100 sets it; another rate changes
    // nothing. A locked invoice refuses ("Modification impossible.").
    void SetRetention(double Rate);

protected:
    // A saved invoice given another number keeps it only when no other invoice of its year,
    // complement and prefix holds it.
    void CheckHeader(TDataSet *D) override;
};
