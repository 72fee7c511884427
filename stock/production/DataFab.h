#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/KeyRead.h"
#include "documents/DocumentActions.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TSimpleDataSet;
class TSQLQuery;
class TqoDataSet;

// The production orders: the orders of the fiscal year, the lines of the current order (one
// per product made), the consumption and resources of the current line, and the lists the
// line entry searches. The database builds a new line's consumption from its recipe and
// keeps stock and costs; the frame writes headers, lines and what the operator changes by
// hand, and reads the results back.
class TDataFabF : public TDataFrame
{
    Q_OBJECT
public:
    explicit TDataFabF(QObject *parent = nullptr);

    static constexpr int None = 2147483647;

    // What the operator confirmed on the line entry.
    struct LineEntry {
        bool NewLine = true; // the entry row (product and recipe from Formules) or the current line
        double Quantity = 0; // QteEdit
        // PUEdit, written when the order does not compute its cost; none: the composition cost
        // of the line's recipe (OfferedCost), as the card shows it.
        std::optional<double> UnitCost;
        bool EditRecipe = false;   // "Permettez moi de modifier la nomenclature avant sa validation"
        int Number = 0;            // NumFab, for a new order's first post
        TLineAnswers Answers = {}; // the lot of a lot-managed product, once asked
    };

    // The next number of the open fiscal year's series (1 for the first).
    int NextNumero() const;
    // Posts the header being edited or inserted; a new order takes a random key and Numero
    // when above 0, else the next number.
    void PostFabrication(int Numero);
    // Re-reads the orders of the criteria (template LocateQueries/Fabrication.sql), by number,
    // on the last.
    void FindCriteria();
    // The criteria record (PRODUIT, DEBUT, FIN) over the open fiscal year, then the list.
    void PrepareCriteria();
    // The lines of the current order (the placeholder alone for a new one).
    void OpenLines();
    // The consumption and resources of the current line.
    void OpenKITFab();
    // The recipes list from FORMULES, or FORMULAS when the company accepts empty recipes.
    void OpenFormules();
    // A new order dated the working date, its cost mode the company's option.
    void NewOrder();

    // The unit cost a new line made by Formules' current recipe is offered when the order does
    // not compute it: the recipe's components at their average cost. None when the order
    // computes it or the cost cannot be read.
    std::optional<double> OfferedCost() const;

    // The production line entry: declined, back to the quantity, without an order or a
    // quantity above 0 (beep); a new line of a lot-managed product asks its lot (Lot); a cost
    // of 0 where the operator gives it is written only once agreed (ZeroPrice). With
    // EditRecipe a new line is not written but declined with CopyWaiting set: a one-off copy
    // of the recipe waits in the editor (AcceptCopy or DropCopy).
    TLineOutcome ConfirmerFab(const LineEntry &E);
    bool CopyWaiting = false;
    // The one-off copy's line (the recipe editor's "Accepter"), then the copy deleted; the lot of
    // each of the copy's components managed by lot asked first (ComponentLot).
    TLineOutcome AcceptCopy(int Produit, int Copy, const LineEntry &E);
    // Deletes the one-off copy Num of Produit when it is hidden (never a visible recipe).
    static void DropCopy(int Produit, int Num);
    // The lot held while a copy is edited.
    int PendingLot = 0;

    // The consumption may be changed on a real line, and under right 703 only by the
    // administrator. Each consumption entry checks it again.
    bool CanEditConsumption() const;
    // A component: on the entry row the product is Produits' current row (nature 1 only), a
    // lot asked when managed (Lot; none chosen is refused); an existing row (or the same
    // product and lot, after a YesNo question) gets Quantity. Declined when nothing is written.
    TLineOutcome ConfirmKit(bool EntryRow, double Quantity, int Cumul, const TLineAnswers &Answers = {});
    // The components and the resources of the current line as the line deletion every editor
    // shares takes them: the right, the row deleted and the line read again; the last
    // component only when empty recipes are accepted.
    TOrderedLines KitLines;
    TOrderedLines ResourceLines;
    // A resource: on the entry row DataG's current resource; Unit 0 leaves the unit.
    TLineOutcome ConfirmRessource(bool EntryRow, double Quantity, double Unit,
                                  const TLineAnswers &Answers = {});
    // The lines as the order's line deletion takes them: the line deleted and the consumption
    // read again.
    TOrderedLines OrderedLines;
    // After the navigator deleted the order (its lines went with it in one statement).
    void OrderDeleted();
    // Posts pending changes and makes the order ready for the report runner, which the window
    // shows; nothing when none is listed.
    TReportRequest PrintRequest();

    bool OnEntryLine() const;
    int LineCount() const; // real lines of the current order

    TSQLQuery *QFab = nullptr;
    TqoDataSet *Fab = nullptr;
    TDataSource *dsFab = nullptr;
    TSQLQuery *QLines = nullptr;
    TqoDataSet *Lines = nullptr;
    TDataSource *dsLines = nullptr;
    TSQLQuery *QKITFAB = nullptr;
    TqoDataSet *KitFab = nullptr;
    TDataSource *dsKitFab = nullptr;
    TSQLQuery *QRessources = nullptr;
    TqoDataSet *Ressources = nullptr;
    TDataSource *dsRessources = nullptr;
    TSimpleDataSet *Formules = nullptr;
    TDataSource *dsFormules = nullptr;
    TSimpleDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TClientDataSet *Criteria = nullptr;
    TDataSource *dsCriteria = nullptr;
    // The "Cumul" choice of the consumption entry row, and its choices 0 "Non", 1 "Oui".
    TClientDataSet *Codes = nullptr;
    TDataSource *dsCodes = nullptr;
    TClientDataSet *Natures = nullptr;
    TDataSource *dsNatures = nullptr;

    int CODEFAB = -1; // the order whose lines are open

private:
    void fabBeforePost(TDataSet *D);
    void linesBeforePost(TDataSet *D);
    void linesCalcFields(TDataSet *D);
    void kitCalcFields(TDataSet *D);
    void ressourcesCalcFields(TDataSet *D);
    void childBeforePost(TDataSet *D);
    void writeLine(int Produit, int Formule, int Lot, const LineEntry &E, double Cost,
                   const QHash<int, int> &ComponentLots = {});
    // The unit cost to write for recipe Formule of Produit (the typed one, else the recipe's
    // composition), into Cost; the ZeroPrice question while a cost of 0 is not agreed, and
    // nothing when the order computes its cost.
    std::optional<TLineOutcome> typedCost(int Produit, int Formule, const LineEntry &E, double &Cost) const;
    bool costTyped() const;
    // The lot of each component of Produit's recipe Formule managed by lot and given no lot by
    // the recipe, into Chosen: the ComponentLot question for the first still unanswered.
    std::optional<TLineOutcome> componentLots(int Produit, int Formule, const TLineAnswers &Answers,
                                              QHash<int, int> &Chosen) const;
    void refreshLine();
    void setupConsumptionLines();
    void removeComponent();
    // On the entry row: the row of Key once Question is agreed when there is one (the question
    // until then), else a new row.
    static std::optional<TLineOutcome> editOrAppend(TDataSet *D, const QString &Fields, const QVariant &Key,
                                                    const QString &Question, const TLineAnswers &Answers);
    void postConsumption(TDataSet *D, const QString &Fields, const QVariant &Key);
    int headerCode() const;
    // The names of the orders' users, read by key as the rows are painted.
    TKeyedTexts m_users{"SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=?"};
    // A line's product: reference and designation, read by its key.
    QPair<QString, QString> productNames(int Produit);
    TKeyRead m_productRead{"SELECT REF, D FROM PRODUITS WHERE CODE=?"};
    QHash<int, QPair<QString, QString>> m_productNames;
};
