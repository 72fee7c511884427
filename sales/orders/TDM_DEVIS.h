#pragma once

#include "sales/documents/SalesDocumentData.h"

// The data frame of the quote editor: quotes and pro-forma invoices (DEVIS / DETAILSDEVIS)
// numbered per kind (Tag: 0 quotes, 1 transport quotes), creation year and prefix, and the
// transport lines of transport quotes (DEVIS_TPM).
class TDM_DEVIS : public TSalesDocumentData
{
    Q_OBJECT
public:
    static const TSalesDocumentKind Quote;
    explicit TDM_DEVIS(QObject *parent = nullptr, int Tag = 0);

    const int Tag;
    TSQLQuery *QDevis = nullptr;
    TqoDataSet *Devis = nullptr;
    TDataSource *dsDevis = nullptr;
    TqoDataSet *DD = nullptr;
    TDataSource *dsDD = nullptr;
    TSQLQuery *QTPM = nullptr;
    TqoDataSet *TPM = nullptr;
    TDataSource *dsTPM = nullptr;

    bool IsTPM() const { return Tag == 1; }
    int CanDevis() const { return CanDocument(); }
    int NumeroMax(int Prefix) const { return NextDocumentNumber(Prefix); }
    void PostDevis(int Numero) { PostHeader(Numero); }
    // Opens the product lines and the transport lines of the current quote.
    void OpenDetails() override;
    // The next LINE of the current quote's transport lines.
    int TPMMax() const;
    // A transport line as typed: route, loading type and goods, the distance, the price per
    // distance unit, the VAT rate and the discount.
    struct TTransportLine {
        int Itineraire = 0, Tc = 0, Pt = 0;
        double Distance = 0, Puht = 0, Tva = 0, Remise = 0;
    };
    // Writes Line as a new transport line of the current quote (New) or into the current one,
    // then re-reads the totals. Without a route or a distance above 0 nothing is written and
    // the French refusal is raised.
    void PostTransportLine(const TTransportLine &Line, bool New);
    // True when a customer order was made from the current quote.
    bool IsConverted() const;
    // "Déplacer vers l'année en cours": a quote of another year takes the working date; its
    // creation year and number stay. False when the quote already is of the open year.
    bool MoveToCurrentYear();
    // Copies quote Origine (terms, customer, lines) into the quote just saved. A refusal
    // removes that new quote (it was made for the copy) and raises the server's text.
    void Duplicate(int Origine);

    int PaymentDocumentKind() const override { return 0; }

protected:
    QVariantList SeriesValues(int Prefix) const override;
    void NewHeader(TDataSet *D) override;
    void CheckHeader(TDataSet *D) override;
    void MoreHeaderFields(TDataSet *D) override;
};
