/*
 * Gives the sales lists and line editors their shared pickers: pairs of code and name boxes, a row
 * of line searches, and the lot edit of a grid column. A criterion pair resolves its text on Enter
 * through a lookup that tries code and name in turn, rewrites both boxes from the record found and
 * hands the code to its owner. The lot edit offers the numbers of a lot data set and writes the
 * matching lot to the current line. Unknown input is refused by an exception, raised before
 * anything is changed.
 */
#include "sales/documents/PickerTools.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"

#include <QBoxLayout>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringListModel>

namespace SalesLists
{

// Shortens typed text for a message: 60 characters pass unchanged, 61 become the first 60 and an
// ellipsis.
QString Quoted(const QString &Typed)
{
    return Typed.size() > 60 ? Typed.left(60) + QStringLiteral("…") : Typed;
}

// ByName only sets which statement is tried first; the other follows when it finds nothing, so a
// name typed in the code box is still found. Each statement must take exactly one parameter, the
// trimmed text, and Refusal must hold one %1. Blank text gives 0 without a query.
int FindByCodeOrName(const QString &Typed, bool ByName, const QString &ByCodeSql, const QString &ByNameSql,
                     const QString &Refusal)
{
    const QString text = Typed.trimmed();
    if (text.isEmpty())
        return 0;
    const auto first = [&text](const QString &Sql) { return SelectValue(TDM::SQLConName, Sql, {text}); };
    QVariant code = first(ByName ? ByNameSql : ByCodeSql);
    if (code.isNull())
        code = first(ByName ? ByCodeSql : ByNameSql);
    if (code.isNull())
        throw Exception(Refusal.arg(Quoted(text)));
    return code.toInt();
}

// Both statements leave out CODE 2147483647, so that record is found neither by reference nor by
// designation; keep the two in step. STARTING WITH takes % and _ as plain characters, unlike LIKE.
int FindProduct(const QString &Typed, bool ByDesignation)
{
    return FindByCodeOrName(
        Typed, ByDesignation,
        QStringLiteral(
            "SELECT FIRST 1 CODE FROM PRODUITS WHERE (UPPER(REF)=UPPER(?)) AND (CODE<>2147483647)"),
        QStringLiteral("SELECT FIRST 1 CODE FROM PRODUITS WHERE (UPPER(D) STARTING WITH UPPER(?)) AND "
                       "(CODE<>2147483647) ORDER BY D"),
        QStringLiteral("Produit introuvable : « %1 »."));
}

// Returns the code box and, when Name is given, hands the name box back through it. Text changed
// without Enter has no effect on the criterion. The handlers keep a copy of Pair, but its strings
// are bare pointers: the table and field names must outlive the boxes, as literals do.
QLineEdit *CriterionEdits(QWidget *Parent, QBoxLayout *Row, const TCriterionPair &Pair,
                          std::function<void(int)> Chosen, QLineEdit **Name)
{
    const auto edit = [Parent, &Pair](const char *Object, int Width) {
        auto *e = new QLineEdit(Parent);
        e->setObjectName(QString::fromLatin1(Object));
        e->setPlaceholderText(QString::fromUtf8(Pair.Empty));
        e->setMinimumWidth(Width);
        return e;
    };
    QLineEdit *code = edit(Pair.CodeEdit, 100);
    QLineEdit *name = edit(Pair.NameEdit, 200);
    Row->addWidget(code);
    Row->addWidget(name);
    // What was typed is replaced by the record's own code and name.
    const auto choose = [code, name, Pair, Chosen](QLineEdit *Typed) {
        // A text that names no record throws here, before the boxes or the criterion are touched.
        // The box typed in decides whether the name is tried first.
        const int found = Pair.Find(Typed->text(), Typed == name);
        const auto field = [found, &Pair](const char *Field) {
            // Field and table names cannot be bound as parameters, so they are put into the
            // statement and must come from the program. When nothing is chosen (0), both boxes are
            // emptied without a query and show their placeholder again.
            return found ? SelectValue(TDM::SQLConName,
                                       QStringLiteral("SELECT %1 FROM %2 WHERE CODE=?")
                                           .arg(QString::fromLatin1(Field), QString::fromLatin1(Pair.Table)),
                                       {found})
                               .toString()
                         : QString();
        };
        code->setText(field(Pair.CodeField));
        name->setText(field(Pair.NameField));
        // 0 is passed on too: it is how the owner learns that the criterion was cleared.
        Chosen(found);
    };
    for (QLineEdit *e : {code, name})
        QObject::connect(e, &QLineEdit::returnPressed, e, GuardSlot([e, choose] { choose(e); }));
    if (Name)
        *Name = name;
    return code;
}

QLineEdit *ProductCriterion(QWidget *Parent, QBoxLayout *Row, std::function<void(int)> Chosen,
                            QLineEdit **Designation, const char *Empty)
{
    Row->addWidget(new QLabel(QStringLiteral("Produit :"), Parent));
    return CriterionEdits(Parent, Row, {"PRODUITS", "REF", "D", "eProduit", "eProduitD", Empty, FindProduct},
                          std::move(Chosen), Designation);
}

QList<TRecherche *> LineSearches(QWidget *Parent, QBoxLayout *Row, TDataSet *Lines,
                                 std::initializer_list<const char *> Fields, QWidget *Next)
{
    QList<TRecherche *> out;
    for (const char *field : Fields) {
        auto *search = new TRecherche(Parent);
        const QString name = QString::fromLatin1(field);
        // REF_O alone takes the prefix "e"; the others take "rx", so D gives rxD.
        search->setObjectName(name == QLatin1String("REF_O") ? QStringLiteral("eREF_O")
                                                             : QStringLiteral("rx") + name);
        search->setDataSet(Lines);
        search->setField(name);
        search->setPlaceholderText(name == QLatin1String("D")       ? QStringLiteral("Désignation")
                                   : name == QLatin1String("REF_O") ? QStringLiteral("Réf. d'origine")
                                                                    : QStringLiteral("Réf."));
        Row->addWidget(search, name == QLatin1String("D") ? 2 : 1);
        // Enter goes on to Next and clears Key. With Ctrl held, or with Next null or hidden, Key
        // is left as it came. Next is kept as a bare pointer and must outlive the searches.
        search->setOnKeyDown([Next](QObject *, int &Key, Qt::KeyboardModifiers Shift) {
            if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & Qt::ControlModifier) && Next &&
                Next->isVisible()) {
                Next->setFocus();
                Key = 0;
            }
        });
        out << search;
    }
    // Left at the start and Right at the end of a search go to the neighbouring field: the
    // searches in their order, the quantity before the first and after the last.
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Linked in a second pass, because a search needs the one after it to exist. A single
        // search has Next on both sides.
        out[i]->setPreviousControl(i > 0 ? out[i - 1] : Next);
        out[i]->setNextControl(i + 1 < out.size() ? out[i + 1] : Next);
    }
    return out;
}

TLotEditor::TLotEditor(TProGrid *Grid, TDataSet *Lines, const char *Column, TDataSet *Lots)
    : TTypedQuantity(Grid, Lines, QString::fromLatin1(Column), "eLotFacture"), m_lots(Lots),
      m_completer(new QCompleter(this)), m_numbers(new QStringListModel(this))
{
    Edit->setAlignment(Qt::AlignLeft);
    // The lot column is the last: its edit keeps to the column's width.
    Edit->setMaximumWidth(160);
    m_completer->setModel(m_numbers);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Unfiltered, so the list shows every lot offered whatever the edit holds.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Dropped down on demand only: a number typed whole and Enter stay the operator's.
    m_completer->setWidget(Edit);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &Number) {
                Edit->setText(Number);
                // setText resets the modified flag. Without setting it again, leaving with Left
                // would skip Store and lose the lot picked.
                Edit->setModified(true);
                Edit->setFocus();
            });
}

// Rebuilds the offered numbers before the base class follows the line; a closed lot data set
// offers none. The loop leaves m_lots at its end, so its current row means nothing afterwards.
void TLotEditor::Follow()
{
    QStringList numbers;
    if (m_lots->Active())
        for (m_lots->First(); !m_lots->Eof(); m_lots->Next())
            numbers << m_lots->FieldByName(QStringLiteral("NUMERO"))->AsString();
    m_numbers->setStringList(numbers);
    TTypedQuantity::Follow();
}

// Turns the line's product and lot code into the number shown. StoreText compares typed text with
// it to recognise the lot already there.
QString TLotEditor::CellText() const
{
    return LotNumber(m_lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(),
                     m_lines->FieldByName(QStringLiteral("LOT"))->AsInteger());
}

// Writes the lot whose number was typed, ignoring case and outer spaces. An empty text or "0"
// stores 0, which takes the lot off the line; a number not offered throws and leaves the line as
// it was.
void TLotEditor::StoreText(const QString &Text)
{
    const QString typed = Text.trimmed();
    int lot = 0;
    if (!typed.isEmpty() && typed != QLatin1String("0")) {
        // Only a lot offered: one the depot holds, with stock left there when only those are
        // shown. The lot the line already has stays whatever it holds now.
        bool found = false;
        if (m_lots->Active())
            for (m_lots->First(); !found && !m_lots->Eof(); m_lots->Next())
                if (m_lots->FieldByName(QStringLiteral("NUMERO"))
                        ->AsString()
                        .compare(typed, Qt::CaseInsensitive) == 0) {
                    // The code must be read here: the loop still calls Next once after a match, so
                    // the data set has moved past the row when it ends.
                    lot = m_lots->FieldByName(QStringLiteral("LOT"))->AsInteger();
                    found = true;
                }
        if (!found && typed.compare(CellText(), Qt::CaseInsensitive) == 0)
            return;
        if (!found)
            throw Exception(
                QStringLiteral("Ce lot n'est pas disponible pour ce produit à cet endroit : « %1 ».")
                    .arg(Quoted(typed)));
    }
    // An unchanged lot is not written, which spares the line an edit and a post.
    if (m_lines->FieldByName(QStringLiteral("LOT"))->AsInteger() == lot)
        return;
    m_lines->Edit();
    m_lines->FieldByName(QStringLiteral("LOT"))->setAsInteger(lot);
    m_lines->Post();
}

bool TLotEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Edit && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // Testing only Ctrl and Shift keeps the keypad's Enter working: it carries a modifier of
        // its own and would fail a comparison with no modifier.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
        // Down opens the list only while it is closed; once open, the key is left to move within
        // it.
        if (plain && (key->key() == Qt::Key_F4 ||
                      (key->key() == Qt::Key_Down && !m_completer->popup()->isVisible()))) {
            // The lots offered, to be picked from.
            m_completer->setCompletionPrefix(QString());
            m_completer->complete();
            return true;
        }
        // Left at the start of the lot goes back to the quantity before it.
        if (plain && key->key() == Qt::Key_Left && Edit->cursorPosition() == 0 && !Edit->hasSelectedText() &&
            m_previous && m_previous->isVisible()) {
            // Only a changed text is stored. If the lot is refused the focus stays here, and Left
            // is consumed either way.
            if (Guarded([this] {
                    if (Edit->isModified())
                        Store();
                }))
                m_previous->setFocus();
            return true;
        }
        // Without m_lineStart, Enter is left to the base class.
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_lineStart) {
            // A lot refused stays to be corrected where it was typed.
            if (Guarded([this] { Store(); })) {
                // Store comes before this move, since it writes to the current line; the other way
                // round, the lot would land on the following one.
                m_lines->Next();
                if (m_lineStart->isVisible()) {
                    m_lineStart->setFocus();
                    return true;
                }
            }
            // Reached after a refusal, and also after a successful store when m_lineStart is
            // hidden: the operator then goes on in the lot edit, with its text selected for
            // overtyping.
            Edit->setFocus();
            Edit->selectAll();
            return true;
        }
    }
    return TTypedQuantity::eventFilter(Watched, Event);
}

} // namespace SalesLists
