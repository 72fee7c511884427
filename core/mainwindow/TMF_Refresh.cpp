#include "core/mainwindow/TMF.h"

#include "core/mainwindow/Application.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Guard.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/Resolver.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/WindowInput.h"
#include "core/contracts/BusinessForm.h"
#include "core/contracts/FormRegistry.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <vector>

// What the tab manager re-reads when a window is opened or becomes active, by the class
// of the window (a class matches its variants too). Shared datasets are the data
// module's, by name; "form" steps reach the window through its interface IBusinessForm
// (its datasets by role, its methods). A window that does not offer them is not asked.

namespace
{

// A shared list is read again when its table changed since it was read, here or on another
// workstation: the table's row count and a digest of its record versions (each record carries
// the number of the transaction that wrote it) are asked of the database, for all the small
// tables of one opening in one statement. A list over a view, or over a table too long to
// count at every opening, is read every time.
class TableStamps
{
public:
    // True when D holds its table as it stands: read since, with nothing of its own pending.
    static bool Unchanged(TDataSet *D)
    {
        if (D->State() != dsBrowse || !D->Filter().isEmpty())
            return false;
        if (auto *c = qobject_cast<TClientDataSet *>(D); c && c->ChangeCount() > 0)
            return false;
        const QString table = tableOf(D);
        const auto read = readAt().constFind(D);
        if (table.isEmpty() || read == readAt().constEnd() || !read->first)
            return false;
        const QString now = stampOf(table);
        return !now.isEmpty() && now == read->second;
    }
    // After D was read: what its table stood at.
    static void Read(TDataSet *D)
    {
        const QString table = tableOf(D);
        const QString stamp = table.isEmpty() ? QString() : stampOf(table);
        if (stamp.isEmpty())
            readAt().remove(D);
        else
            readAt().insert(D, {QPointer<TDataSet>(D), stamp});
    }
    // A new opening asks the database again.
    static void Forget() { passStamps().clear(); }

private:
    enum Kind { Unknown, Small, Always };
    static constexpr int SmallRows = 2000;

    static QHash<TDataSet *, QPair<QPointer<TDataSet>, QString>> &readAt()
    {
        static QHash<TDataSet *, QPair<QPointer<TDataSet>, QString>> h;
        return h;
    }
    static QHash<QString, Kind> &kinds()
    {
        static QHash<QString, Kind> h;
        return h;
    }
    static QHash<QString, QString> &passStamps()
    {
        static QHash<QString, QString> h;
        return h;
    }

    static QString tableOf(TDataSet *D)
    {
        QString sql;
        if (auto *simple = qobject_cast<TSimpleDataSet *>(D))
            sql = simple->CommandText();
        else if (auto *qo = qobject_cast<TqoDataSet *>(D))
            sql = qo->QueryText();
        static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
        const QString table = Resolver::firstTableOfSelect(sql).toUpper();
        return plain.match(table).hasMatch() ? table : QString();
    }

    static QString stampSql(const QString &table)
    {
        return QStringLiteral("(SELECT COUNT(*) || ':' || COALESCE(MAX(RDB$RECORD_VERSION), 0) || ':' || "
                              "COALESCE(SUM(RDB$RECORD_VERSION), 0) FROM %1)")
            .arg(table);
    }

    // The stamps of Tables, in one statement; empty when the database could not tell. The
    // statement of the small tables known, asked at every opening, costs more to prepare than
    // to run: it is kept prepared (each run sees what is committed when it runs).
    static QStringList ask(const QStringList &tables, bool keep = false)
    {
        QStringList parts;
        for (const QString &t : tables)
            parts << stampSql(t);
        const QString sql = QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(parts.join(u','));
        QStringList stamps;
        if (keep) {
            QSqlError error;
            const bool read = CommittedReads::Select(
                TDM::SQLConName, sql, {}, int(tables.size()),
                [&stamps](const QVector<QVariant> &Row) {
                    for (const QVariant &v : Row)
                        stamps << v.toString();
                    return false;
                },
                &error);
            // A server that stopped answering is said as such, not taken for a stamp unread.
            if (!read &&
                IsServerLossText(EngineTextInFrench(error.databaseText() + u' ' + error.driverText())))
                RaiseSqlError(error);
            return read && stamps.size() == tables.size() ? stamps : QStringList();
        }
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.setForwardOnly(true);
        if (!Statements::Exec(q, sql) || !q.next())
            return {};
        for (int i = 0; i < tables.size(); ++i)
            stamps << q.value(i).toString();
        return stamps;
    }

    // A table seen for the first time: a plain table of few rows is stamped from now on.
    static Kind kindOf(const QString &table)
    {
        Kind &k = kinds()[table];
        if (k != Unknown)
            return k;
        k = Always;
        const QVariant plain = SelectValue(
            TDM::SQLConName,
            QStringLiteral(
                "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? AND RDB$VIEW_BLR IS NULL"),
            {table});
        if (plain.toInt() != 1)
            return k;
        // Counted no further than the limit: a long table is not read to learn that it is long.
        const QVariant few = SelectValue(
            TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM %2)")
                                 .arg(SmallRows + 1)
                                 .arg(table));
        if (few.toInt() > SmallRows)
            return k;
        const QStringList stamp = ask({table});
        if (stamp.size() == 1 && stamp.first().section(u':', 0, 0).toInt() <= SmallRows) {
            k = Small;
            passStamps().insert(table, stamp.first());
        }
        return k;
    }

    static QString stampOf(const QString &table)
    {
        if (const auto it = passStamps().constFind(table); it != passStamps().constEnd())
            return *it;
        if (kindOf(table) != Small)
            return QString();
        if (const auto it = passStamps().constFind(table); it != passStamps().constEnd())
            return *it;
        // Every small table known, at once: the lists of this opening ask no more.
        QStringList small;
        for (auto it = kinds().cbegin(); it != kinds().cend(); ++it)
            if (it.value() == Small && !passStamps().contains(it.key()))
                small << it.key();
        const QStringList stamps = ask(small, true);
        for (int i = 0; i < stamps.size(); ++i)
            passStamps().insert(small.at(i), stamps.at(i));
        return passStamps().value(table);
    }
};

// Reads a shared list unless this pass read it already or its table stands as it was read.
void ReadShared(DataSetAccess *ds, TDataSet *d)
{
    if (!RefreshReadOnce::First(ds, d))
        return;
    try {
        if (TableStamps::Unchanged(d))
            return;
    } catch (const EDatabaseError &e) {
        // The stamp could not be taken: the list is read as it always was. A server that no
        // longer answers is said as such, once, and not asked again for the list.
        if (IsServerLossText(e.Message) || IsServerLossText(EngineTextInFrench(e.Message)))
            throw;
    } catch (...) {
    }
    ds->RefreshDataSet(d);
    try {
        TableStamps::Read(d);
    } catch (...) {
    }
}

class Step
{
public:
    Step(TqoTabsheet *sheet, DataSetAccess *ds) : m_sheet(sheet), m_ds(ds) {}

    QWidget *form() const { return m_sheet ? m_sheet->Fenetre.data() : nullptr; }
    IBusinessForm *window() const { return BusinessFormOf(form()); }

    bool is(const char *cls) const
    {
        return m_sheet && FormRegistry::instance().formIsOfClass(m_sheet->Classe, form(), cls);
    }

    // RefreshDataSet of a shared dataset.
    void dm(const char *name) const
    {
        TDataSet *d = shared(name);
        if (!d)
            return;
        // A list on a page the window has not built yet is read when the page is.
        if (IBusinessForm *w = window(); w && !w->ShowsSharedList(QString::fromLatin1(name)))
            return;
        ReadShared(m_ds, d);
    }
    void dm(std::initializer_list<const char *> names) const
    {
        for (const char *n : names)
            dm(n);
    }
    TDataSet *shared(const char *name) const
    {
        return m_ds ? m_ds->Shared(QString::fromLatin1(name)) : nullptr;
    }
    // One of the window's datasets.
    TDataSet *own(WindowData role) const
    {
        IBusinessForm *w = window();
        return m_ds && w ? w->WindowDataSet(role) : nullptr;
    }
    // RefreshDataSet of one of the window's datasets.
    void refreshOwn(WindowData role) const
    {
        if (TDataSet *d = own(role); d && RefreshReadOnce::FirstOfWindow(m_ds, d))
            m_ds->RefreshDataSet(d);
    }
    void refreshOwnIgnoringErrors(WindowData role) const
    {
        try {
            refreshOwn(role);
        } catch (...) {
        }
    }
    // A plain refresh of one of the window's open datasets.
    void reread(WindowData role) const
    {
        if (TDataSet *d = own(role))
            m_ds->Refresh(d);
    }
    // A method of the window.
    template <class F> void call(F f) const
    {
        if (IBusinessForm *w = window())
            f(*w);
    }
    DataSetAccess *ds() const { return m_ds; }

    DataSetAccess::State state(WindowData role) const
    {
        TDataSet *d = own(role);
        return d ? m_ds->StateOf(d) : DataSetAccess::stInactive;
    }

    // Re-reads the record the window shows: hands its key to the window (RememberCurrent),
    // posts a pending edit, re-reads the dataset and finds the record again. A pending edit
    // whose save is refused stays as it was: the refusal is shown and the dataset is not
    // re-read, so that the operator's typing is not thrown away.
    void keepCurrent(WindowData role, const char *keyField) const
    {
        TDataSet *d = own(role);
        if (!d)
            return;
        const DataSetAccess::State st = m_ds->StateOf(d);
        if (st == DataSetAccess::stInsert || st == DataSetAccess::stInactive)
            return;
        const QVariant key = m_ds->FieldValue(d, QString::fromLatin1(keyField));
        window()->RememberCurrent(role, key);
        if (st == DataSetAccess::stEdit) {
            try {
                m_ds->Post(d);
            } catch (...) {
                Application::HandleCurrentException();
                return;
            }
        }
        m_ds->Refresh(d);
        m_ds->Locate(d, QStringLiteral("CODE"), key);
    }

private:
    TqoTabsheet *m_sheet;
    DataSetAccess *m_ds;
};

using Rule = std::function<void(const Step &)>;
struct ClassRule {
    std::vector<const char *> classes;
    Rule rule;
};

// RefreshLookupData, in this order.
const std::vector<ClassRule> &LookupRules()
{
    static const std::vector<ClassRule> rules = {
        {{"TRC"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "Structures"});
         }},
        {{"TDelCom"}, [](const Step &s) { s.dm("Regions"); }},
        {{"TRFF"},
         [](const Step &s) {
             s.dm({"TX", "FX", "Produits"});
             // a window just made has just read its list
             if (!RefreshReadOnce::MadeNow())
                 s.call([](IBusinessForm &w) { w.PrepareData(); });
         }},
        {{"TBE"},
         [](const Step &s) {
             s.dm({"TX", "FX", "FC", "Produits", "DataG.DELEGUES", "MP", "Couleurs", "Taille"});
             s.refreshOwn(WindowData::Produits);
             s.dm({"Charges", "ChargesBE"});
         }},
        {{"TBCFF"},
         [](const Step &s) {
             s.dm({"TX", "FM", "Produits", "Familles"});
             s.refreshOwn(WindowData::Produits);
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
             s.refreshOwnIgnoringErrors(WindowData::Produits);
             s.dm({"TPrix", "Caisses", "CaissesBanques", "Couleurs", "Taille"});
         }},
        {{"TFF"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "PFX", "Lots"});
         }},
        {{"TVAC"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.RefreshData(); }); }},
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
             s.refreshOwn(WindowData::FT);
             s.refreshOwn(WindowData::Regions);
             s.refreshOwn(WindowData::Decoupage);
             s.dm({"Caisses", "Destinations", "MP", "DataG.DELEGUES"});
         }},
        {{"TDotation"},
         [](const Step &s) {
             s.dm("Produits");
             s.refreshOwn(WindowData::Produits);
             s.dm("Depots");
             s.call([](IBusinessForm &w) { w.RefreshData(); });
         }},
        {{"TSaisiePrixF"}, [](const Step &s) { s.dm("TPrix"); }},
        {{"TPrintForm"},
         [](const Step &s) {
             s.dm({"TPrix", "Secteurs"});
         }},
        {{"TFDecoupage"},
         [](const Step &s) {
             s.refreshOwn(WindowData::DELEGUES);
             s.call([](IBusinessForm &w) { w.RefreshData(); });
         }},
        {{"TFamillesProduitsF"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.RefreshData(); }); }},
        {{"TFabF"},
         [](const Step &s) {
             // A window just made has just read its recipes, from the table the option names.
             if (TDataSet *f = s.own(WindowData::Formules); f && !RefreshReadOnce::MadeNow()) {
                 s.ds()->Close(f);
                 const QVariant nf =
                     s.shared("Entreprise")
                         ? s.ds()->FieldValue(s.shared("Entreprise"), QStringLiteral("NULL_FORMULAS"))
                         : QVariant();
                 s.ds()->SetTableName(f, nf.toInt() != 0 ? QStringLiteral("FORMULAS")
                                                         : QStringLiteral("FORMULES"));
             }
             s.refreshOwn(WindowData::Formules);
             s.refreshOwn(WindowData::Produits);
             s.dm("DataG.DELEGUES");
         }},
        {{"TBonDeSortie"},
         [](const Step &s) {
             s.dm({"Structures", "Depots", "Destination", "Destinations"});
             s.refreshOwn(WindowData::Produits);
         }},
        {{"TFReintegration"},
         [](const Step &s) {
             s.dm({"Structures", "Depots"});
             s.refreshOwn(WindowData::Produits);
         }},
        {{"TBED"},
         [](const Step &s) {
             s.call([](IBusinessForm &w) { w.rxFourChange(); });
             TDataSet *bed = s.own(WindowData::BED);
             if (!bed)
                 return;
             const auto st = s.ds()->StateOf(bed);
             if (st == DataSetAccess::stEdit || st == DataSetAccess::stInsert || s.ds()->IsEmpty(bed))
                 return;
             const QVariant code = s.ds()->FieldValue(bed, QStringLiteral("CODE"));
             s.ds()->RefreshRecord(bed);
             s.ds()->Locate(bed, QStringLiteral("CODE"), code);
         }},
        {{"TFactureAchatF"},
         [](const Step &s) {
             s.dm({"MP", "Couleurs", "Taille", "Produits", "DataG.DELEGUES", "TX", "FX"});
             s.refreshOwn(WindowData::Produits);
         }},
        {{"TBEI"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.RefreshData(); }); }},
        {{"TMissions"},
         [](const Step &s) {
             s.dm({"Chauffeurs", "PT", "TC", "Itineraires", "Flotte"});
             if (s.state(WindowData::Missions) != DataSetAccess::stInactive) {
                 s.call([](IBusinessForm &w) { w.eClientChange(); });
                 s.call([](IBusinessForm &w) { w.eFournisseurChange(); });
             }
         }},
        {{"TBLF"},
         [](const Step &s) {
             s.dm({"CX", "TX", "Produits", "PFX", "Lots", "Delegates", "TPrix", "Marques"});
             s.refreshOwn(WindowData::Produits);
             s.dm({"Caisses", "CaissesBanques", "MP", "Couleurs", "Taille", "DI"});
         }},
        {{"TFF"},
         [](const Step &s) {
             s.dm("Marques");
             s.refreshOwn(WindowData::Produits);
             s.dm({"Couleurs", "Taille", "TPrix", "Caisses", "CaissesBanques", "DataG.DELEGUES", "MP"});
         }},
        {{"TFDevis"},
         [](const Step &s) {
             s.dm({"Produits", "TX", "PX", "PFX", "TPrix", "MP", "Couleurs", "Taille"});
             s.refreshOwn(WindowData::PX);
         }},
        {{"TTiersF"},
         [](const Step &s) {
             s.dm({"TPrix", "Emballages"});
             s.refreshOwn(WindowData::FT);
             s.refreshOwn(WindowData::Decoupage);
             s.refreshOwn(WindowData::Regions);
             s.dm({"FJ", "Delegates", "Secteurs"});
         }},
        {{"TProductsF"},
         [](const Step &s) {
             s.refreshOwn(WindowData::Cuisine);
             s.refreshOwn(WindowData::Familles);
             s.call([](IBusinessForm &w) { w.CreateNatures(); });
             s.dm({"Couleurs", "Taille", "Produits", "Emballages", "Depots", "Marques", "FM", "TIC",
                   "Depots"});
         }},
        {{"TBEmballageF"},
         [](const Step &s) {
             s.dm({"Emballages", "Depots"});
             s.refreshOwn(WindowData::Tiers);
             s.dm("TX");
             s.call([](IBusinessForm &w) { w.RefreshData(); });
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
             if (TDataSet *g = s.shared("Groupes"))
                 s.ds()->SetIndexName(g, QStringLiteral("RSOUNOM"));
         }},
        {{"TCRF"},
         [](const Step &s) {
             s.refreshOwn(WindowData::Produits);
             s.dm({"Units", "Couleurs", "Taille", "Produits"});
         }},
        {{"TTiersF", "TBonDeCessionF"},
         [](const Step &s) {
             s.dm({"Couleurs", "Taille", "Produits"});
         }},
        {{"TBonDeCessionF"},
         [](const Step &s) {
             s.dm("Units");
             s.refreshOwn(WindowData::Produits);
         }},
    };
    return rules;
}

// RefreshWindowData, after the lookups.
const std::vector<ClassRule> &WindowRules()
{
    static const std::vector<ClassRule> rules = {
        {{"TPrintForm"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.RefreshData(); }); }},
        {{"TDelCom"},
         [](const Step &s) {
             s.dm("Regions");
             const QString shown = s.window() ? s.window()->ShownPage() : QString();
             if (shown == QLatin1String("StockDelegue"))
                 s.reread(WindowData::DelegueStock);
             else if (shown == QLatin1String("tbChargement"))
                 s.reread(WindowData::ChargementMin);
             else if (shown == QLatin1String("TEmballages"))
                 s.reread(WindowData::EmbTiers);
         }},
        {{"TRGC", "TRGF"}, [](const Step &s) { s.refreshOwn(WindowData::RG); }},
        {{"TTiersF"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.RefreshData(); }); }},
        {{"TBLF"},
         [](const Step &s) {
             if (s.window() && s.window()->ShownPage() == QLatin1String("TBMvt"))
                 s.window()->ShowFirstPage();
             s.call([](IBusinessForm &w) { w.ChangeCustomer(); });
         }},
        {{"TBE"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.TiersCodeChange(); }); }},
        {{"TFactureAchatF"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.TiersCodeChange(); }); }},
        {{"TSaisiePrixF"},
         [](const Step &s) {
             QVariant produit;
             if (TDataSet *prix = s.own(WindowData::Prix))
                 produit = s.ds()->FieldValue(prix, QStringLiteral("PRODUIT"));
             s.call([&produit](IBusinessForm &w) { w.MAJ(produit.toInt()); });
         }},
        {{"TFEtiquettes"}, [](const Step &s) { s.call([](IBusinessForm &w) { w.MAJ(0); }); }},
        {{"TFComptes"},
         [](const Step &s) {
             if (s.state(WindowData::Comptes) != DataSetAccess::stInsert)
                 s.refreshOwn(WindowData::Comptes);
         }},
        {{"TProductsF"},
         [](const Step &s) {
             s.refreshOwn(WindowData::Cuisine);
             s.refreshOwn(WindowData::PCX);
             s.keepCurrent(WindowData::Produits, "CODE");
             s.call([](IBusinessForm &w) { w.RefreshPrices(); });
             s.call([](IBusinessForm &w) { w.RefreshStock(); });
             s.call([](IBusinessForm &w) { w.CreateNatures(); });
         }},
        {{"TPartnersF"},
         [](const Step &s) {
             s.dm("Regions");
             s.keepCurrent(WindowData::Tiers, "CODE");
         }},
        {{"TTiersF"}, [](const Step &s) { s.keepCurrent(WindowData::Tiers, "CODE"); }},
        {{"TCaissesF"}, [](const Step &s) { s.keepCurrent(WindowData::Caisses, "CODE"); }},
    };
    return rules;
}

void RunRules(const std::vector<ClassRule> &rules, const Step &step)
{
    for (const ClassRule &r : rules) {
        bool match = false;
        for (const char *c : r.classes)
            match = match || step.is(c);
        if (match)
            r.rule(step);
    }
}
} // namespace

RefreshReadOnce *RefreshReadOnce::s_current = nullptr;

RefreshReadOnce::RefreshReadOnce() : m_outer(s_current == nullptr)
{
    if (m_outer) {
        s_current = this;
        TableStamps::Forget();
    }
}

RefreshReadOnce::~RefreshReadOnce()
{
    if (m_outer)
        s_current = nullptr;
}

bool RefreshReadOnce::First(DataSetAccess *ds, TDataSet *D)
{
    if (!s_current)
        return true;
    if (s_current->m_read.contains(D) && ds->StateOf(D) != DataSetAccess::stInactive)
        return false;
    s_current->m_read.insert(D);
    return true;
}

void RefreshReadOnce::WindowMade()
{
    if (s_current)
        s_current->m_windowMade = true;
}

bool RefreshReadOnce::MadeNow()
{
    return s_current && s_current->m_windowMade;
}

bool RefreshReadOnce::FirstOfWindow(DataSetAccess *ds, TDataSet *D)
{
    const bool fresh = s_current && s_current->m_windowMade && !s_current->m_read.contains(D) &&
                       ds->StateOf(D) == DataSetAccess::stBrowse;
    return First(ds, D) && !fresh;
}

void ReadSharedLists(const QStringList &Names)
{
    DataSetAccess *ds = DataSets();
    if (!ds)
        return;
    RefreshReadOnce once;
    for (const QString &name : Names)
        if (TDataSet *d = ds->Shared(name))
            ReadShared(ds, d);
}

void TMF::RefreshLookupData()
{
    QCoreApplication::processEvents();
    if (!DataSetsOpen)
        return;
    WindowDisabled disabled(this);
    RefreshReadOnce once;
    DataSetAccess *ds = DataSets();
    Step step(CurrentSheet, ds);
    step.dm("MP");
    InfoPanel->clear();
    if (ds && CurrentSheet && CurrentSheet->Fenetre)
        ds->ReconnectDataSets(CurrentSheet->Fenetre);
    RunRules(LookupRules(), step);
}

void TMF::RefreshWindowData()
{
    QCoreApplication::processEvents();
    if (!DataSetsOpen)
        return;
    RefreshReadOnce once;
    RefreshLookupData();
    WindowDisabled disabled(this);
    Step step(CurrentSheet, DataSets());
    step.dm("MP");
    RunRules(WindowRules(), step);
}
