#pragma once

#include "core/services/LotChoice.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one way a document line is confirmed, whatever the document (sales, purchases, stock notes,
// returns, production, the till): the window hands its frame the typed line with the operator's
// answers so far; the frame reads, checks and writes, and says what became of the line in a
// TLineOutcome. A frame never opens a dialog: when it needs the operator (a zero price, a lot, a
// kit's recipe ...) it returns the question, the window puts it (TDocumentEditor::ConfirmTyped)
// and confirms the same line again with the answer added. The price and whatever else the window
// already read travel in the frame's own entry struct, so nothing is read twice.

// The edit of a line's entry a refusal sends the operator back to. Delivered: a line's second
// quantity, the one delivered or taken beside the one ordered. Cost: the unit cost typed beside
// the price (a customer return values the goods it takes back).
enum class TLineField { None, Header, Product, Quantity, Delivered, Price, Discount, Vat, Lot, Place, Cost };

// The operator's answers to a frame's questions about one typed line. A frame asks a question
// only while its answer is missing here.
struct TLineAnswers {
    std::optional<bool> ZeroPrice;     // "Vous avez inséré un prix nul, continuer ?"
    std::optional<bool> BelowMinimum;  // a price under the minimum allowed
    std::optional<int> Duplicate;      // the product already on a line: 1 added to it, 4 a line of its own
    std::optional<int> Formula;        // a kit's recipe
    std::optional<LotStockChoice> Lot; // the lot the line takes from or goes into
    QHash<int, int> ComponentLots;     // a kit's components managed by lot: the lot chosen for each
    QStringList Agreed;                // the other questions answered "Oui", by their text

    bool agreed(const QString &Question) const { return Agreed.contains(Question); }
};

// What a frame made of a typed line.
struct TLineOutcome {
    enum Kind {
        Written,   // the line is stored
        Unchanged, // there was nothing to store
        Refused,   // nothing stored: Text says why (empty when the operator declined a question),
                   // Focus is the edit to correct
        Ask        // the line waits for the answer to Question
    };
    enum Question {
        NoQuestion,
        ZeroPrice,    // yes or no, into TLineAnswers::ZeroPrice
        BelowMinimum, // yes or no, into BelowMinimum
        Duplicate,    // the duplicate-line choice, into Duplicate
        Formula,      // the recipe of Product, into Formula
        Lot,          // a lot of Product of the kinds LotKind (a lot to receive into), into Lot
        StockLot,     // a lot with stock, as LotRequest says (a lot to take from), into Lot;
                      // for both, Text is what the line is refused with when none is chosen
        ComponentLot, // the lot of the kit's component Product, as LotRequest says (a lot with stock
                      // where the line is served, the component named), into ComponentLots
        YesNo         // Text answered "Oui": added to Agreed; "Non" declines the line
    };

    Kind What = Unchanged;
    QString Text;
    TLineField Focus = TLineField::None;
    Question Asked = NoQuestion;
    int Product = 0;            // Formula, Lot: the product concerned
    int LotKind = 1;            // Lot: the lots offered, as ILotDialog::OpenLots filters them
    LotStockRequest LotRequest; // StockLot, ComponentLot

    static TLineOutcome written() { return make(Written); }
    static TLineOutcome unchanged() { return make(Unchanged); }
    static TLineOutcome refused(const QString &Why, TLineField Where = TLineField::None)
    {
        return make(Refused, Why, Where);
    }
    // The operator answered "Non" or cancelled: nothing is said, the focus goes to Where.
    static TLineOutcome declined(TLineField Where = TLineField::None) { return make(Refused, {}, Where); }
    static TLineOutcome ask(Question Q, const QString &Text = {}, int Product = 0)
    {
        TLineOutcome o = make(Ask, Text);
        o.Asked = Q;
        o.Product = Product;
        return o;
    }

    bool stored() const { return What == Written || What == Unchanged; }

    // A zero price is written only when the operator says so: the question while it is
    // unanswered, the line declined (back to the price) when answered "Non", none otherwise.
    static std::optional<TLineOutcome> zeroPrice(double Price, const TLineAnswers &Answers)
    {
        if (Price != 0 || Answers.ZeroPrice.value_or(false))
            return std::nullopt;
        return Answers.ZeroPrice ? declined(TLineField::Price) : ask(ZeroPrice);
    }

private:
    static TLineOutcome make(Kind K, const QString &Text = {}, TLineField Focus = TLineField::None)
    {
        TLineOutcome o;
        o.What = K;
        o.Text = Text;
        o.Focus = Focus;
        return o;
    }
};

// A frame's confirmation of one typed line, given the answers so far.
using TLineConfirm = std::function<TLineOutcome(const TLineAnswers &)>;
// What puts a frame's questions and shows its refusal (TDocumentEditor::ConfirmTyped), for the
// parts of a window that confirm lines without being the editor.
using TLineRunner = std::function<TLineOutcome(const TLineConfirm &)>;
