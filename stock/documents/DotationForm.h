#pragma once

#include <QStringList>

#include "documents/editor/DocumentEditor.h"

class QCheckBox;
class QComboBox;
class QToolButton;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class TDOTDM;
class TListSearch;
class TLineEntryRow;
class TProGrid;
class TqoDataLink;

// The internal transfers: page 0 lists the notes of the fiscal year, page 1 shows one with
// its places, its lines (quantity, delivered quantity, transport units and cost) and the
// pick-up.
class TDotation : public TDocumentEditor
{
    Q_OBJECT
public:
    explicit TDotation(QWidget *parent = nullptr);

    // The place lists' code of the own stock (stored as no place).
    static constexpr int OwnStock = -1;

    TDOTDM *Data = nullptr;
    TProGrid *GDotations = nullptr;
    TProGrid *DCFGrid = nullptr;
    QComboBox *eOrigine = nullptr;
    QComboBox *eDestination = nullptr;
    QCheckBox *Multiplicateurs = nullptr;
    // The search page's criteria: the two places, the pick-up voucher's words and the
    // registration.
    QComboBox *eOrigineCritere = nullptr;
    QComboBox *eDestinationCritere = nullptr;
    QLineEdit *eBECritere = nullptr;
    QComboBox *eMatriculeCritere = nullptr;
    // The note's registration: one of the notes' registrations, or a new one ("Nouveau
    // matricule", eVehiculeNew) offered from then on.
    QComboBox *eVehicule = nullptr;
    QToolButton *eVehiculeNew = nullptr;

    void PrepareData() override;
    // Shown again: depots added elsewhere are offered; the places chosen stay.
    void RefreshData() override;
    void PostHeader() override;
    // Chooses a place in one of the two lists (OwnStock, 0 the workshop, or a depot).
    void SetPlace(QComboBox *Which, int Place);

protected:
    void NewDocument() override;
    int NextDocumentNumber() override;
    bool DeleteDocument() override;
    void PrintDocument() override;
    void ShowHeader() override;
    void OpenLines() override;
    void SyncEntry() override;
    void GoToNewLine() override;
    QWidget *LineFieldEdit(TLineField Field) const override;

private:
    QLineEdit *DeliveredEdit = nullptr; // "Quantité livrée" on the entry row
    TDotation(TDOTDM *Frame, QWidget *parent);
    QWidget *buildList();
    QWidget *buildDocument();
    // The depots after the places First names (text, code), the choice kept.
    void fillPlaces(QComboBox *Which, QList<QPair<QString, QVariant>> First);
    // The registrations of the notes, after "any".
    void fillRegistrations();
    void newRegistration();
    void showRegistration();
    QStringList m_newRegistrations; // typed since the window opened, not yet on a stored note
    void find();
    // What follows a new reading of the list.
    void listed();
    TListSearch *m_search = nullptr;
};
