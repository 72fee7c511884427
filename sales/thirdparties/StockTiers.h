#pragma once

#include "platform/data/DataSet.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class TDataFrame;
class TGridRowEditor;
class TDataSource;
class TProGrid;
class TqoDataSet;

// A line whose key another line of the list already holds: the new values go onto that
// line instead (when Ask, if given, agrees); otherwise the new line is dropped.
void MergeDuplicateLine(TDataSet *D, EDatabaseError &E, TDataAction &Action, const QString &KeyFields,
                        const QStringList &Carried, const std::function<bool()> &Ask = {});

// The stock held by a delegate or a depot, per product and lot.
class TStockTiers : public QWidget
{
    Q_OBJECT
public:
    explicit TStockTiers(QWidget *parent = nullptr);

    TDataFrame *Data = nullptr;
    TqoDataSet *Dotations = nullptr;
    TDataSource *dsDotations = nullptr;
    TProGrid *Grid = nullptr;
    int TX = 0; // the holder

    void DockTo(QWidget *DockSite);
    void OpenDotation(int Holder);
    // Records the entry: a picked product on the entry line (Product 0: none), or the
    // current line. True when the caller may move on.
    bool ConfirmDotation(int Product, double Quantity, double Constat, const QString &Rayon);
    void DeleteLine(); // after the question; never the entry line

    // The entry line over the grid: the product picked (Codes), shelf and quantities typed.
    TGridRowEditor *Lines = nullptr;
    TDataSource *Codes = nullptr;
    QLineEdit *RayonEdit = nullptr, *QteEdit = nullptr, *ConstatEdit = nullptr;
    // The product pickers of the entry line, by reference and by designation.
    QWidget *RefPicker = nullptr, *DesignationPicker = nullptr;
    bool OnEntryLine() const;

private:
    void createDotations();
    void buildEntryLine();
    void wireEntryLine();
};
