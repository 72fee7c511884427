#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class TClientDataSet;
class TDataSet;
class TSQLQuery;
class TSimpleDataSet;

// The small lookup data module (global `DataG`): the delegates and resources lists that
// several forms pick from, and two one-row queries over CLIENTS and RESSOURCES.
class TDataG : public QObject
{
    Q_OBJECT
public:
    explicit TDataG(QObject *owner = nullptr);
    ~TDataG() override;

    TSimpleDataSet *DELEGUES = nullptr;
    TSimpleDataSet *Ressources = nullptr;
    TSQLQuery *TiersX = nullptr;
    TSQLQuery *RessourceX = nullptr;

    // One row of CLIENTS (RESSOURCES) with the columns the caller names; the code is bound.
    void OpenTiersX(const QString &Columns, int Code);
    void CloseTiersX();
    void OpenRessourceX(const QString &Columns, int Code);
    void CloseRessourceX();
    // An open DataSet is refreshed and gets Filter; a closed one is put on the main
    // connection (a simple dataset) and opened, without the filter.
    static void RefreshWithFilter(TDataSet *DataSet, const QString &Filter);
};

extern TDataG *DataG;

// ---- Labels of codes, over the shared datasets of the data module ----------------------
// Each routine returns its empty result for its "none" codes, uses the dataset's current
// record when it already is the one asked for, else locates the code and, when missing,
// refreshes the dataset once (RefreshDataSet) and locates again. A successful lookup leaves
// the shared dataset on the record found.
QString DiningTableName(int Code);
QString PrefixName(int Code);
QString BrandName(int Code);
bool IsLotManaged(int Code);
bool IsAssortment(int Code);
bool IsMergeable(int Code);
bool IsKit(int Code);
QString ProductTD(int Code);
QString ProductOriginalRef(int Code);
QString ProductRef(int Code);
QString ProductDesignation(int Code);
QString LotExpiry(int Produit, int Lot);
QString LotExtension(int Produit, int Lot);
QString LotNumber(int Produit, int Lot);
QString LotColour(int Produit, int Lot);
QString LotSize(int Produit, int Lot);
bool IsProspect(int Code);
QString ThirdPartyName(int Code);
QString ThirdPartyCode(int Code);
QString DestinationName(int Code);
QString ChargeName(int Code);
QString PaymentModeName(int Code);
QString VehiclePlate(int Code);
QString GoodsName(int Code);
QString LoadingTypeName(int Code);
QString RouteName(int Code);
QString ChauffeurName(int Code);
int InvoiceNumber(int Code);
QString SizeName(int Code);
QString DepotName(int Code);
QString ColourName(int Code);

// The accounting accounts of the company (CCE rows 1 to 4); empty when missing.
QString CustomerAccount();
QString VatAccount();
QString StampDutyAccount();
QString OtherTaxesAccount();

// Captions of the lot fields, as the company names them.
QString LotNumberCaption();
QString LotExtensionCaption();
// The publisher's credit line on reports; empty when the company hides it.
QString CreditLine();

// ---- Document references, read from the database ---------------------------------------
// The number is written with the locale's thousands separator; empty text (0, a null date)
// for code 0, a missing row or a null number. Database errors are raised.
QString ComplementSuffix(int Complement);
QString BLRef(int Code);
QString RLRef(int Code);
QString BCFRef(int Code);
QString BCCRef(int Code);
QString BERef(int Code);
QString BEIRef(int Code);
QString BEDRef(int Code);
QString ChargesBERef(int Code);
QString OldBalanceInfo(int Code);
QDateTime BCCDate(int Code);
QString SupplierPaymentDocRef(int Nature, int Code);
