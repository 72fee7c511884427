/*
 * Feeds the report engine its data sources and manages the database views made for one run. TfrDM
 * holds the engine, the named queries and a few slots; Bind and Unbind change a slot, then
 * PublishDataSets renews the names the engine knows. For views, PrepareReportViews finds the names
 * marked with "?" in query lines, has each made through the Event callback and lists it in
 * ReportViewList. DropReportViews later adds the run's suffix to the listed names and drops them,
 * so the current record of DM->A must still be that run's.
 */
#include "core/reports/_reports.h"

#include "core/datamodule/TDM.h"
#include "components/qoDataSet.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSetSource.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include "platform/data/Statements.h"

QString ReportFolder;
// View names in capitals, without the run's suffix; null until PrepareReportViews first needs it.
std::unique_ptr<QStringList> ReportViewList;
TfrDM *frDM = nullptr;

// ---- Named queries ------------------------------------------------------------------------

TQueryItem::TQueryItem(TSQLComponent *owner) : m_owner(owner)
{
    DataSet = new TSQLQuery(owner);
    DataSet->setConnectionName(TDM::I3CName);
    // A report query is sent as written: its macros are already replaced.
    DataSet->setParamCheck(false);
    DataSet->setPacketRecords(-1);
    ReportsDS = new ReportDataSetSource(DataSet);
}

// The engine is made to forget the source before it is deleted, but only if the name still leads
// to this item's source: another item may have taken the name since. The source goes before the
// dataset it was built on.
TQueryItem::~TQueryItem()
{
    if (m_owner && m_owner->Engine && !m_dataSetName.isEmpty() &&
        m_owner->Engine->dataSource(m_dataSetName) == ReportsDS)
        m_owner->Engine->removeDataSource(m_dataSetName);
    delete ReportsDS;
    if (DataSet) {
        DataSet->Close();
        delete DataSet;
    }
}

void TQueryItem::setSQL(const QString &sql)
{
    if (sql != m_sql)
        m_sql = sql;
}

// Moves the registration along with the name: going from "A" to "B" removes "A" from the engine,
// unless another source holds it by now, then registers "B". An empty name leaves the item
// unregistered, and without an engine the name is merely remembered.
void TQueryItem::setDataSetName(const QString &name)
{
    if (name == m_dataSetName)
        return;
    Report *engine = m_owner ? m_owner->Engine : nullptr;
    if (engine && !m_dataSetName.isEmpty() && engine->dataSource(m_dataSetName) == ReportsDS)
        engine->removeDataSource(m_dataSetName);
    m_dataSetName = name;
    if (engine && !name.isEmpty())
        engine->setDataSource(name, ReportsDS);
}

TQueryItem *TQueryCollection::Add()
{
    // Each item is allocated on its own, so the pointer handed out stays valid when the vector
    // grows; it ends with Clear.
    m_items.push_back(std::make_unique<TQueryItem>(m_owner));
    return m_items.back().get();
}

TQueryItem *TQueryCollection::GetItem(int Index) const
{
    if (Index < 0 || Index >= int(m_items.size()))
        return nullptr;
    return m_items[size_t(Index)].get();
}

// The comparison minds case, and of several items with the same name the first added is returned.
TQueryItem *TQueryCollection::GetByName(const QString &Name) const
{
    for (const auto &item : m_items)
        if (item->Name() == Name)
            return item.get();
    return nullptr;
}

void TQueryCollection::Clear()
{
    m_items.clear();
}

TSQLComponent::TSQLComponent(QObject *owner) : QObject(owner) {}

TSQLComponent::~TSQLComponent()
{
    // Cleared while the component is still whole, because the items' destructors read its Engine.
    Query.Clear();
}

// ---- The report module --------------------------------------------------------------------

TfrDM::TfrDM(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("frDM"));
    // The first module made becomes the shared one; a later one leaves it in place.
    if (!frDM)
        frDM = this;
    Reports = new Report(this);
    Reports->setObjectName(QStringLiteral("Reports"));
    SQLReports = new TSQLComponent(this);
    SQLReports->setObjectName(QStringLiteral("SQLReports"));
    // Has to be set before a query is named: setDataSetName registers with the engine at that
    // moment and not afterwards.
    SQLReports->Engine = Reports;
    EntrepriseDS = new ReportDataSetSource(nullptr, ReportDataSetSource::CurrentRecord);
    Events = new ReportDataSetSource(nullptr, ReportDataSetSource::CurrentRecord);
    Documents = new ReportDataSetSource;
    eVides = new ReportDataSetSource;
    EP = new ReportDataSetSource;
    // Only Events starts enabled. The others stay unpublished until Bind enables them under the
    // name it is given, so the two sharing "_" do not clash.
    m_slots = {Slot{Events, QStringLiteral("Events"), true},
               Slot{Documents, QStringLiteral("Etiquettes"), false}, Slot{eVides, QStringLiteral("_"), false},
               Slot{EP, QStringLiteral("_"), false}};
}

TfrDM::~TfrDM()
{
    // The queries go first, while Reports still exists: it is a child that QObject deletes after
    // this body, and the items unregister from it. The alias sources likewise go before
    // EntrepriseDS, which they are built over.
    SQLReports->Query.Clear();
    m_entreprise.reset();
    m_xiEntreprise.reset();
    delete EntrepriseDS;
    delete Events;
    delete Documents;
    delete eVides;
    delete EP;
    if (frDM == this)
        frDM = nullptr;
}

// EntrepriseDS has no slot, so Bind and Unbind ignore it and the company row is published by
// PublishDataSets alone.
TfrDM::Slot *TfrDM::slotOf(const ReportDataSetSource *source)
{
    for (Slot &s : m_slots)
        if (s.source == source)
            return &s;
    return nullptr;
}

const TfrDM::Slot *TfrDM::slotOf(const ReportDataSetSource *source) const
{
    for (const Slot &s : m_slots)
        if (s.source == source)
            return &s;
    return nullptr;
}

// A slot bound again takes the new name, and the republishing removes the old one from the engine.
// Binding Events to null does not leave it empty: PublishDataSets then gives it DM->Events.
void TfrDM::Bind(ReportDataSetSource *Slot, TDataSet *DataSet, const QString &UserName)
{
    auto *s = slotOf(Slot);
    if (!s)
        return;
    Slot->setDataSet(DataSet);
    s->userName = UserName;
    s->enabled = true;
    PublishDataSets();
}

void TfrDM::Unbind(ReportDataSetSource *Slot, const QString &UserName)
{
    auto *s = slotOf(Slot);
    if (!s)
        return;
    Slot->setDataSet(nullptr);
    // The name survives the disabling, or is replaced by the one given, so UserName still answers
    // while the engine no longer knows the source.
    s->enabled = false;
    if (!UserName.isEmpty())
        s->userName = UserName;
    PublishDataSets();
}

bool TfrDM::IsEnabled(const ReportDataSetSource *Slot) const
{
    const auto *s = slotOf(Slot);
    return s && s->enabled;
}

QString TfrDM::UserName(const ReportDataSetSource *Slot) const
{
    const auto *s = slotOf(Slot);
    return s ? s->userName : QString();
}

const QStringList &TfrDM::XiEntrepriseAliases()
{
    static const QStringList list = [] {
        QStringList l = {QStringLiteral("RSENTREPRISE=Raison sociale formatée"),
                         QStringLiteral("Raison_sociale=Raison sociale"),
                         QStringLiteral("Abrv_Raison_sociale=Abrv Raison sociale"),
                         QStringLiteral("Adresse=Adresse"),
                         QStringLiteral("Tel=Tel"),
                         QStringLiteral("Fax=Fax"),
                         QStringLiteral("RC=RC"),
                         QStringLiteral("IA=IA"),
                         QStringLiteral("MF=MF"),
                         QStringLiteral("IF=IF"),
                         QStringLiteral("NIF=NIF"),
                         QStringLiteral("IFISC=IFISC"),
                         QStringLiteral("NIS=NIS"),
                         QStringLiteral("Dirigeant=Dirigeant"),
                         QStringLiteral("Logo=Logo"),
                         QStringLiteral("LieuFactLiv=Lieu de livraison et de facturation"),
                         QStringLiteral("Banque=Compte bancaire"),
                         QStringLiteral("Exercice=Exercice"),
                         QStringLiteral("Autorisation=Autorisation"),
                         QStringLiteral("Ref=Ref"),
                         QStringLiteral("WEB=Site web"),
                         QStringLiteral("EMAIL=e-mail"),
                         QStringLiteral("AUTRESINFOS=Autres informations"),
                         QStringLiteral("CAPITAL=CAPITAL "),
                         QStringLiteral("MPRIX=MPRIX"),
                         QStringLiteral("MQX=MQX"),
                         QStringLiteral("-Neg=Neg"),
                         QStringLiteral("-TYPEGEST=TYPEGEST"),
                         QStringLiteral("-ncLIENT=ncLIENT"),
                         QStringLiteral("-TAP=TAP"),
                         QStringLiteral("-Timbre=Timbre"),
                         QStringLiteral("-MaxTimbre=MaxTimbre"),
                         QStringLiteral("-MinTimbre=MinTimbre"),
                         QStringLiteral("-CTimbre=CTimbre"),
                         QStringLiteral("-NPV=NPV"),
                         QStringLiteral("-Reg=Reg")};
        return l;
    }();
    return list;
}

const QStringList &TfrDM::EntrepriseAliases()
{
    static const QStringList list = [] {
        QStringList l = XiEntrepriseAliases();
        // The entry is found by its exact text, trailing space included. Altering it in
        // XiEntrepriseAliases without altering it here makes indexOf give -1, which replace does
        // not accept.
        l.replace(l.indexOf(QStringLiteral("CAPITAL=CAPITAL ")), QStringLiteral("CAPITAL=CAPITAL"));
        l.append(QStringLiteral("CREANCEMAX=CREANCEMAX"));
        return l;
    }();
    return list;
}

// Starts over each time: the names published last are removed, then the company row and the
// enabled slots are registered. Call it again once the company dataset has been reopened, since
// the aliases follow its columns as they are now.
void TfrDM::PublishDataSets()
{
    for (const QString &name : std::as_const(m_published))
        Reports->removeDataSource(name);
    m_published.clear();

    // The company row: the aliases are made on the columns of the row as it is now open.
    EntrepriseDS->setDataSet(DM ? static_cast<TDataSet *>(DM->Entreprise) : nullptr);
    // This assignment destroys the previous alias source, which is why its name had to leave the
    // engine above.
    m_entreprise = std::make_unique<ReportAliasSource>(EntrepriseDS, EntrepriseAliases());
    m_xiEntreprise = std::make_unique<ReportAliasSource>(EntrepriseDS, XiEntrepriseAliases());
    Reports->setDataSource(QStringLiteral("Paramètres entreprise"), m_entreprise.get());
    Reports->setDataSource(QStringLiteral("Entreprise"), m_xiEntreprise.get());
    m_published << QStringLiteral("Paramètres entreprise") << QStringLiteral("Entreprise");

    // Events falls back on the data module's own dataset when nothing is bound to it.
    if (Events->dataSet() == nullptr && DM)
        Events->setDataSet(static_cast<TDataSet *>(DM->Events));
    for (const Slot &s : std::as_const(m_slots)) {
        if (!s.enabled || s.userName.isEmpty())
            continue;
        Reports->setDataSource(s.userName, s.source);
        m_published << s.userName;
    }
}

void BindReportDocuments(TDataSet *DataSet, const QString &UserName, bool CurrentOnly)
{
    // The constructor sets frDM itself, and the application owns the module made here.
    if (!frDM)
        new TfrDM(qApp);
    frDM->Documents->setRange(CurrentOnly ? ReportDataSetSource::CurrentRecord
                                          : ReportDataSetSource::AllRecords);
    frDM->Bind(frDM->Documents, DataSet, UserName);
}

// ---- Per-run views ------------------------------------------------------------------------

QString ReportViewSuffixOf(int Code)
{
    // A minus sign cannot stand in an unquoted SQL name, so a second underscore marks a negative
    // code: 12 gives "_12" and -12 gives "__12". The widening to 64 bits lets the smallest int be
    // negated.
    if (Code < 0)
        return QStringLiteral("__") + QString::number(-qint64(Code));
    return QStringLiteral("_") + QString::number(Code);
}

// Read from the current record of DM->A at each call, so making and dropping a run's views must
// happen on the same record. With A closed or without a CODE field the code is 0 and the suffix
// "_0".
QString ReportViewSuffix()
{
    int code = 0;
    if (DM && DM->A && DM->A->Active())
        if (TField *f = DM->A->FindField(QStringLiteral("CODE")))
            code = f->AsInteger();
    return ReportViewSuffixOf(code);
}

// Accepts a letter followed by up to 30 letters, digits, "_" or "$". The length is that of the
// bare name, before a suffix is added.
bool IsReportViewName(const QString &Name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return re.match(Name).hasMatch();
}

// From each "?" it walks back to a space, a comma, a tab or the start of the line. "select * from
// Ventes?, Achats? a" gives VENTES and ACHATS; "(Ventes?" gives "(VENTES", which is refused, as is
// the empty name before a lone "?". Repeated names are kept once, in order of appearance.
QStringList ReportViewNames(const QStringList &Lines)
{
    QStringList names;
    for (const QString &raw : Lines) {
        const QString line = raw.toUpper();
        qsizetype from = 0;
        while (true) {
            const qsizetype q = line.indexOf(QLatin1Char('?'), from);
            if (q < 0)
                break;
            qsizetype start = q;
            while (start > 0 && line[start - 1] != QLatin1Char(' ') && line[start - 1] != QLatin1Char(',') &&
                   line[start - 1] != QLatin1Char('\t'))
                --start;
            const QString name = line.mid(start, q - start).trimmed();
            if (IsReportViewName(name) && !names.contains(name, Qt::CaseInsensitive))
                names << name;
            from = q + 1;
        }
    }
    return names;
}

void PrepareReportViews(const QStringList &Lines)
{
    if (!ReportViewList)
        ReportViewList = std::make_unique<QStringList>();
    for (const QString &name : ReportViewNames(Lines)) {
        if (ReportViewList->contains(name, Qt::CaseInsensitive))
            continue;
        // Runs before the name is listed, so a view it needs can be prepared and listed ahead of
        // it. Without a callback the name is listed all the same, and dropping later passes over a
        // view that does not exist.
        if (frDM && frDM->SQLReports && frDM->SQLReports->Event)
            frDM->SQLReports->Event(name);
        // The event may have listed it already through the views it made first.
        if (!ReportViewList->contains(name, Qt::CaseInsensitive))
            ReportViewList->append(name.toUpper());
    }
}

bool RunReportDdl(const QString &Sql, QString *Error)
{
    QSqlDatabase db = ConnectionByName(TDM::SQLConName);
    // The statement gets a transaction of its own: Firebird checks a definition when it is
    // committed, and a refused commit must not leave the transaction behind, holding locks
    // that every later change of the catalogue would wait on.
    const bool own = db.transaction();
    // The first failure, of the statement or of the commit, is the one reported; on success the
    // caller's Error is emptied.
    QString error;
    {
        // The inner block destroys the query before the commit or rollback, so no statement is
        // still open on the connection.
        QSqlQuery q(db);
        if (!q.exec(Sql))
            error = q.lastError().text();
    }
    // When no transaction could be started here, neither commit nor rollback is done, and the
    // result tells only whether the statement ran.
    if (own) {
        if (QSqlError e; error.isEmpty() && !Statements::Commit(db, &e))
            error = e.text();
        if (!error.isEmpty())
            db.rollback();
    }
    if (Error)
        *Error = error;
    return error.isEmpty();
}

namespace
{

// Firebird keeps unquoted names in capitals, hence the toUpper before comparing with the
// catalogue.
bool viewExists(const QString &viewName)
{
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
    q.addBindValue(viewName.toUpper());
    if (!q.exec())
        return true; // cannot tell: try the drop
    return q.next();
}

// RDB$VIEW_BLR is filled for views alone, so procedures or triggers that use the view do not
// count. A failed query answers false, and the drop is then attempted.
bool hasDependentViews(const QString &viewName)
{
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT 1 FROM RDB$DEPENDENCIES D JOIN RDB$RELATIONS R "
                             "ON (R.RDB$RELATION_NAME = D.RDB$DEPENDENT_NAME) "
                             "WHERE D.RDB$DEPENDED_ON_NAME = ? AND R.RDB$VIEW_BLR IS NOT NULL"));
    q.addBindValue(viewName.toUpper());
    return q.exec() && q.next();
}

} // namespace

// Returns true when none of the listed views is left in the database, which includes having had
// none to drop.
bool DropReportViews()
{
    if (!ReportViewList || ReportViewList->isEmpty())
        return true;
    const QString suffix = ReportViewSuffix();
    QStringList left;
    // The name is put into the DROP statement as text, so it is checked again here; VENTES under
    // code 12 becomes VENTES_12.
    for (const QString &name : std::as_const(*ReportViewList))
        if (IsReportViewName(name))
            left << name + suffix;
    // Each pass frees the views that the dropped ones were using. If V2 reads V1 and V3 reads V2,
    // listed in that order, the first pass drops V3, the second V2 and the third V1. The limit of
    // 20 ends the loop when a view cannot go, for instance because an unlisted view uses it.
    for (int pass = 0; pass < 20 && !left.isEmpty(); ++pass) {
        QStringList failed;
        for (const QString &view : std::as_const(left)) {
            try {
                if (!viewExists(view))
                    continue;
                // A view another view still uses waits for a later pass: its drop would
                // be refused only at commit, which leaves the refused transaction open.
                if (hasDependentViews(view)) {
                    failed << view;
                    continue;
                }
                RunReportDdl(QStringLiteral("DROP VIEW ") + view);
                // A drop refused by a view still using this one shows only at commit:
                // the catalogue tells whether it went.
                if (viewExists(view))
                    failed << view;
            } catch (const std::exception &) {
                // An exception on one view counts as a failed drop, so the others still get their
                // turn and this one is tried again in the next pass.
                failed << view;
            }
        }
        left = failed;
    }
    return left.isEmpty();
}
