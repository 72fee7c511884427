#pragma once

#include "documents/editor/LineOperations.h"

#include <QString>
#include <QVariant>

#include <functional>

class TDataSet;

// The lines of a document kept in a display order (ITEM) beside a key of their own, with
// permanent placeholder rows (the insert row, the comment row) that are no lines: what the
// purchase and stock documents' frames hand their editor's line operations. The frame says
// which row is no line, how its lock refuses, how a line goes and where its comment is kept;
// the lock before any change, the swap of the order and the comment's writing are done here
// once. It asks nothing: the editor puts the deletion's question.
class TOrderedLines : public IDocumentLines
{
public:
    struct TLinesSetup {
        TDataSet *Lines = nullptr;
        QString Key = {}; // the line's own key among the document's lines (NAUTO, NL, LINE ...)
        std::function<bool()> Placeholder = nullptr;
        QString DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionnée ?");
        // Raises the document's edit lock ("Enregistrement verrouillé." ...); unset: none.
        std::function<void()> CheckLock = nullptr;
        // Deletes the current line and reads again what it changed (the header's totals,
        // the product's stock).
        std::function<void()> Remove = nullptr;
        // The line's rich-text comment and its colour (COULEURS.CODE); empty: the lines keep
        // none.
        QString NoteField = {};
        QString ColourField = {};
        // What the colour column holds for no colour (null unless the table says otherwise).
        QVariant NoColour = {};
        // Raises (a rate above 0) or lowers every line's price by a rate in percent and reads
        // again what it changed; unset: the prices are not offered for change.
        std::function<void(double Rate)> ChangePrices = nullptr;
    };

    // Filled by the frame once its datasets exist.
    TLinesSetup Setup;

    bool HasLine() const override;
    bool LineDeletable() const override { return HasLine(); }
    // Setup's question, put by the editor (TLineOperations) once the lock let the line go.
    QString DeleteLineQuestion() const override { return Setup.DeleteQuestion; }
    void CheckDeleteLock() const override;
    void DeleteLine() override { RemoveLine(); }
    // The lock, then the current line deleted: false when there was no line.
    bool RemoveLine();
    // Swaps the display order of the current line with its neighbour's; nothing at the first
    // line going up, nor onto a placeholder row going down. The line stays current.
    void MoveLine(int Direction) override;

    bool NotesHaveColour() const override { return !Setup.ColourField.isEmpty(); }
    TLineNote LineNote() const override;
    // The lock first: a refused note leaves the line as stored.
    void SetLineNote(const TLineNote &Note) override;
    // The lock refuses a change of the prices as it refuses a change of a line.
    void CheckLinesMayChange() const override;
    void ChangePrices(double Rate) override;
};
