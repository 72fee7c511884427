#pragma once

#include <QObject>

class QLineEdit;
class TSalesEditor;
class TqoDataSet;
struct TSalesEditorRows;

// The criteria of the document list of the sales editors beyond the period: the customer
// (code or name, empty: "Tous (Toutes)"), a product (reference or designation, empty: "Tous
// les produits") and, for delivery notes and invoices, the words of the removal voucher ("Bon
// d'enlèvement :"), which filter the documents already read.
class TDocumentListCriteria : public QObject
{
    Q_OBJECT
public:
    struct TOptions {
        const char *CustomerCaption = "Client :";
        bool RemovalVoucher = true;
        // What the empty boxes show: any customer, any product.
        const char *AnyCustomer = "Tous (Toutes)";
        const char *AnyProduct = "Tous les produits";
    };
    TDocumentListCriteria(TSalesEditor *Editor, const TSalesEditorRows &Rows, TqoDataSet *Criteria,
                          TOptions Options);
    TDocumentListCriteria(TSalesEditor *Editor, const TSalesEditorRows &Rows, TqoDataSet *Criteria)
        : TDocumentListCriteria(Editor, Rows, Criteria, TOptions())
    {
    }

    QLineEdit *ePrincipal = nullptr;
    QLineEdit *eDenomination = nullptr;
    QLineEdit *eProduit = nullptr;
    QLineEdit *eProduitD = nullptr;
    QLineEdit *ePiece = nullptr; // none in the lists of orders and quotes

    // The customer a criterion names by its code, else the first whose name starts with the
    // text (the name first when ByName); 0 for an empty text; a text naming none is refused
    // in French.
    static int FindCustomer(const QString &Typed, const char *Kinds, bool ByName = false);

private:
    void set(const char *Field, int Value);

    TSalesEditor *m_editor;
    TqoDataSet *m_criteria;
};

// Runs "Scripts.sql" of the program's folder, when there is one, on the folder: the
// statements a site adds for its documents. A refused statement is skipped.
void RunFolderScripts();
