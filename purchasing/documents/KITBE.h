/*
 * Declares the widget that edits the kit of one receipt line, joining a grid and an entry strip to
 * the data object that loads and stores the components.
 */
#pragma once

#include "purchasing/documents/KitBEData.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TLineEntryRow;
class TLineEntry;
class TProGrid;
class TRecherche;

// The "Kit" tab of a receipt line.
class TFKITBE : public QWidget
{
    Q_OBJECT
public:
    explicit TFKITBE(QWidget *parent = nullptr);

    TKitBEData *Data = nullptr;
    QLabel *eRef = nullptr;
    QLabel *eD = nullptr;
    QPushButton *Revenir = nullptr;
    QPushButton *Button3 = nullptr;
    TProGrid *kitGrid = nullptr;
    TRecherche *rxRef_ = nullptr;
    TRecherche *rxD_ = nullptr;
    QLineEdit *QteKit = nullptr;
    QLineEdit *PrixKIT = nullptr;
    QToolButton *MinusKit = nullptr;
    TLineEntry *Entry = nullptr;
    TLineEntryRow *Row = nullptr;

    // Lines must stay alive while the kit is open: Data reads its current row again when
    // confirming and calculating.
    void OpenKit(TDataSet *Lines);
    bool ConfirmKit(bool Forward);

private:
    void MesKits();
    void clearEntry();
};
