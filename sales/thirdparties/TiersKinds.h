#pragma once

#include <QString>
#include <QStringList>

// The kinds of third parties handled by one list-and-card window, and how each window
// shows them: one row of data per window class.
struct TTiersKind {
    const char *ClassName;
    int Kind;            // the frame's Tag
    int NewFrclt;        // FRCLT of a new row
    const char *Filter;  // the list's condition
    const char *Scope;   // where a duplicate name is looked for
    const char *Caption; // window and navigator
    // Tabs and panels always taken away, by caption or object name.
    QStringList Hidden;
    // Taken away without the packaging module, without right 105 ...
    bool PackagingTab;                    // "Emballages" exists (with the packaging module)
    bool TariffNeeds105;                  // "Tarification tiers" only with right 105
    bool DcNeedsDepots;                   // panel DC only with the depots-and-rounds module
    bool AccountingNeedsPricesOrTreasury; // "Comptabilité" hidden when IsTG2 and no treasury
    // Balance column: 0 none, 1 customers' (NewSolde), 2 suppliers' (SoldeFr).
    int Balance;
    int ViewOnlyRight;       // 0: none
    int CreditReadOnlyRight; // credit limit and risk read-only
    int BalanceEditRight;    // opening balance editable only with it (positive) or locked with it (negative)
    int PackagingRight;      // packaging editable with it
    bool Compensation701;    // group "Compensation" follows right 701
    bool ShowCategory;
    bool ShowGroups;
    bool ShowUnitPrice;
};

// The seven windows; the base window itself is never opened.
const QList<TTiersKind> &TiersKinds();
const TTiersKind &TiersKindOf(int Kind);
