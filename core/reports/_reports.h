#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Report;
class ReportAliasSource;
class ReportDataSetSource;
class TDataSet;
class TSQLQuery;
class TSQLComponent;

// The report data module: the report engine every document and custom report prints
// through, the report datasets that templates read, and the named queries of a run. One
// instance, `frDM`, made at start-up and kept for the whole run.
//
// A document prints by binding its header dataset (BindReportDocuments), setting
// ReportFolder and letting the report runner choose and print a template. A run makes the
// per-run views its queries name with "?" (PrepareReportViews), and drops them at its end
// (DropReportViews); their names carry the run's suffix (ReportViewSuffix).

// The report folder of the next print: ExeFolder + "Reports/" + the document kind. With or
// without a trailing "/".
extern QString ReportFolder;

// The per-run views made so far in the current run, upper-cased; null outside a run.
extern std::unique_ptr<QStringList> ReportViewList;

// One query of a run: its SQL text, its name, and the report dataset templates read it by.
class TQueryItem
{
public:
    explicit TQueryItem(TSQLComponent *owner);
    ~TQueryItem();
    TQueryItem(const TQueryItem &) = delete;
    TQueryItem &operator=(const TQueryItem &) = delete;

    QString SQL() const { return m_sql; }
    // Stores the text; the runner copies it into DataSet itself.
    void setSQL(const QString &sql);
    QString Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString DataSetName() const { return m_dataSetName; }
    // The name templates use; the report dataset follows it.
    void setDataSetName(const QString &name);

    TSQLQuery *DataSet = nullptr;             // on the second connection (I3C)
    ReportDataSetSource *ReportsDS = nullptr; // the report dataset over it

private:
    TSQLComponent *m_owner;
    QString m_sql, m_name, m_dataSetName;
};

class TQueryCollection
{
public:
    explicit TQueryCollection(TSQLComponent *owner) : m_owner(owner) {}
    ~TQueryCollection() { Clear(); }
    TQueryItem *Add();
    TQueryItem *GetItem(int Index) const;
    // The first item whose Name equals Name exactly (letter case counts), nullptr when none.
    TQueryItem *GetByName(const QString &Name) const;
    int Count() const { return int(m_items.size()); }
    // Frees every item: each report dataset goes, then its query is closed and freed.
    void Clear();
    TSQLComponent *Owner() const { return m_owner; }

private:
    TSQLComponent *m_owner;
    std::vector<std::unique_ptr<TQueryItem>> m_items;
};

// The query holder of the report module.
class TSQLComponent : public QObject
{
    Q_OBJECT
public:
    explicit TSQLComponent(QObject *owner = nullptr);
    ~TSQLComponent() override;
    TQueryCollection Query{this};
    // Called with a view name to make (the runner's TrepForm::Event during a run).
    std::function<void(const QString &View)> Event;
    // The report the items' datasets are published in (the module's engine).
    Report *Engine = nullptr;
};

class TfrDM : public QObject
{
    Q_OBJECT
public:
    explicit TfrDM(QObject *owner = nullptr);
    ~TfrDM() override;

    Report *Reports = nullptr;
    TSQLComponent *SQLReports = nullptr;

    // Report datasets. Entreprise ("Paramètres entreprise") and xiEntreprise ("Entreprise")
    // show the company row under the names templates use; Events is the criteria record.
    ReportDataSetSource *EntrepriseDS = nullptr;
    ReportDataSetSource *Events = nullptr;
    ReportDataSetSource *Documents = nullptr;
    ReportDataSetSource *eVides = nullptr;
    ReportDataSetSource *EP = nullptr;

    // Binds one of Documents, eVides or EP to a dataset under a user name and enables it.
    void Bind(ReportDataSetSource *Slot, TDataSet *DataSet, const QString &UserName);
    // Disables it, detaches its dataset and gives it UserName (the runner's clean-up).
    void Unbind(ReportDataSetSource *Slot, const QString &UserName = QString());
    bool IsEnabled(const ReportDataSetSource *Slot) const;
    QString UserName(const ReportDataSetSource *Slot) const;

    // Publishes the datasets in the engine under their user names, the company row with
    // its column aliases as it is now open. Called before each load of a template.
    void PublishDataSets();

    static const QStringList &EntrepriseAliases();
    static const QStringList &XiEntrepriseAliases();

private:
    struct Slot {
        ReportDataSetSource *source = nullptr;
        QString userName;
        bool enabled = false;
    };
    Slot *slotOf(const ReportDataSetSource *source);
    const Slot *slotOf(const ReportDataSetSource *source) const;
    QList<Slot> m_slots;
    std::unique_ptr<ReportAliasSource> m_entreprise, m_xiEntreprise;
    QStringList m_published;
};

extern TfrDM *frDM;

// Binds the document being printed: frDM->Documents reads DataSet under UserName, enabled.
// CurrentOnly: the report sees the dataset's current record alone (one document printed from a
// window whose dataset lists several).
void BindReportDocuments(TDataSet *DataSet, const QString &UserName, bool CurrentOnly = false);

// The run's suffix: "_" + the CODE of the run's EVENTS row (DM->A); a negative code gives
// "__" followed by its digits.
QString ReportViewSuffix();
QString ReportViewSuffixOf(int Code);

// The view names the lines refer to with "?", in order, each once (letter case ignored).
// A name is the text just before a "?", back to the nearest blank or comma or the line
// start; only a valid SQL identifier counts (a "?" after a blank, a comma, a bracket or a
// quote names no view and stays in the text).
QStringList ReportViewNames(const QStringList &Lines);
// True for a name that may become a view and a file name: a letter, then letters, digits,
// "_" or "$", 31 characters at most.
bool IsReportViewName(const QString &Name);
// Has every view named in Lines made once: for a name not yet in ReportViewList, calls
// frDM->SQLReports->Event, then lists the name (upper-cased).
void PrepareReportViews(const QStringList &Lines);
// Runs a definition (CREATE or DROP VIEW) on the main connection in a transaction of its
// own, committed, or rolled back when refused; false with the server's text otherwise.
bool RunReportDdl(const QString &Sql, QString *Error = nullptr);
// Drops the run's views ("DROP VIEW " + name + suffix on the main connection), in passes
// while some fail, at most 20. A view that is not in the database (its script failed or
// there was none) has nothing to drop. True when none is left.
bool DropReportViews();
