#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/KeyRead.h"
#include "documents/DocumentActions.h"
#include "documents/editor/Deletion.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class TClientDataSet;
class TDataSource;
class TDataSet;
class TSQLQuery;
class TqoDataSet;
class QWidget;

// Writes into a stock list's search record what the signed-in user may see (CX, CB, DCX,
// FCX, ACX from his row, UID): his row may have changed since the last search.
void SetUserRestrictions(TDataSet *Criteria);

// What tells one kind of stock document from another: its header and line tables, the
// line column carrying the header's key, the report's name and folder and the question
// asked before a whole document goes.
struct StockDocumentKind {
    QString Header;         // BS
    QString Lines;          // DETAILSBS
    QString LineHeaderKey;  // BS
    QString ReportName;     // "BS", the name templates read the header by
    QString ReportFolder;   // "BS", under Reports/
    QString DeleteQuestion; // asked once before a document and its lines are deleted
    QString LockDelayField = QStringLiteral("BLOCAGE");
    QString OwnerField = QStringLiteral("UID");              // the maker, for the lock
    QString CounterpartField = QStringLiteral("TIERS");      // structure or place left
    QString CommentField = QStringLiteral("INFOSBS");        // text of a comment line
    QString AssignmentField = QStringLiteral("DESTINATION"); // assignment or nature
    int NoAssignment = 0;                                    // its "none"
    bool WithDepot = true;                                   // the depot is chosen per line
    bool SequentialLineKeys = false;                         // LINE and ITEM: largest plus one
    QString ValueExpression = QStringLiteral("B.QX*C.CMUP"); // a line's share of the value
    bool RoundLineValue = false;                             // MHT to the price decimals
    bool AlwaysCapAtLot = false;                             // cap even at an empty lot
    bool ProposeStock = false;                               // no quantity: the stock left
    bool ItemFromDatabase = false; // with sequential keys, ITEM is left to the database
    QString LotDepotField = {};    // header column giving the lot dialog its holder
    // The header column of the place the goods leave when the counterpart is someone else
    // (a unit receiving a transfer): chosen beside it, empty for the company's own stock.
    QString OriginField = {};
    bool PrintingUnlocks = false; // the report runner's printed mark passes the lock
    // The list's search: the template LocateQueries/<Header>.sql, the criterion naming the
    // counterpart (empty: none), and whether the signed-in user's restrictions go with it.
    QString CounterpartCriterion = QStringLiteral("STRUCTURE");
    bool UserRestrictions = true;
    // The list is read a screen at a time from its end (a descending index of the database
    // walks it backwards) and opens on its last row, rather than read whole and ordered here.
    bool ReadFromEnd = false;
    // What the window shows of it: the list's title, the counterpart's caption (and its
    // column in the list), and the order number and carrier edits of the header table.
    QString ListTitle = QStringLiteral("Liste des sorties");
    QString CounterpartCaption = QStringLiteral("Structure");
    QString CounterpartTitle = QStringLiteral("Structure"); // its column in the list
    QString CounterpartControl = QStringLiteral("eSTRUCTURE");
    bool CounterpartInList = true;
    bool CarrierFields = true;
    QString DateCaption = QStringLiteral("Date"); // beside the header's date edit
    QString LinesHint = {};                       // what the line grids hold, told on hovering
};

// What the operator typed on the entry row of a document's lines.
struct StockLineEntry {
    int Produit = 0;
    double Quantity = 0;
    int Depot = 0;
    int Destination = 0;
    bool UseMultipliers = false; // "Utiliser les multiplicateurs de quantités"
    TLineAnswers Answers = {};   // the duplicate-line choice and the lot, once asked
};

// The data side shared by the stock documents (issue notes, write-offs, transfers ...):
// header and lines with their two placeholder rows, numbering per fiscal year, the edit
// lock, the line entry, moves, deletions and printing. A kind sets the tables; its window
// adds its own columns and rules.
class TStockDocumentData : public TDataFrame
{
    Q_OBJECT
public:
    TStockDocumentData(const StockDocumentKind &Kind, QObject *parent = nullptr);

    // The placeholder rows the line query always lists.
    static constexpr int Placeholder = 2147483647;
    enum PlaceholderRow { NewProductRow = 0, CommentRow = 1 };

    const StockDocumentKind &Kind() const { return m_kind; }

    // Lists the documents between Debut and Fin (the other criteria as they stand).
    void OpenList(const QDate &Debut, const QDate &Fin);
    // Sets one criterion of the search (a null value: any) and lists again.
    void SetCriterion(const QString &Name, const QVariant &Value);
    // Lists the documents through the kind's search template, with Criteria, on the last one.
    void FindCriteria();
    // The lines of the current document, unless those open are its own, read since the list
    // was: the list and the window following it read them (with their costs) once.
    void FollowDetails();
    // False: the list opens without the product list, which its window reads when the
    // document page is first shown.
    bool ListOpensProducts = true;
    // The next number of the current fiscal year's series.
    int MaxNumber() const;
    // Why the current document may not be changed (0 it may; 1, 2: see EditLockReason).
    int CanEdit() const;
    // Re-reads the current document's lines (the two placeholder rows for a new one).
    virtual void OpenDetails();
    // A new document: inserted, dated the working date, the lines reduced to the placeholders.
    void NewDocument();
    // Posts the header being edited or inserted; a new one takes Number and a random key.
    void PostHeader(int Number = 0);
    // Posts the line being edited; a refused one is cancelled before its message goes up.
    void PostLine();

    // What the header's counterpart and a line's assignment may be: (code, label), the
    // "none" choice first.
    using Choices = QList<QPair<int, QString>>;
    virtual Choices CounterpartChoices() const;
    virtual Choices AssignmentChoices() const;
    // The places goods may leave, as they stand now: "STOCK" (the company's own) first, then
    // the depots, units and delegates.
    static Choices PlaceChoices();

    bool IsPlaceholder() const;
    bool IsCommentRow() const;
    bool IsCommentLine() const;
    // The product lines and comment lines of the document, placeholders left out.
    int LineCount() const;
    // The quantity of the stored document's line of Produit; null when it has none.
    QVariant QuantityOf(int Produit) const;

    // The entry row's confirmation. A quantity not above 0 is refused; the header is posted
    // first; a product already in the document asks add or replace (Duplicate) while the
    // option is on, and a lot-managed product its lot (StockLot), the quantity capped at it.
    TLineOutcome EnterLine(const StockLineEntry &E);
    // Adds a comment line with Text and returns to the comment row.
    void AddComment(const QString &Text);
    // The lines as the editor's line operations take them: deleted after the question,
    // moved up and down (placeholders never move).
    TOrderedLines OrderedLines;
    // Before the document goes: Nothing when none is listed, else Ask (the kind's
    // DeleteQuestion); the lock refuses in French.
    TDeletion PrepareDelete() const;
    // Deletes the document with its lines in one statement (the database removes the lines
    // with their header); a document being inserted is cancelled.
    void DeleteDocument();
    // Posts pending changes and makes the document ready for the report runner, which the
    // window shows; nothing when no document is listed.
    TReportRequest PrintRequest();

    TSQLQuery *QHeader = nullptr;
    TqoDataSet *Header = nullptr;
    TDataSource *dsHeader = nullptr;
    TSQLQuery *QLines = nullptr;
    TqoDataSet *Lines = nullptr;
    TDataSource *dsLines = nullptr;
    TClientDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    // The search record: the counterpart, PRODUIT, DEBUT, FIN and the user's restrictions
    // (CX, CB, DCX, FCX, ACX, UID).
    TClientDataSet *Criteria = nullptr;

protected:
    virtual void HeaderBeforePost(TDataSet *D);
    virtual void HeaderCalcFields(TDataSet *D);
    virtual void LinesBeforePost(TDataSet *D);
    virtual void LinesCalcFields(TDataSet *D);
    // The value of the stored document (TotalHT) on the day OpDate.
    virtual double DocumentValue(int Code, const QDateTime &OpDate) const;
    void RefreshProduct(int Produit);
    // The label of a line's assignment (or nature) code.
    virtual QString AssignmentName(int Code) const;

private:
    bool locateLine(int Produit);
    double cmupOf(int Produit, int Lot);
    void forgetCost(int Produit);
    // Deletes the current line (the lock refuses) and reads its product again.
    void removeLine();
    QPair<QString, QString> productNames(int Produit); // reference and designation
    QHash<int, QPair<QString, QString>> m_names;
    // The names of the users and third parties of the documents listed, read by key as the
    // rows are painted (see TKeyedTexts).
    TKeyedTexts m_users{"SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=?"};
    TKeyedTexts m_thirdParties{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"};
    // The values of the documents listed (TotalHT), by code, with the day each was valued on:
    // a row's value is read with those of the rows listed after it, in one statement.
    double listedValue(int Code, const QDate &Day);
    void forgetValue() { m_values.remove(currentCode()); }
    QHash<int, QPair<QDate, double>> m_values;
    // The product list's current record on Produit (false when it is not listed).
    bool locateProduct(int Produit);
    QHash<int, int> m_rowOf; // product code -> row of the list's view
    StockDocumentKind m_kind;
    QHash<QPair<int, int>, double> m_cmup; // average costs of m_cmupDay by product and lot
    bool m_writingLine = false;            // EnterLine posts a line: it is valued once stored
    QDate m_cmupDay;
    // The header's document whose lines are open (0: none), and after which reading of the list.
    int currentCode() const;
    int m_listReads = 0, m_linesRead = -1, m_linesCode = 0;
};

// The issue note's frame.
class TData_BS : public TStockDocumentData
{
    Q_OBJECT
public:
    explicit TData_BS(QObject *parent = nullptr);
    int MaxBS() const { return MaxNumber(); }
    int CanBS() const { return CanEdit(); }
};

// The write-off report's frame: lines carry a nature of write-off, the report lists who
// signs it.
class TData_PV : public TStockDocumentData
{
    Q_OBJECT
public:
    explicit TData_PV(QObject *parent = nullptr);
    int MaxPV() const { return MaxNumber(); }
    int CanPV() const { return CanEdit(); }
    void OpenDetails() override;

    TSQLQuery *QSignataires = nullptr;
    TqoDataSet *Signataires = nullptr;
    TDataSource *dsSignataires = nullptr;

protected:
    QString AssignmentName(int Code) const override;

public:
    Choices CounterpartChoices() const override;
    Choices AssignmentChoices() const override;
};

// The transfer-out note's frame: the goods go to a unit of the company, and the note can
// be written into a transfer file that the unit imports.
class TData_CF : public TStockDocumentData
{
    Q_OBJECT
public:
    explicit TData_CF(QObject *parent = nullptr);
    int MaxCF() const { return MaxNumber(); }
    int CanCF() const { return CanEdit(); }
    Choices CounterpartChoices() const override;
    // Writes the note's lines (reference, quantity, multiplier, average cost) into
    // FileName, pending changes posted first. Refuses an empty note; a file that cannot be
    // written is reported and leaves any previous file whole.
    void ExportTo(const QString &FileName);
    // Refuses an empty note ("Cession vide") before a file is asked for, pending changes
    // posted first.
    void CheckExportable();
};
