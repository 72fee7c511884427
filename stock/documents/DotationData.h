#pragma once

#include "core/datamodule/DataFrame.h"
#include "documents/DocumentActions.h"
#include "documents/editor/Deletion.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"

#include <QVariant>

class QWidget;
class TClientDataSet;
class TDataSource;
class TSQLQuery;
class TqoDataSet;

// What the operator typed on the entry row of an internal transfer.
struct DotationEntry {
    int Produit = 0;          // the product list's current row on the new-line row
    bool SearchEmpty = false; // both search edits empty on the new-line row
    double Quantity = 0;
    double Delivered = 0;       // "Quantité livrée"
    bool DeliveredShown = true; // its edit takes a value
    double TransportUnits = 0;
    double Transport = 0;
    bool UseMultipliers = true; // "Multiplicateurs"
    TLineAnswers Answers = {};  // the lot the goods leave, once asked
};

// The data side of the internal transfers: notes (DOTATIONS) moving goods from the own
// stock or a depot to the own stock, a depot or the workshop, their lines
// (DETAILSDOTATION) and the note's total kept after each line.
class TDOTDM : public TDataFrame
{
    Q_OBJECT
public:
    explicit TDOTDM(QObject *parent = nullptr);

    static constexpr int Placeholder = 2147483647;

    // Lists the notes between Debut and Fin (the other criteria as they stand).
    void OpenList(const QDate &Debut, const QDate &Fin);
    // Lists the notes through the search template, with Criteria, on the last one; the
    // registrations offered are read again.
    void FindCriteria();
    void OpenDetails();
    int GetNext() const;
    int GetNextLine() const;
    void NewNote();
    // The vehicle's registration written to the note shown (a stored note goes into edit);
    // nothing without a note.
    void SetRegistration(const QString &Registration);
    // Stores the note being inserted (I, or the next number below 1) or edited. The own
    // stock (no place), the workshop (0) and each depot are distinct places; the same place
    // on both sides is refused. True when a stored note is current afterwards.
    bool PostDotation(int I = 0);
    // Posts the current line (a quantity of 0 removes it) and rewrites the note's total.
    void PostLine();
    void CalcDotation();
    bool IsPlaceholder() const;

    // The entry row's confirmation; Number is the number typed for a new note. Without a
    // quantity a new line takes the product's whole stock; a lot-managed product asks the lot
    // the goods leave (StockLot), the quantity capped at it. A missing quantity is refused on
    // its edit (Quantity, or Delivered for the quantity delivered).
    TLineOutcome ConfirmCF(const DotationEntry &E, int Number = 0);

    // The lines as the editor's deletion takes them: the line deleted and the note's total
    // rewritten.
    TOrderedLines OrderedLines;
    // That deletion, the window's question agreed; false when nothing was deleted.
    bool DeleteLine() { return OrderedLines.RemoveLine(); }
    // Before the note goes: Nothing when none is listed, else Ask (DeleteQuestion).
    TDeletion PrepareDelete() const;
    static const QString DeleteQuestion;
    // Deletes the note with its lines in one statement (a note being inserted is cancelled),
    // then reads the lines again.
    void DeleteNote();
    // Posts pending changes and makes the note ready for the report runner, which the window
    // shows; nothing when none is listed.
    TReportRequest PrintRequest();

    // Runs the statements of the data script beside the program (FileName): statements
    // that would define or drop database objects are left out, since the program writes
    // no table definitions. Returns the statements run; a refused one is skipped.
    static int RunDataScript(const QString &FileName, QStringList *Skipped = nullptr);

    // "Stock" for no place, "ATELIER" for the workshop, else the depot's name.
    static QString PlaceName(const QVariant &Place);

    TSQLQuery *QDotations = nullptr;
    TqoDataSet *Dotations = nullptr;
    TDataSource *dsDotations = nullptr;
    TSQLQuery *QDetailsDotation = nullptr;
    TqoDataSet *DetailsDotation = nullptr;
    TDataSource *dsDetailsDotation = nullptr;
    TClientDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    // The list's search record: ORIGINE, DESTINATION, PRODUIT, DEBUT, FIN, MATRICULE, and
    // MODELE, UID, DX (the user's regions of depots), NATURE.
    TClientDataSet *Criteria = nullptr;

private:
    int code() const;
};
