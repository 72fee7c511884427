#pragma once

#include "core/datamodule/DataFrame.h"
#include "documents/editor/OrderedLines.h"
#include "documents/lineentry/LineOutcome.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QLabel;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TSimpleDataSet;
class TSQLQuery;
class TqoDataSet;

// The recipes of one product ("formules"): the recipe list, the components and resources of
// the current recipe, the products that may be components, and the cost of one unit made.
// The frame never chooses its product: its owner hands it a dataset (BD) whose current CODE
// is the product (and, in production, whose FORMULE names the recipe to copy).
class TNomenclatureData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TNomenclatureData(QObject *parent = nullptr);
    ~TNomenclatureData() override;

    QPointer<TDataSet> BD;    // the owner's dataset: CODE (and FORMULE in production)
    QPointer<QLabel> PCValue; // where the cost of the current recipe is written

    // Recipes of the product (hidden one-off copies left out).
    TSQLQuery *QFormules = nullptr;
    TqoDataSet *Formules = nullptr;
    TDataSource *dsFormules = nullptr;
    // Components of the current recipe, with the entry line (PRODUIT 2147483647) last.
    TSQLQuery *QFormule = nullptr;
    TqoDataSet *Formule = nullptr;
    TDataSource *dsFormule = nullptr;
    // Resources of the current recipe, with the entry line (RESSOURCE 2147483647) last.
    TSQLQuery *QRessources = nullptr;
    TqoDataSet *Ressources = nullptr;
    TDataSource *dsRessources = nullptr;
    // The products that may be components (natures 1 and 2).
    TSimpleDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    // What is being chosen on the entry lines: CODE (component), RESSOURCE, GROUPE.
    TClientDataSet *Codes = nullptr;
    TDataSource *dsCodes = nullptr;
    // The "Cumul" choices: 0 "Non", 1 "Oui" (filled by the editor).
    TClientDataSet *Natures = nullptr;
    TDataSource *dsNatures = nullptr;

    // The components and the resources as the line deletion every editor shares takes them:
    // the question, the row deleted, the cost shown again.
    TOrderedLines ComponentLines;
    TOrderedLines ResourceLines;

    // Opens the scratch record and brings the shared resources (and the component products,
    // once read) up to date. Once, by the editor.
    void PrepareData();
    // The recipes of BD's product.
    void OpenFormules();
    // The components and resources of the current recipe; then its cost.
    void OpenFormule();
    // The cost of one unit of the current recipe, written into PCValue.
    void FormulaValue();
    // A hidden one-off copy of the recipe BD names (CODE, FORMULE); the frame stays on it.
    void OpenFormulas();

    // Σ components QTE × CMUP ÷ DIVIDER + Σ resources QTE × UNITE of recipe Num of product Pc.
    // A divider of 0 or less counts as 1. Empty when the cost cannot be read: a partial sum
    // would be shown as if it were the cost.
    static std::optional<double> RecipeCost(const QString &Connection, int Pc, int Num);
    // The components' part alone (Σ QTE × CMUP ÷ DIVIDER): what a production line made by the
    // recipe costs before its resources, which the line adds itself.
    static std::optional<double> CompositionCost(const QString &Connection, int Pc, int Num);
    // The cost as the label shows it (",0.00" with the workstation's separators).
    static QString CostText(double Cost);

    // What the operator typed on the components' entry row.
    struct ComponentEntry {
        bool EntryLine = false; // typed on the entry line: a component to add
        int Produit = 0;        // the product chosen on the entry line
        int Groupe = 0;         // "Cumul": 1 the quantity is the consumption whatever is made
        double Quantity = 0;
        int Divider = 1;
        TLineAnswers Answers = {}; // the lot of a product managed by lot, once asked
    };
    // What the operator typed on the resources' entry row.
    struct ResourceEntry {
        bool EntryLine = false;
        int Ressource = 0; // the resource chosen on the entry line
        double Quantity = 0;
    };
    // Writes a component of the current recipe: the product itself is refused; a product
    // managed by lot asks its lot (Lot, production lots); the product's first recipe is made when
    // it has none; a quantity of 0 or less counts 1, a divider below 1 counts 1. Declined when
    // no product is chosen. Written: a row appended (the lines stand on their entry line again),
    // or the current row (or the one with the same product and lot) written.
    TLineOutcome ConfirmComponent(const ComponentEntry &E);
    // The same for a resource.
    TLineOutcome ConfirmResource(const ResourceEntry &E);
    // The product's first recipe ("1e formule") when it has none; the recipe list posted.
    void EnsureRecipe();

    // Recipe Num of product Pc applied to the production lines of the product made From..To:
    // each takes the recipe and its consumption is made again from it. A component managed by
    // lot that the recipe gives no lot of stays, on each line, on the one lot that line took it
    // from; a line that took it from no lot, or from several, refuses the whole in French and
    // nothing is changed.
    static void ApplyToProduction(int Pc, int Num, const QDate &From, const QDate &To);

    // Handlers bound to the datasets.
    void FormulesBeforePost(TDataSet *DataSet);
    void FormuleBeforePost(TDataSet *DataSet);
    void FormuleCalcFields(TDataSet *DataSet);
    void RessourcesCalcFields(TDataSet *DataSet);

    static constexpr int None = 2147483647;

private:
    static std::optional<double> sumCost(const QString &Connection, const QString &Sql, int Selects, int Pc,
                                         int Num);
    int productCode() const;
    // Lines can take an entry: they are open and the owner names a product; a pending change
    // of theirs is dropped first.
    bool readyFor(TDataSet *Lines);
    // Writes a row of Lines (the components or the resources of the current recipe): a new
    // row takes Key in KeyFields, an existing one is edited; Fill sets its values. The product's
    // first recipe is made first when it has none; a new row leaves the entry line's choice
    // (ChosenField of Codes) empty.
    TLineOutcome writeLine(TDataSet *Lines, bool IsNew, bool FromEntryLine, const QString &KeyFields,
                           const QVariantList &Key, const QString &ChosenField,
                           const std::function<void(TDataSet *)> &Fill);
    void reopenLines(TqoDataSet *Lines, TSQLQuery *Query);
};
