#pragma once

#include "sales/documents/SalesDocumentData.h"

#include <QHash>

class TSimpleDataSet;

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

    // ---- Lots and depots -----------------------------------------------------------------
    // The sale lots (LOT_VENTE) of the product being typed, held at Depot (0: the main
    // stock): only those with stock left when Available. NUMERO, STOCK, and QX the stock in
    // the product's packs.
    TSimpleDataSet *Lot = nullptr;
    void OpenLots(bool Available, int Product, int Depot);
    // The depot new lines are served from ("Déstocker depuis"), per delegate of the note
    // (0: none); a depot of 0 is the main stock.
    QHash<int, int> Lieux;
    // The delegate of the current note gets his depot once: his own place when he has one,
    // else the stock he holds himself; no delegate serves from the main stock.
    void ChangeOrigin();
    // The depot of the current note's delegate, and another one chosen for him.
    int Lieu() const;
    void SetLieu(int Depot);

    // What delivering Line of invoice Invoice needs of the operator beyond his answers so far: a
    // kit's recipe, then the lot of each of its components managed by lot (a component without
    // any lot in stock is refused); nothing once all is known.
    std::optional<TLineOutcome> DeliveryQuestion(int Invoice, const TTakenLine &Line) const;
    // Delivers these lines of invoice Invoice (issued before delivery) into the saved note,
    // all of them or none; a kit with the recipe and the component lots of its answers (one
    // missing refuses the whole).
    void DeliverInvoiceLines(int Invoice, const QList<TTakenLine> &Taken, bool Multipliers);

private:
    int delegateOfNote() const; // ORIGINE of the current note, 0 for none
};
