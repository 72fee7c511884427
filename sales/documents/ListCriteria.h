#pragma once

#include <QObject>

class QLineEdit;
class TSalesEditor;
class TqoDataSet;
struct TSalesEditorRows;

// The criteria of the document list of the delivery-note and invoice editors beyond the
// period: the customer (code or name, empty: "Tous (Toutes)"), a product (reference or
// designation, empty: "Tous les produits") and the words of the removal voucher ("Bon
// d'enlèvement :"), which filter the documents already read.
class TDocumentListCriteria : public QObject
{
    Q_OBJECT
public:
    TDocumentListCriteria(TSalesEditor *Editor, const TSalesEditorRows &Rows, TqoDataSet *Criteria);

    QLineEdit *ePrincipal = nullptr;
    QLineEdit *eProduit = nullptr;
    QLineEdit *ePiece = nullptr;

    // The customer a criterion names by its code, else the first whose name starts with the
    // text; 0 for an empty text; a text naming none is refused in French.
    static int FindCustomer(const QString &Typed, const char *Kinds);

private:
    void set(const char *Field, int Value);

    TSalesEditor *m_editor;
    TqoDataSet *m_criteria;
};

// Runs "Scripts.sql" of the program's folder, when there is one, on the folder: the
// statements a site adds for its documents. A refused statement is skipped.
void RunFolderScripts();
