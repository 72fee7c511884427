#pragma once

#include "core/DataFrame.h"

#include <QStringList>

class TDataSource;
class TSQLQuery;
class TqoDataSet;

// The data side of the received transfers: the note (CR), its lines (DETAILSCR) with
// quantity and unit price, and the import of a transfer file written by the ceding unit.
class TCRData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TCRData(QObject *parent = nullptr);

    void OpenList();
    void OpenDetailsBE();
    int MaxCR() const;
    int NextLine() const;
    // Raises the lock refusal when the current note may not be changed.
    void CanBE() const;
    void NewNote();
    void PostCR(int Number = 0);

    // What an import did: lines written, and the references no product of this folder has.
    struct ImportResult {
        int Written = 0;
        QStringList Unmatched;
    };
    // Appends one line per record of the transfer file FileName, matched by reference; the
    // note is stored first. A file of another layout is refused whole, before anything is
    // written.
    ImportResult ImportFile(const QString &FileName);
    // The message shown after an import.
    static QString ImportMessage(const ImportResult &R);

    TSQLQuery *QCR = nullptr;
    TqoDataSet *CR = nullptr;
    TDataSource *dsCR = nullptr;
    TSQLQuery *QDetailsBE = nullptr;
    TqoDataSet *DetailsBE = nullptr;
    TDataSource *dsDetailsBE = nullptr;
};
