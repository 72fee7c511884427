#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/KeyRead.h"
#include "documents/DocumentActions.h"
#include "documents/editor/Deletion.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <optional>

class QWidget;
class TClientDataSet;
class TDataSource;
class TSQLQuery;
class TqoDataSet;

// What the operator typed on the entry row of a received transfer: the product found by
// the search edits (0 on a real line), the quantity and the unit price.
struct CRLineEntry {
    int Produit = 0;
    bool SearchEmpty = false; // both search edits empty on the new-line row
    double Quantity = 0;
    double Price = 0;
    TLineAnswers Answers = {}; // the zero price and the lot, once asked
};

// The data side of the received transfers: the note (CR), its lines (DETAILSCR) with
// quantity and unit price, and the import of a transfer file written by the ceding unit.
class TCRData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TCRData(QObject *parent = nullptr);

    // Lists the notes of the fiscal year, the other criteria cleared.
    void OpenList();
    // Lists the notes through the search template, with Criteria, on the newest one.
    void FindCriteria();
    // False: the list opens without the product list, which its window reads when the
    // document page is first shown.
    bool ListOpensProducts = true;
    void OpenDetailsBE();
    int MaxCR() const;
    int NextLine() const;
    // Raises the lock refusal when the current note may not be changed.
    void CanBE() const;
    void NewNote();
    void PostCR(int Number = 0);

    // The entry row's confirmation; Number is the number typed for a note not yet stored. A
    // zero price asks (ZeroPrice), a lot-managed product its lot to receive into (Lot).
    TLineOutcome ConfirmLine(const CRLineEntry &E, int Number = 0);
    // Posts the current line; a refused one is cancelled before its message goes up. The
    // product's stock and the note's total are read back.
    void PostDetailsBE();
    // The quantity and price this note already has for Produit (0, 0 when none).
    QPair<double, double> InfosBE(int Produit) const;
    bool IsPlaceholder() const;
    // The lines as the editor's line operations take them: the lock, the question, the line
    // deleted; moved up and down (the placeholder never moves).
    TOrderedLines OrderedLines;
    // Asks once, then deletes the note with its lines in one statement.
    // Before the note goes: Nothing when none is listed, Dropped when one being inserted was
    // cancelled, else Ask (DeleteQuestion); the lock refuses in French.
    TDeletion PrepareDelete();
    static const QString DeleteQuestion;
    // Deletes the stored note with its lines in one statement.
    void DeleteNote();
    // Posts pending changes and makes the note ready for the report runner, which the window
    // shows; nothing when none is listed.
    TReportRequest PrintRequest();

    // What an import did: the lines written.
    struct ImportResult {
        int Written = 0;
    };
    // Appends one line per product record of the transfer file FileName, matched by reference;
    // the note is stored first. A file of another layout, or with a line that a typed line
    // would not be (quantity, price) or whose reference no product of this folder has, is
    // refused whole, naming that line, before anything is written.
    ImportResult ImportFile(const QString &FileName, int Number = 0);
    // The refusal of a line's quantity or price, typed or read from a file, with the edit to
    // correct; none when both are right.
    static std::optional<TLineOutcome> RefusedValues(double Quantity, double Price);
    // The message shown after an import.
    static QString ImportMessage(const ImportResult &R);

    TSQLQuery *QCR = nullptr;
    TqoDataSet *CR = nullptr;
    TDataSource *dsCR = nullptr;
    TSQLQuery *QDetailsBE = nullptr;
    TqoDataSet *DetailsBE = nullptr;
    TDataSource *dsDetailsBE = nullptr;
    TClientDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    // The list's search record: UNIT, PRODUIT, DEBUT, FIN, the user restrictions CX, CB,
    // DCX, FCX, ACX, UID, and the fiscal year (EXERCICE).
    TClientDataSet *Criteria = nullptr;

private:
    // Deletes the current line (the lock refuses), then reads its product and the note again.
    void removeLine();
    // The names of the users and units of the notes listed, read by key as the rows are painted.
    TKeyedTexts m_users{"SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=?"};
    TKeyedTexts m_units{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"};
    // A line's product: reference, original reference and designation, each product read by its
    // key once while the list is shown (a line is calculated again at every repaint).
    QVariantList productNames(int Produit);
    TKeyRead m_productRead{"SELECT REF, REF_O, D FROM PRODUITS WHERE CODE=?"};
    QHash<int, QVariantList> m_products;
};
