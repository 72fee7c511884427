#pragma once

#include <QObject>

class QCheckBox;
class QComboBox;
class TBLDM;
class TDocumentHeaderWidgets;
class TSalesEditor;

// Where the goods of a delivery note come from: the depot new lines are served from
// ("Déstocker depuis", one per delegate of the note), and on the new-product row the lot of a
// product managed by lot ("eLOT", its stock beside it; only the lots with stock left while
// "Afficher uniquement les lots disponibles" is ticked). The note's frame keeps the depots and
// reads the lots; the typed line takes both.
class TNoteLots : public QObject
{
    Q_OBJECT
public:
    TNoteLots(TSalesEditor *Editor, TBLDM *Data, const TDocumentHeaderWidgets *Header);

    QComboBox *eLieu = nullptr;           // "Déstocker depuis"
    QCheckBox *qoAvailableLots = nullptr; // "Afficher uniquement les lots disponibles"
    QComboBox *eLOT = nullptr;            // the lot of the line being typed

    // The note shown (Ready: there is one), or its delegate changed: the depot of its delegate.
    void DocumentShown(bool Ready);
    // The new-product row shown (NewRow), its editors emptied (Cleared: the lot with them).
    void RowShown(bool NewRow, bool Cleared);
    // A product chosen on the new-product row: its lots are offered and, managed by lot, the
    // lot edit takes the keys.
    void ProductChosen(int Product);
    // The lot chosen for Product on the line being typed (0: none, or another product), and
    // the depot serving it.
    int ChosenLot(int Product) const;
    int Depot() const;
    void Clear();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void fillDepots();
    void showDepot();
    // Reads the lots of the product for the depot again, keeping the chosen one when still
    // listed.
    void reopenLots();

    TSalesEditor *m_editor;
    TBLDM *m_data;
    int m_product = 0; // the product whose lots are offered (managed by lot); 0 none
    bool m_filling = false;
};
