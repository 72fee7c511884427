#pragma once

#include "sales/documents/SalesDocumentData.h"

// The data frame of the delivery-note editor: notes (COMPLEMENT 3) share one number series
// per fiscal year and prefix with the till's tickets.
class TBLDM : public TSalesDocumentData
{
    Q_OBJECT
public:
    static const TSalesDocumentKind DeliveryNote;
    explicit TBLDM(QObject *parent = nullptr);

    TSQLQuery *QBL = nullptr;
    TqoDataSet *BL = nullptr;
    TDataSource *dsBL = nullptr;
    TqoDataSet *DetailsBL = nullptr;
    TDataSource *dsDetailsBL = nullptr;

    int CanBL() const { return CanDocument(); }
    int NextBL(int Prefix) const { return NextDocumentNumber(Prefix); }
    void PostBL(int Numero) { PostHeader(Numero); }
    void PostDBL() { PostLine(); }

    // Delivers these lines of invoice Invoice (issued before delivery) into the saved note,
    // all of them or none.
    void DeliverInvoiceLines(int Invoice, const QList<TTakenLine> &Taken, bool Multipliers);
};
