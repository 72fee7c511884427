#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include <functional>

class QComboBox;
class QTreeWidget;
class TClientDataSet;

// "Options de filtres": turns a family (with its sub-families) and a brand into the filter
// text of a product list. Closed with "Filtrer" or "Annuler le filtre" (an empty filter),
// both modal result 1.
class TFFiltres : public QDialog
{
    Q_OBJECT
public:
    explicit TFFiltres(QWidget *parent = nullptr);
    ~TFFiltres() override;

    // The filter, empty for none: "(FAMILLE IN (0, ...))AND(MARQUE=n)".
    QString Filtre;
    // The chosen family and brand (0: none).
    TClientDataSet *Filtres = nullptr;
    QTreeWidget *Familles = nullptr;
    QComboBox *Marques = nullptr;

    void FormCreate();
    void btnFilterClick();
    void btnResetClick();

    // The children (code, nature) of a family.
    using ChildrenOf = std::function<QList<QPair<int, int>>(int Code)>;
    // ", code" and the same list of each child family of nature 0, depth first.
    static QString FamilleX(int Code, const ChildrenOf &Children);
    static QString BuildFilter(int Famille, int Marque, const ChildrenOf &Children);
    // The children read from FAMILLE.
    static QList<QPair<int, int>> FamilyChildren(int Code);

private:
    void fillFamilies();
};
