#pragma once

#include "core/datamodule/DataFrame.h"

#include <QList>
#include <QString>

// A code list kept as a tree (product families, sales areas): its rows on one dataset, each
// naming its parent, with keys drawn at random.
class TTreeCodeListData : public TDataFrame
{
    Q_OBJECT
public:
    TSQLQuery *Q = nullptr;
    TqoDataSet *X = nullptr;
    TDataSource *dsX = nullptr;

    // A row offered in a list: its code, its label and, for a tree, its parent (0: the top).
    struct Choice {
        int Code = 0;
        QString Label;
        int Parent = 0;
    };

protected:
    TTreeCodeListData(const QString &Table, const QString &Sql, QObject *parent);
};

// The product families (FAMILLE) and the margin rates of the current family per tariff
// (TAUXFAMILLE).
class TFamillesProduitsData : public TTreeCodeListData
{
    Q_OBJECT
public:
    explicit TFamillesProduitsData(QObject *parent = nullptr);

    TSQLQuery *QTaux = nullptr;
    TqoDataSet *Taux = nullptr;
    TDataSource *dsTaux = nullptr;

    // The rates of Family.
    void OpenRates(int Family);
    // Writes the rate of Tarif for Family; a refusal undoes the typed rate, reads the stored
    // ones again and goes up.
    void SetRate(int Family, int Tarif, int Nature, double Rate);
    // The discount Remise applied to the products of Family; a refusal goes up in French.
    static void ApplyDiscount(int Family, double Remise);
    // The label of a margin's base (natures 2 to 5); empty for any other nature.
    static QString MarginBaseText(int Nature);
};

// The sales areas (DECOUPAGE) and the delegates they may be given.
class TDecoupageData : public TTreeCodeListData
{
    Q_OBJECT
public:
    explicit TDecoupageData(QObject *parent = nullptr);
    static QList<Choice> Delegates();
};

// What the selection criteria over the products choose from, and the two procedures they
// drive; a refusal goes up in French.
class TSelectionCriteriaData
{
public:
    // The families with their parent, by label.
    static QList<TTreeCodeListData::Choice> Families();
    static QList<TTreeCodeListData::Choice> Suppliers();
    static QList<TTreeCodeListData::Choice> Brands();
    // The tariffs by code.
    static QList<TTreeCodeListData::Choice> Tariffs();
    // The minimum stocks of Grid applied to the products chosen (0: all).
    static void ApplyMinimums(int Famille, int Fournisseur, int Grid, int Marque);
    // The margin rates of Family (of nature Nature) applied to the products chosen.
    static void ApplyMargins(int Famille, int Fournisseur, int Family, int Marque, int Nature);
};
