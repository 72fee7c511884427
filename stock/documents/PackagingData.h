#pragma once

#include "core/datamodule/DataFrame.h"
#include "documents/DocumentActions.h"
#include "documents/editor/Deletion.h"
#include "documents/editor/OrderedLines.h"

#include <QDate>

class TDataSource;
class TSQLQuery;
class TqoDataSet;
class TSimpleDataSet;

// The data side of the returnable packaging notes of one nature: 0 returns from third
// parties into a depot, 1 issues from a depot to third parties, 2 transfers between depots.
// Header BONEMBALLAGE and lines DETAILBEMBALLAGE, numbered per fiscal year and nature.
class TDataEmballage : public TDataFrame
{
    Q_OBJECT
public:
    enum Nature { Retour = 0, Sortie = 1, Transfert = 2 };
    explicit TDataEmballage(int Nature, QObject *parent = nullptr);

    static constexpr int Placeholder = 2147483647;

    int Nature() const { return m_nature; }
    void OpenData();
    void OpenLines();
    int GetNumero() const;
    // The depot packaging goes to or leaves by default (PARAMS.DEPOTEMBALLAGE), 0 when none.
    static int DefaultDepot();
    void NewNote();
    // Stores the note being inserted (Number, or the next one below 1) or edited; true
    // when a stored note is current afterwards.
    bool PostBE(int Number = 0);
    bool IsPlaceholder() const;
    // The note's real lines (the placeholder left out).
    int LineCount() const;

    // The entry row's confirmation: a quantity not above 0 or no packaging on the new-line
    // row does nothing (false); the note is stored first.
    struct LineEntry {
        int Emballage = 0; // the packaging picked on the new-line row
        QString Infos;     // the observation of a new line
        double Quantity = 0;
    };
    bool ConfirmRE(const LineEntry &E, int Number = 0);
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
    // The notes of this nature between two dates (the finder's list).
    void Find(TSimpleDataSet *List, const QDate &Debut, const QDate &Fin, int Origine = 0,
              int Destination = 0) const;
    // The lines of the note Code as the finder shows them under its list (none for 0).
    static void FindLines(TSimpleDataSet *Lines, int Code);

    TSQLQuery *QBE = nullptr;
    TqoDataSet *BE = nullptr;
    TDataSource *dsBE = nullptr;
    TSQLQuery *QDetailsBE = nullptr;
    TqoDataSet *DetailsBE = nullptr;
    TDataSource *dsDetailsBE = nullptr;

private:
    int code() const;
    int m_nature;
};
