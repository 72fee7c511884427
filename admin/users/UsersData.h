#pragma once

#include "core/datamodule/DataFrame.h"

#include <QSet>
#include <QString>
#include <QVariant>

class TqoDataSet;
class TSimpleDataSet;
class TSQLQuery;
class TDataSource;

// The users of the folder (COMMERCIAUX without the deleted ones) and everything the users
// window changes on them: rights words, report rights, restriction rows, edit-lock delays,
// copies of properties and the soft delete.
//
// The rows are read without MOTDEPASSE and P2: a password is changed only through the
// password dialog, and a later post of the row can never write an old hash back over it.
class TUsersData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TUsersData(QObject *parent = nullptr);

    TSQLQuery *QUsers = nullptr;
    TqoDataSet *Users = nullptr;
    TDataSource *dsUsers = nullptr;
    // What a user's third parties may be limited to: an activity (ACX, AFX), a family of third
    // parties (FCX, FFX) and a territorial division (DCX, DFX).
    TSimpleDataSet *Secteurs = nullptr, *FamillesTiers = nullptr, *Decoupages = nullptr;

    // Refuses (Exception) anyone but the administrator: the window is reachable by name.
    static void CheckAdministrator();

    void Open();
    int CurrentCode() const;
    bool Inserting() const;

    // ---- Rights words -------------------------------------------------------------------
    // Right n is bit (n mod 100) - 1 of word V(n div 100); false for a number outside
    // 101..731 or with n mod 100 outside 1..31.
    static bool RightPosition(int N, int &Word, int &Bit);
    bool Right(int N) const;
    // Puts the user in edit and writes the word; saved with the user's next post.
    void SetRight(int N, bool On);

    // ---- Report rights (IMPRESSIONS) -------------------------------------------------------
    // Flag index: 0 export, 1 print, 2 edit, 3 view. Path is the report's catalogue path.
    bool ReportRight(const QString &Path, int Flag) const;
    void SetReportRight(const QString &Path, int Flag, bool On);

    // ---- Restrictions (saved at each tick) ----------------------------------------------------
    enum Restriction { rCaisses, rRegions, rPrefixes, rAffectations, rNatures };
    // The items of Kind allowed to the current user; Tag is the NATURE of RX or the
    // DOCUMENT of PREFIXES (ignored otherwise).
    QSet<int> Allowed(Restriction Kind, int Tag = 0) const;
    void SetAllowed(Restriction Kind, int Tag, int Item, bool On);

    // ---- Edit-lock delays --------------------------------------------------------------------
    enum LockChoice { NoLock = 0, Immediate = 1, After = 2, AfterPrint = 3 };
    static LockChoice LockChoiceOf(const QVariant &Stored);
    // BLOCAGE (ForBL false) or BLOCAGE_BL; "after" without days writes nothing.
    void SetLock(bool ForBL, LockChoice Choice, const QVariant &Days = QVariant());

    // ---- Users ------------------------------------------------------------------------------
    // Marks the current user deleted (NATURE 2); the administrator is refused. A user being
    // entered is cancelled.
    void SoftDelete();
    // Copies From's properties onto the current user (COPYUSER) and re-reads the row.
    void PasteProperties(int From);
    // A new user named Name with the current user's properties; false for a blank name.
    bool Duplicate(const QString &Name);
    // Posts a pending user when it has a name, cancels it otherwise.
    void Finish();

private:
    void reread(int Code);
    bool m_wired = false;
};
