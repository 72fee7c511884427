#pragma once

#include "core/services/LotChoice.h"
#include "documents/lineentry/LineOutcome.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;
struct TBoundStatement;

// A kit sold on a line that takes goods out of the stock (a delivery note, an invoice of goods,
// a ticket), or a product made on a production line, takes its components out with it; each
// component managed by lot leaves from a lot the operator chose, never from lot 0 unasked.
namespace KitLots
{

// Where the database keeps the components of a line: the table, its document and line columns;
// with RecipeLotKept a component the recipe gives a lot of leaves from that lot, unasked.
struct TKitRows {
    const char *Table, *Document, *Line;
    bool RecipeLotKept;
};
inline constexpr TKitRows SoldKit{"KITBL", "BL", "NAUTO", false};
inline constexpr TKitRows MadeProduct{"KITFAB", "FABRICATION", "NL", true};

struct TComponent {
    int Product = 0;
    QString Ref, Designation;
    int Depot = 0; // the place serving the line (0: the main store)
};

// The components managed by lot of the kit Product made by its recipe Formula (0: its first
// recipe shown), served from Depot (0: the main store); with RecipeLotKept, only those the recipe
// gives no lot of (the others leave from the recipe's). One without any lot in stock there is
// refused in French: nothing could be chosen for it.
QList<TComponent> Components(int Product, int Formula, int Depot, bool RecipeLotKept = false);

// The component Product added by hand to the kit line (Document, Line), when it leaves the stock
// by lot there (the document takes goods out, the product is managed by lot); a component without
// any lot in stock where the line is served is refused in French.
std::optional<TComponent> AddedComponent(int Product, int Document, int Line);

// What the lot of Component is chosen by: among its lots with stock where the line is served, as a
// sold product's is, the dialog naming the component (several may be asked for one kit).
LotStockRequest Request(const TComponent &Component);

// The ComponentLot question for the first of Components whose lot Answers do not hold yet;
// the lots answered so far (component, lot) into Chosen.
std::optional<TLineOutcome> Unanswered(const QList<TComponent> &Components, const TLineAnswers &Answers,
                                       QHash<int, int> &Chosen);

// The window's question: the lot Component leaves the stock from (Request); nothing when the
// operator cancelled.
std::optional<int> Ask(const TComponent &Component, QWidget *Parent);

// The lots chosen (component, lot) given to the components of the line (Document, Line) the
// database made from the recipe without a lot, in the caller's transaction: the stock moves over
// to them.
void Write(const TKitRows &Rows, const QVariant &Document, const QVariant &Line, const QHash<int, int> &Lots);

// The statements giving the lots chosen (component, lot) to the components of the last line of
// Document taken from line SourceLine of SourceDocument, to run right after the statement that
// wrote that line, in its transaction.
QList<TBoundStatement> LastLineStatements(const QVariant &Document, int SourceDocument, int SourceLine,
                                          const QHash<int, int> &Lots);

} // namespace KitLots
