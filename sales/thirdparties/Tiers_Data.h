#pragma once

#include "core/datamodule/DataFrame.h"
#include "sales/thirdparties/CardLists.h"

#include <QVariant>

class TClientDataSet;
class TDataSet;
class TDataSource;
class TqoDataSet;
class TSQLQuery;
class TField;

// The data of a third-party window: the list of one kind of third parties and its card,
// the card's lookup lists (TCardLists), the opening balance and the price lists of the current third
// party. The window sets the kind before the frame opens.
class TData_Tiers : public TDataFrame, public TCardLists
{
    Q_OBJECT
public:
    TData_Tiers(int Kind, QObject *parent);

    int Tag() const { return m_kind; }

    // The list and card, and the lists the card's tabs show.
    TSQLQuery *QTiers = nullptr;
    TqoDataSet *Tiers = nullptr;
    TDataSource *dsTiers = nullptr;
    TqoDataSet *AncienSolde = nullptr;
    TDataSource *dsAncienSolde = nullptr;
    TqoDataSet *Prix = nullptr, *PC = nullptr, *PrixFournisseurs = nullptr, *PF = nullptr, *PrixTPM = nullptr;
    TDataSource *dsPrix = nullptr, *dsPrixFournisseurs = nullptr, *dsPrixTPM = nullptr;
    TClientDataSet *Cat = nullptr; // supplier categories, filled by the window
    TDataSource *dsCat = nullptr;

    // The third party being created carries a name another of its kind already has.
    bool NameTaken() const;
    int CX = -1; // the third party whose special prices were copied

    void OpenTiers();
    int MaxCODE();
    void TiersBeforePost(TDataSet *DataSet);
    void TiersCalcFields(TDataSet *DataSet);

    // Opening balance, special and purchase prices, transport tariffs of a third party.
    void OpenSolde(int Tiers);
    void OpenPC();
    void OpenPF();
    void OpenPT(int Client);
    int BalanceNature() const;
    // "Copier cette liste" and "Coller".
    void CopyPrices();
    void PastePrices(); // the prices copied onto the current third party (the window tells)

    // A blank code drawn automatically (the dataset's Tag becomes 1); the refusal when no
    // code can be drawn leaves the typed record in place.
    static void DrawCode(TDataSet *DataSet, const QString &Code, bool Group = false);
    static QString NoCodeText(bool Group, bool Creation = true);
    // Counts of names already used (the typed name is bound, never pasted into the text).
    static int CountNames(const QString &Table, const QString &Scope, const QString &Name);

private:
    void OpenPriceList(TqoDataSet *List);
    void WritePrice(TDataSet *List, TqoDataSet *Writer, const QString &OwnerField);
    void AncienSoldeChanged(bool Deleted, TDataSet *DataSet);
    int m_kind;
    QVariant m_defaultTariff; // PARAMS.TARIF, read when the list opens
};
