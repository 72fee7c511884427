/*
 * Holds the fixed table that tells one window and its data module how to treat each kind of third
 * party, and finds a row in it by kind number. The table is built at the first call and lives
 * until the program ends, so callers may keep a reference to a row, as the window does.
 */
#include "sales/thirdparties/TiersKinds.h"

#include <QList>

namespace
{
QStringList L(std::initializer_list<const char *> names)
{
    // The captions hold accents, so they are read as UTF-8; they must match the tab captions
    // letter for letter.
    QStringList l;
    for (const char *n : names)
        l << QString::fromUtf8(n);
    return l;
}
} // namespace

// Values are matched to the members of TTiersKind by position. One added or left out in the middle
// shifts those after it, and neighbours of the same type would still compile.
const QList<TTiersKind> &TiersKinds()
{
    // clang-format off
    static const QList<TTiersKind> kinds = {
        // class, kind, FRCLT, filter, duplicate scope, caption, hidden,
        // packaging, tariff 105, DC depots, accounting, balance, view-only, credit, balance edit, packaging,
        // 701, category, groups, unit price
        {"TClientsF", 0, 1, "FRCLT IN (0,1)", "FRCLT IN (0,1)", "Clients ...", L({"Prix d'achat"}),
         true, true, true, false, 1, 116, 102, 106, 118, true, false, true, false},
        {"TFournisseursF", 1, -1, "FRCLT IN (-1,0)", "FRCLT IN (-1,0)", "Fournisseurs ...",
         L({"Informations personnelles", "Tarification tiers", "Options de vente", "DC", "ePiece", "Credits"}),
         true, false, false, true, 2, 117, 0, -113, 119, true, true, false, false},
        {"TUnitsF", 2, 2, "FRCLT=2", "FRCLT=2", "Unités ...",
         L({"Informations personnelles", "Options de vente", "DC", "ePiece", "Comptabilité", "Tarification tiers",
            "Prix d'achat", "Compensation"}),
         true, false, false, false, 0, 0, 0, 0, 120, false, false, false, true},
        {"TStructuresF", 4, 8, "FRCLT=8", "FRCLT=8", "Structures ...",
         L({"Informations personnelles", "Options de vente", "DC", "ePiece", "Comptabilité", "Tarification tiers",
            "Prix d'achat", "Compensation", "Emballages"}),
         false, false, false, false, 0, 0, 0, 0, 0, false, false, false, false},
        {"TProspectsF", 5, 5, "FRCLT=5", "FRCLT IN (0, 1, 5)", "Prospects ...",
         L({"Informations personnelles", "Prix d'achat", "Comptabilité", "Emballages"}),
         false, false, false, false, 0, 0, 0, 0, 0, false, false, false, false},
        {"TMotherHouseF", 6, 101, "FRCLT=101", "FRCLT=101", "Maisons mères ...",
         L({"Prix d'achat", "Compensation", "Groupes"}),
         true, true, true, false, 1, 116, 102, 106, 118, false, false, false, false},
        {"TDouanes", 7, 12, "FRCLT=12", "FRCLT=12", "Douanes",
         L({"Informations personnelles", "Tarification tiers", "Options de vente", "DC", "ePiece", "Credits",
            "Chargement", "Compensation", "Prix d'achat", "Emballages"}),
         false, false, false, true, 2, 117, 0, -113, 0, false, true, false, false},
    };
    // clang-format on
    return kinds;
}

const TTiersKind &TiersKindOf(int Kind)
{
    // Searched by value, not by index: there is no kind 3, so kind 4 stands at index 3.
    for (const TTiersKind &k : TiersKinds())
        if (k.Kind == Kind)
            return k;
    // An unknown number gets the customers' row; TiersKindOf(3), for example, returns kind 0.
    return TiersKinds().front();
}
