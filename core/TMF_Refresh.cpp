/*
 * Runs two tables of rules against the window of the current tab. A Step wraps the tab's sheet and
 * the dataset access and offers small actions that do nothing when their window, dataset or method
 * is absent, which keeps the rules short. RunRules goes through a table from top to bottom and
 * runs each rule whose classes match, not just the first. RefreshWindowData performs the lookup
 * refresh before its own rules, so windows re-read their records with the lookups already renewed.
 * Both entry points stop while DataSetsOpen is false.
 */
#include "core/TMF.h"

#include "core/Application.h"
#include "core/DataSetAccess.h"
#include "core/Globals.h"
#include "core/NavigatorBar.h"
#include "core/ServiceRegistry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

#include <functional>
#include <vector>

// What the tab manager re-reads when a window is opened or becomes active, by the class
// of the window (a class matches its variants too). Shared datasets are the data
// module's (owner nullptr); "form" steps name the window's own datasets and methods.
// The form methods are services "<Class>.<Method>" that the window's subsystem
// registers (ServiceRegistry); a window that registers none is simply not asked.

namespace
{

// Passed by const reference to the rules and built anew for each run. Sheet, window and dataset
// access may each be null; form() gives null for a missing sheet, so the actions test the window
// through it.
class Step
{
public:
    Step(TqoTabsheet *sheet, DataSetAccess *ds) : m_sheet(sheet), m_ds(ds) {}

    QWidget *form() const { return m_sheet ? m_sheet->Fenetre.data() : nullptr; }

    bool is(const char *cls) const
    {
        if (!m_sheet)
            return false;
        const QString c = QString::fromLatin1(cls);
        // The declared families of the sheet's class name are asked first, which works even
        // without a window. Only then is the window's C++ inheritance tried.
        if (ServiceRegistry::IsOfClass(m_sheet->Classe, c))
            return true;
        return form() && form()->inherits(cls);
    }

    // RefreshDataSet of a shared dataset.
    void dm(const char *path) const
    {
        // RefreshDataSet raises for an unknown path, so existence is tested first. A single name
        // is looked up in the data module, while a dotted one such as "DataG.DELEGUES" starts at
        // another long-lived object.
        if (m_ds && m_ds->Exists(nullptr, QString::fromLatin1(path)))
            m_ds->RefreshDataSet(nullptr, QString::fromLatin1(path));
    }
    void dm(std::initializer_list<const char *> paths) const
    {
        // Refreshed in the order written. Missing names are skipped, but an exception from one
        // refresh leaves the loop and the remaining names are not reached.
        for (const char *p : paths)
            dm(p);
    }
    // RefreshDataSet of one of the form's datasets.
    void own(const char *path) const
    {
        // The same name can exist on both sides: "Produits" through dm() is the shared dataset,
        // "Data.Produits" through own() belongs to the window.
        if (m_ds && form() && m_ds->Exists(form(), QString::fromLatin1(path)))
            m_ds->RefreshDataSet(form(), QString::fromLatin1(path));
    }
    void ownIgnoringErrors(const char *path) const
    {
        // For a dataset whose failed refresh must not stop the steps after it. No message is
        // shown.
        try {
            own(path);
        } catch (...) {
        }
    }
    // A plain refresh of one of the form's open datasets.
    void reread(const char *path) const
    {
        // Unlike own(), this goes through Refresh, which cancels pending updates of a client
        // dataset and leaves a closed one closed.
        if (m_ds && form() && m_ds->Exists(form(), QString::fromLatin1(path)))
            m_ds->Refresh(form(), QString::fromLatin1(path));
    }
    // A method of the window.
    QVariant call(const char *method, const QVariantList &args = {}) const
    {
        QVariant r;
        // Needs no dataset access. The result stays a null QVariant when the window offers no such
        // method.
        if (m_sheet && form())
            ServiceRegistry::CallFormMethod(form(), m_sheet->Classe, QString::fromLatin1(method), args, &r);
        return r;
    }
    DataSetAccess *ds() const { return m_ds; }
    TqoTabsheet *sheet() const { return m_sheet; }

    DataSetAccess::State state(const char *path) const
    {
        // A missing window or dataset reads as inactive, so rules can test one value instead of
        // three conditions.
        if (!m_ds || !form() || !m_ds->Exists(form(), QString::fromLatin1(path)))
            return DataSetAccess::stInactive;
        return m_ds->StateOf(form(), QString::fromLatin1(path));
    }

    // Re-reads the record the window shows: keeps its key in the form's property
    // `remember`, posts a pending edit, re-reads the dataset and finds the record again.
    // A pending edit whose save is refused stays as it was: the refusal is shown and the
    // dataset is not re-read, so that the operator's typing is not thrown away.
    void keepCurrent(const char *path, const char *keyField, const char *remember) const
    {
        const QString p = QString::fromLatin1(path);
        if (!m_ds || !form() || !m_ds->Exists(form(), p))
            return;
        const DataSetAccess::State st = m_ds->StateOf(form(), p);
        // A record being inserted has no stored row to return to, and a closed dataset has no
        // current record; both are left alone.
        if (st == DataSetAccess::stInsert || st == DataSetAccess::stInactive)
            return;
        // Read before the refresh, which may move the dataset to another record. For a product
        // with CODE 42 being edited, 42 goes into TheProduct, the edit is posted, the data is
        // re-read and the record with CODE 42 is looked up.
        const QVariant key = m_ds->FieldValue(form(), p, QString::fromLatin1(keyField));
        form()->setProperty(remember, key);
        if (st == DataSetAccess::stEdit) {
            try {
                m_ds->Post(form(), p);
            } catch (...) {
                // Must be called inside the catch block, where the current exception is still
                // available.
                Application::HandleCurrentException();
                return;
            }
        }
        m_ds->Refresh(form(), p);
        m_ds->Locate(form(), p, QStringLiteral("CODE"), key);
    }

private:
    TqoTabsheet *m_sheet;
    DataSetAccess *m_ds;
};

using Rule = std::function<void(const Step &)>;
// One row of a table: the rule applies when the window matches at least one of the classes. The
// names are string literals, so the bare pointers stay valid.
struct ClassRule {
    std::vector<const char *> classes;
    Rule rule;
};

// RefreshLookupData, in this order.
const std::vector<ClassRule> &LookupRules()
{
    // Built at the first call and shared afterwards. The rules capture nothing and receive their
    // window through the Step, so one table serves all windows. A class may appear in more than
    // one row, and the rows add up.
    static const std::vector<ClassRule> rules = {
        {{"TRC"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "Structures"});
         }},
        {{"TDelCom"}, [](const Step &s) { s.dm("Regions"); }},
        {{"TRFF"},
         [](const Step &s) {
             s.dm({"TX", "FX", "Produits"});
             s.call("PrepareData");
         }},
        {{"TBE"},
         [](const Step &s) {
             s.dm({"TX", "FX", "FC", "Produits", "DataG.DELEGUES", "MP", "Couleurs", "Taille"});
             s.own("Data.Produits");
             s.dm({"Charges", "ChargesBE"});
         }},
        {{"TBCFF"},
         [](const Step &s) {
             s.dm({"TX", "FM", "Produits", "Familles"});
             s.own("Data.Produits");
             s.dm("Couleurs");
         }},
        {{"TRFF", "TMissions"},
         [](const Step &s) {
             s.dm({"TX", "FX", "Produits"});
         }},
        {{"TRGF"},
         [](const Step &s) {
             s.dm({"TX", "FM", "Caisses", "CaissesBanques"});
         }},
        {{"TRFF", "TMissions"},
         [](const Step &s) {
             s.dm({"TX", "FX"});
         }},
        {{"TBCCF"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "PFX", "Lots", "MP"});
             // A failure of the window's own products is swallowed here so that the shared
             // datasets in the next line are still refreshed.
             s.ownIgnoringErrors("Data.Produits");
             s.dm({"TPrix", "Caisses", "CaissesBanques", "Couleurs", "Taille"});
         }},
        {{"TFF"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "PFX", "Lots"});
         }},
        {{"TVAC"}, [](const Step &s) { s.call("RefreshData"); }},
        {{"TRLF", "TAvoirsF", "TMissions", "TRGC"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "PFX", "Lots"});
         }},
        {{"TBED"},
         [](const Step &s) {
             s.dm({"Caisses", "CaissesBanques", "Charges", "ChargesBE", "CX", "TX", "FC"});
         }},
        {{"TDestinationsF"}, [](const Step &s) { s.dm("Structures"); }},
        {{"TUsersF"},
         [](const Step &s) {
             s.dm("PFX");
             s.own("FT");
             s.own("Regions");
             s.own("DECOUPAGE");
             s.dm({"Caisses", "Destinations", "MP", "DataG.DELEGUES"});
         }},
        {{"TDotation"},
         [](const Step &s) {
             s.dm("Produits");
             s.own("Data.Produits");
             s.dm("Depots");
         }},
        {{"TSaisiePrixF"}, [](const Step &s) { s.dm("TPrix"); }},
        {{"TPrintForm"},
         [](const Step &s) {
             s.dm({"TPrix", "Secteurs"});
         }},
        {{"TFDecoupage"}, [](const Step &s) { s.own("DELEGUES"); }},
        {{"TFabF"},
         [](const Step &s) {
             // Close and SetTableName raise when the dataset is missing, hence the test around the
             // whole block.
             if (s.ds() && s.form() && s.ds()->Exists(s.form(), QStringLiteral("Data.Formules"))) {
                 // Closed before the table name changes; own() below then refreshes it under the
                 // new name.
                 s.ds()->Close(s.form(), QStringLiteral("Data.Formules"));
                 const QVariant nf = s.ds()->FieldValue(nullptr, QStringLiteral("Entreprise"),
                                                        QStringLiteral("NULL_FORMULAS"));
                 // A NULL_FORMULAS of 1 selects FORMULAS. Zero selects FORMULES, and so does a
                 // null or unavailable value, because toInt() turns it into 0.
                 s.ds()->SetTableName(s.form(), QStringLiteral("Data.Formules"),
                                      nf.toInt() != 0 ? QStringLiteral("FORMULAS")
                                                      : QStringLiteral("FORMULES"));
             }
             s.own("Data.Formules");
             s.own("Data.Produits");
             s.dm("DataG.DELEGUES");
         }},
        {{"TBonDeSortie"},
         [](const Step &s) {
             s.dm({"Structures", "Depots", "Destination", "Destinations"});
             s.own("Data.Produits");
         }},
        {{"TFReintegration"},
         [](const Step &s) {
             s.dm({"Structures", "Depots"});
             s.own("Data.Produits");
         }},
        {{"TBED"},
         [](const Step &s) {
             s.call("rxFourChange");
             const QString p = QStringLiteral("Data.BED");
             if (!s.ds() || !s.form() || !s.ds()->Exists(s.form(), p))
                 return;
             const auto st = s.ds()->StateOf(s.form(), p);
             // A record being typed is not re-read, as that would disturb the entry. IsEmpty also
             // answers true for a closed dataset, so the lines below can count on a current
             // record.
             if (st == DataSetAccess::stEdit || st == DataSetAccess::stInsert || s.ds()->IsEmpty(s.form(), p))
                 return;
             // Kept so that Locate can return to the same record if the re-read moves away from
             // it.
             const QVariant code = s.ds()->FieldValue(s.form(), p, QStringLiteral("CODE"));
             s.ds()->RefreshRecord(s.form(), p);
             s.ds()->Locate(s.form(), p, QStringLiteral("CODE"), code);
         }},
        {{"TFactureAchatF"},
         [](const Step &s) {
             s.dm({"MP", "Couleurs", "Taille", "Produits", "DataG.DELEGUES", "TX", "FX"});
             s.own("Data.Produits");
         }},
        {{"TBEI"}, [](const Step &s) { s.call("RefreshData"); }},
        {{"TMissions"},
         [](const Step &s) {
             s.dm({"Chauffeurs", "PT", "TC", "Itineraires", "Flotte"});
             // The two change handlers are called only while the missions dataset is open; the
             // shared lists above are refreshed in either case.
             if (s.state("Data.Missions") != DataSetAccess::stInactive) {
                 s.call("eClientChange");
                 s.call("eFournisseurChange");
             }
         }},
        {{"TBLF"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "PFX", "Lots", "Delegates", "TPrix", "Marques"});
             s.own("Data.Produits");
             s.dm({"Caisses", "CaissesBanques", "MP", "Couleurs", "Taille", "DI"});
         }},
        {{"TFF"},
         [](const Step &s) {
             s.dm("Marques");
             s.own("Data.Produits");
             s.dm({"Couleurs", "Taille", "TPrix", "Caisses", "CaissesBanques", "DataG.DELEGUES", "MP"});
         }},
        {{"TFDevis"},
         [](const Step &s) {
             s.dm({"Produits", "TX", "PX", "PFX", "TPrix", "MP", "Couleurs", "Taille"});
             // The window's own PX, refreshed after the shared PX of the list above.
             s.own("Data.PX");
         }},
        {{"TTiersF"},
         [](const Step &s) {
             s.dm({"TPrix", "Emballages"});
             s.own("Data.FT");
             s.own("Data.Decoupage");
             s.own("Data.Regions");
             s.dm({"FJ", "Delegates", "Secteurs"});
         }},
        {{"TProductsF"},
         [](const Step &s) {
             s.own("Data.Cuisine");
             s.own("Data.Familles");
             s.call("CreateNatures");
             s.dm({"Couleurs", "Taille", "Produits", "Emballages", "Depots", "Marques", "FM", "TIC",
                   "Depots"});
         }},
        {{"TBEmballageF"},
         [](const Step &s) {
             s.dm({"Emballages", "Depots"});
             s.own("Data.Tiers");
             s.dm("TX");
         }},
        {{"TTransfertEmballage"},
         [](const Step &s) {
             s.dm({"Emballages", "Depots"});
         }},
        {{"TChargesF"}, [](const Step &s) { s.dm("TIC"); }},
        {{"TPV_F"}, [](const Step &s) { s.dm("TCasse"); }},
        {{"TRGC", "TTiersF"},
         [](const Step &s) {
             s.dm({"Caisses", "CaissesBanques"});
         }},
        {{"TFoundsTransferAll"},
         [](const Step &s) {
             s.dm({"Caisses", "CaissesBanques"});
         }},
        {{"TMoneyLent"},
         [](const Step &s) {
             s.dm({"Caisses", "CaissesBanques", "TX", "ATX"});
         }},
        {{"TFExpense"},
         [](const Step &s) {
             s.dm({"Destination", "Destinations", "Caisses", "CaissesBanques", "TX", "Charges", "ATX"});
         }},
        {{"TMoneyLent"},
         [](const Step &s) {
             s.dm({"Caisses", "CaissesBanques", "TX"});
         }},
        {{"TFoundsTransferAll"},
         [](const Step &s) {
             s.dm({"CaissesBanques", "Caisses"});
         }},
        {{"TClientsF"},
         [](const Step &s) {
             s.dm("Groupes");
             // SetIndexName raises for a missing dataset, while dm() skips it silently, so the
             // test has to be repeated here.
             if (s.ds() && s.ds()->Exists(nullptr, QStringLiteral("Groupes")))
                 s.ds()->SetIndexName(nullptr, QStringLiteral("Groupes"), QStringLiteral("RSOUNOM"));
         }},
        {{"TCRF"},
         [](const Step &s) {
             s.own("Data.Produits");
             s.dm({"Units", "Couleurs", "Taille", "Produits"});
         }},
        {{"TTiersF", "TBonDeCessionF"},
         [](const Step &s) {
             s.dm({"Couleurs", "Taille", "Produits"});
         }},
        {{"TBonDeCessionF"},
         [](const Step &s) {
             s.dm("Units");
             s.own("Data.Produits");
         }},
    };
    return rules;
}

// RefreshWindowData, after the lookups.
const std::vector<ClassRule> &WindowRules()
{
    static const std::vector<ClassRule> rules = {
        {{"TPrintForm"}, [](const Step &s) { s.call("RefreshData"); }},
        {{"TDelCom"},
         [](const Step &s) {
             s.dm("Regions");
             auto *pages =
                 s.form() ? s.form()->findChild<QTabWidget *>(QStringLiteral("DetailsDelegue")) : nullptr;
             // Stays empty when the window has no such tab widget or no page is shown, and then
             // none of the branches below runs.
             const QString shown =
                 pages && pages->currentWidget() ? pages->currentWidget()->objectName() : QString();
             // Only the dataset behind the visible page is re-read, so the other pages cost
             // nothing until a refresh finds them in front.
             if (shown == QLatin1String("StockDelegue"))
                 s.reread("Dotations.Dotations");
             else if (shown == QLatin1String("tbChargement"))
                 s.reread("Data.ChargementMin");
             else if (shown == QLatin1String("TEmballages"))
                 s.reread("Emballage.EmbTiers");
         }},
        {{"TRGC", "TRGF"}, [](const Step &s) { s.own("RG"); }},
        {{"TTiersF"}, [](const Step &s) { s.call("RefreshData"); }},
        {{"TBLF"},
         [](const Step &s) {
             if (auto *pages =
                     s.form() ? s.form()->findChild<QTabWidget *>(QStringLiteral("Pages")) : nullptr) {
                 // Leaves the page TBMvt for the first page before the customer handler is called;
                 // another page stays in front.
                 if (pages->currentWidget() && pages->currentWidget()->objectName() == QLatin1String("TBMvt"))
                     pages->setCurrentIndex(0);
             }
             s.call("ChangeCustomer");
         }},
        {{"TBE"}, [](const Step &s) { s.call("TiersCodeChange"); }},
        {{"TFactureAchatF"}, [](const Step &s) { s.call("TiersCodeChange"); }},
        {{"TSaisiePrixF"},
         [](const Step &s) {
             QVariant produit;
             if (s.ds() && s.form() && s.ds()->Exists(s.form(), QStringLiteral("Prix")))
                 produit = s.ds()->FieldValue(s.form(), QStringLiteral("Prix"), QStringLiteral("PRODUIT"));
             // The method gets the window first and the product second. Without a Prix dataset or
             // a current value the QVariant is null, and MAJ receives 0.
             s.call("MAJ", {produit.toInt()});
         }},
        {{"TFEtiquettes"}, [](const Step &s) { s.call("MAJ"); }},
        {{"TFComptes"},
         [](const Step &s) {
             // A refresh would disturb an account being inserted, so that state is left out. A
             // missing dataset reads as inactive and is then skipped by own().
             if (s.state("Comptes") != DataSetAccess::stInsert)
                 s.own("Comptes");
         }},
        {{"TProductsF"},
         [](const Step &s) {
             s.own("Data.Cuisine");
             s.own("Data.PCX");
             // Comes before the price and stock methods so that they run with the product's record
             // found again. They are called even when the record was left alone because it is
             // being inserted or its save was refused.
             s.keepCurrent("Data.Produits", "CODE", "TheProduct");
             s.call("RefreshPrices");
             s.call("RefreshStock");
             s.call("CreateNatures");
         }},
        {{"TPartnersF"},
         [](const Step &s) {
             s.dm("Regions");
             // TheTiers receives the key before the re-read, as with TheProduct above.
             s.keepCurrent("Data.Tiers", "CODE", "TheTiers");
         }},
        {{"TTiersF"}, [](const Step &s) { s.keepCurrent("Data.Tiers", "CODE", "TheTiers"); }},
        {{"TCaissesF"}, [](const Step &s) { s.keepCurrent("Caisses", "CODE", "TheCaisse"); }},
    };
    return rules;
}

// A window of class TFF matches two lookup rows: CX, TX, Produits, PFX and Lots are refreshed
// first, then Marques, the window's products and the rest. A class with no row gets nothing.
// Exceptions are not caught here, so one that escapes a rule ends the run.
void RunRules(const std::vector<ClassRule> &rules, const Step &step)
{
    for (const ClassRule &r : rules) {
        bool match = false;
        // The matches are folded into one flag, so a window that fits several classes of a row
        // still runs its rule once.
        for (const char *c : r.classes)
            match = match || step.is(c);
        if (match)
            r.rule(step);
    }
}
} // namespace

void TMF::RefreshLookupData()
{
    // Waiting events are handled before the flag is tested, because one of their handlers may
    // change it.
    QCoreApplication::processEvents();
    if (!DataSetsOpen)
        return;
    // A named local, so the guard lasts until the method returns or an exception leaves it.
    WindowDisabled disabled(this);
    DataSetAccess *ds = DataSets();
    if (ds && ds->Exists(nullptr, QStringLiteral("MP")))
        ds->RefreshDataSet(nullptr, QStringLiteral("MP"));
    InfoPanel->clear();
    // Done ahead of the rules, so that they work on the window's datasets after the reconnection.
    if (ds && CurrentSheet && CurrentSheet->Fenetre)
        ds->ReconnectDataSets(CurrentSheet->Fenetre);
    // Runs even when the sheet or the access is null: the steps check for themselves. Without
    // dataset access, methods of the window are still called.
    RunRules(LookupRules(), Step(CurrentSheet, ds));
}

void TMF::RefreshWindowData()
{
    QCoreApplication::processEvents();
    if (!DataSetsOpen)
        return;
    // Handles events and holds a guard of its own, which has ended before the one below begins.
    RefreshLookupData();
    WindowDisabled disabled(this);
    DataSetAccess *ds = DataSets();
    if (ds && ds->Exists(nullptr, QStringLiteral("MP")))
        ds->RefreshDataSet(nullptr, QStringLiteral("MP"));
    // The Step is built here, after the lookups, and so takes the sheet that is current at this
    // moment.
    RunRules(WindowRules(), Step(CurrentSheet, ds));
}
