#pragma once

#include "core/datamodule/DataFrame.h"
#include "documents/DocumentActions.h"
#include "documents/editor/Deletion.h"
#include "core/datamodule/KeyRead.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <optional>

class QWidget;
class TClientDataSet;
class TDataSource;
class TSQLQuery;
class TqoDataSet;

// An issue line still open, as the picker offers it, and what the operator chose of it.
struct OpenIssueLine {
    int BS = 0;   // the issue note's CODE
    int Line = 0; // the issue line's LINE
    int Produit = 0;
    int Lot = 0;
    double MX = 1;     // units per package of the issue line
    double QX = 0;     // open quantity, in units
    double Chosen = 0; // what the operator typed (in packages with the multipliers)
};

// The data side of the reintegration notes: the note (REINTEGRATION), its lines
// (REINTEGRATIONS) taken from a structure's issue notes or typed with a cost, numbering per
// fiscal year and the note's deletion with its lines.
class TDataReintegration : public TDataFrame
{
    Q_OBJECT
public:
    explicit TDataReintegration(QObject *parent = nullptr);

    static constexpr int Placeholder = 2147483647;

    // The search record of the list: STRUCTURE, PRODUIT (null: any), DEBUT, FIN and what the
    // signed-in user may see. Recreated for the fiscal year, the notes listed again.
    void PrepareCriteria();
    // Lists the notes between Debut and Fin (the other criteria as they stand).
    void OpenList(const QDate &Debut, const QDate &Fin);
    // Sets one criterion (a null value: any) and lists again.
    void SetCriterion(const QString &Name, const QVariant &Value);
    // Lists the notes through the search template with Criteria, by number, the newest last and current.
    void FindCriteria();
    // The structure's issue notes between Debut and Fin through their template, oldest first
    // (BSM: CODE, NUMERO, OPDATE, PRINTED).
    void OpenBSM(int TX, const QDate &Debut, const QDate &Fin);
    // False: the list opens without the product list, which its window reads when the
    // document page is first shown.
    bool ListOpensProducts = true;
    void OpenRL();
    int NextRL() const;
    // The key of the next line: one sequence over the whole table.
    int NextLineId() const;
    void NewNote();
    // Stores the note being inserted (Numero, or the next number below 1) or edited; true
    // when a stored note is current afterwards.
    bool PostRL(int Numero = 0);
    // Posts the current line; a refused one is cancelled before its message goes up. The
    // product's stock and the note are read back.
    void PostDetails();
    bool IsPlaceholder() const;

    // Lines typed by hand (no issue note): the product, the quantity and, when the cost edit
    // shows, the cost. A negative cost or a quantity not above 0 is refused on its edit; a new
    // line of a lot-managed product asks its lot (Lot); no beneficiary raises.
    struct LineEntry {
        int Produit = 0;          // found by the searches on the new-line row
        bool SearchEmpty = false; // both searches empty on the new-line row
        double Quantity = 0;
        std::optional<double> Cost; // the cost edit's value, when it shows
        TLineAnswers Answers = {};  // the lot, once asked
    };
    TLineOutcome ConfirmRL(const LineEntry &E, int Numero = 0);

    // The open lines of an issue note, in their order.
    QList<OpenIssueLine> OpenLines(int BS) const;
    // Writes one line per issue line: the whole open quantity (Whole), else what was chosen
    // (lines chosen 0 are skipped). With the multipliers the quantity is in packages of the
    // issue line's MX. A choice above the open quantity is refused before anything is
    // written. Returns the lines written.
    int Reintegrate(const QList<OpenIssueLine> &Lines, bool Whole, bool UseMult, int Numero = 0);

    // The lines as the editor's deletion takes them: the question, the line deleted.
    TOrderedLines OrderedLines;
    // Before the note goes: Nothing when none is listed, else Ask (DeleteQuestion).
    TDeletion PrepareDelete() const;
    static const QString DeleteQuestion;
    // Deletes the note with its lines in one statement (a note being inserted is cancelled),
    // then reads the lines again.
    void DeleteNote();
    // Posts pending changes and makes the note ready for the report runner, which the window
    // shows; nothing when none is listed.
    TReportRequest PrintRequest();

    TSQLQuery *QRL = nullptr;
    TqoDataSet *RL = nullptr;
    TDataSource *dsRL = nullptr;
    TSQLQuery *QDetailsRL = nullptr;
    TqoDataSet *DetailsRL = nullptr;
    TDataSource *dsDetailsRL = nullptr;
    TClientDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TClientDataSet *Criteria = nullptr;
    TDataSource *dsCriteria = nullptr;
    TClientDataSet *BSMCriteria = nullptr; // TX, DEBUT, FIN
    TSQLQuery *BSM = nullptr;

private:
    int code() const;
    bool m_searchQueued = false;
    void requireStructure() const;
    void removeLine();
    // The names of the structures and users of the notes listed, read by key as the rows are
    // painted.
    TKeyedTexts m_users{"SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=?"};
    TKeyedTexts m_thirdParties{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"};
    // The current note's products (reference, designation) and the costs of its lines taken
    // from issue notes (by product, lot and issue note), read together with its lines; a
    // product or line added since is read by its key.
    void readLineFacts();
    QPair<QString, QString> productNames(int Produit);
    double lineIssueCost(int Produit, int Lot, int BS);
    QHash<int, QPair<QString, QString>> m_names;
    QHash<QPair<QPair<int, int>, int>, double> m_issueCosts;
    TKeyRead m_productRead{"SELECT REF, D FROM PRODUITS WHERE CODE=?"};
};
