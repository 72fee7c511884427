/*
 * Carries out line operations on a dataset ordered by ITEM, through the callbacks in Setup. A
 * change to the current line first checks that there is one, then runs CheckLock, whose exception
 * leaves the dataset untouched, and only then edits. A moved line is found again by its Key,
 * because its position changes.
 */
#include "documents/editor/OrderedLines.h"

#include "components/qoTypes.h"
#include "platform/data/DataSet.h"

bool TOrderedLines::HasLine() const
{
    // A line being edited or inserted is not in dsBrowse and counts as none, so the operations on
    // the current line do nothing until it is posted or cancelled.
    const TDataSet *L = Setup.Lines;
    return L && L->Active() && !L->IsEmpty() && L->State() == dsBrowse &&
           !(Setup.Placeholder && Setup.Placeholder());
}

void TOrderedLines::CheckDeleteLock() const
{
    if (HasLine() && Setup.CheckLock)
        Setup.CheckLock();
}

bool TOrderedLines::RemoveLine()
{
    if (!HasLine())
        return false;
    if (Setup.CheckLock)
        Setup.CheckLock();
    Setup.Remove();
    return true;
}

void TOrderedLines::MoveLine(int Direction)
{
    if (!HasLine() || Direction == 0)
        return;
    TDataSet *L = Setup.Lines;
    const bool down = Direction > 0;
    if (!down && L->RecNo() <= 1)
        return;
    if (Setup.CheckLock)
        Setup.CheckLock();
    TField *item = L->FieldByName(QStringLiteral("ITEM"));
    const QString keyName = Setup.Key;
    const QVariant key = L->FieldByName(keyName)->Value();
    const QVariant mine = item->Value();
    down ? L->Next() : L->Prior();
    // At either end of the dataset the cursor does not move, so an unchanged key means there is no
    // neighbour. Locate brings it back from a placeholder row.
    if (Setup.Placeholder() || L->FieldByName(keyName)->Value() == key) {
        L->Locate(keyName, key);
        return;
    }
    const QVariant other = item->Value();
    // An order left empty sorts first and two equal orders keep no swap: both lines are
    // given distinct values around their places.
    QVariant a = other, b = mine;
    if (mine.isNull() || other.isNull() || mine == other) {
        const int at = L->RecNo();
        a = 2 * at;
        b = down ? 2 * at - 2 : 2 * at + 2;
    }
    // The neighbour takes the line's place first, then the line the neighbour's.
    L->Edit();
    item->setValue(b);
    L->Post();
    L->Locate(keyName, key);
    L->Edit();
    item->setValue(a);
    L->Post();
    L->Locate(keyName, key);
}

IDocumentLines::TLineNote TOrderedLines::LineNote() const
{
    TLineNote note;
    if (!HasLine() || Setup.NoteField.isEmpty())
        return note;
    TDataSet *L = Setup.Lines;
    note.Text = L->FieldByName(Setup.NoteField)->AsString();
    TField *colour = NotesHaveColour() ? L->FieldByName(Setup.ColourField) : nullptr;
    // The stored NoColour value is read as a null Colour, and SetLineNote turns it back.
    if (colour && !colour->IsNull() && colour->Value() != Setup.NoColour)
        note.Colour = colour->AsInteger();
    return note;
}

void TOrderedLines::SetLineNote(const TLineNote &Note)
{
    if (!HasLine() || Setup.NoteField.isEmpty())
        return;
    if (Setup.CheckLock)
        Setup.CheckLock();
    TDataSet *L = Setup.Lines;
    L->Edit();
    try {
        L->FieldByName(Setup.NoteField)->setValue(Note.Text.isEmpty() ? QVariant() : QVariant(Note.Text));
        if (NotesHaveColour())
            L->FieldByName(Setup.ColourField)->setValue(Note.Colour.isValid() ? Note.Colour : Setup.NoColour);
        L->Post();
    } catch (...) {
        // The line stays as stored; the comment page keeps what was typed.
        if (L->State() != dsBrowse)
            L->Cancel();
        throw;
    }
}

void TOrderedLines::CheckLinesMayChange() const
{
    if (Setup.CheckLock)
        Setup.CheckLock();
}

void TOrderedLines::ChangePrices(double Rate)
{
    if (!Setup.ChangePrices)
        return;
    CheckLinesMayChange();
    Setup.ChangePrices(Rate);
}
