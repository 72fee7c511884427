#pragma once

#include "documents/editor/DocumentEditor.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QStackedWidget;
class TCRData;
class TListSearch;
class TLineEntryRow;
class TProGrid;
class TqoDataLink;

// The received transfers: page 0 lists the notes of the fiscal year, page 1 shows one with
// the entry row (search edits, quantity and price) floating over its lines.
class TCRF : public TDocumentEditor
{
    Q_OBJECT
public:
    explicit TCRF(QWidget *parent = nullptr);

    TCRData *Data = nullptr;
    TProGrid *Grille = nullptr;
    TProGrid *GrilleCR = nullptr;
    QComboBox *eUnit = nullptr;
    // The search page's criteria: the ceding unit (by code, by name) and the product (by
    // reference, by designation).
    QComboBox *eUnitCodeCritere = nullptr;
    QComboBox *eUnitCritere = nullptr;
    QLineEdit *eProduitCritere = nullptr;
    QLineEdit *eDesignationCritere = nullptr;

    void PrepareData() override;
    void PostHeader() override;
    // "Réf.", "Réf. d'origine" or "Code à barres" for the reference search edit.
    // "Importer depuis un fichier".
    void Import();

protected:
    void NewDocument() override;
    int NextDocumentNumber() override;
    bool DeleteDocument() override;
    void PrintDocument() override;
    void ShowHeader() override;
    void OpenLines() override;
    void SyncEntry() override;
    void GoToNewLine() override;
    void closeEvent(QCloseEvent *Event) override;
    void ApplySearchField(int Item) override;
    void DocumentPageShown() override;

private:
    TCRF(TCRData *Frame, QWidget *parent);
    QWidget *buildList();
    QWidget *buildDocument();
    TListSearch *m_search = nullptr;
};
