#pragma once

#include <QWidget>

class QLineEdit;
class TDataFrame;
class TGridRowEditor;
class TqoDBLookupEdit;
class TDataSource;
class TProGrid;
class TqoDataSet;

// The returnable packaging held by a third party: initial and current quantities.
class TEmbTiers : public QWidget
{
    Q_OBJECT
public:
    explicit TEmbTiers(QWidget *parent = nullptr);

    TDataFrame *Data = nullptr;
    TqoDataSet *EmbTiers = nullptr;
    TDataSource *dsEmbTiers = nullptr;
    TProGrid *Grid = nullptr;
    bool CanEdit = false;
    int TX = 0; // the owner's kind: 1 (suppliers) reads and stores quantities negated
    // The entry line over the grid: the packaging picked (Codes) and the quantity typed.
    TGridRowEditor *Lines = nullptr;
    TDataSource *Codes = nullptr;
    TqoDBLookupEdit *Picker = nullptr;
    QLineEdit *QteEdit = nullptr;
    bool OnEntryLine() const;

    void DockTo(QWidget *DockSite, bool CE);
    void OpenEmballage(int _TX, int Tiers);
    // Records the quantity typed for the current line (on the entry line, for the packaging
    // picked; 0: none) and moves by Pas.
    void EditAddLine(int Pas, int Packaging, double Quantity);
    // Only a line without movements is deleted.
    void DeleteLine();
};
