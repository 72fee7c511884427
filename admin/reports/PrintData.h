#pragma once

#include <QDate>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Report;
class TSimpleDataSet;
struct ReportPreviewOptions;

// The custom report chosen in the reports menu and everything a run of it needs, without
// widgets: the ".xfr" declarations, the template folder's files, the query lists, the
// period rules, the stored procedure's inputs, the preview's rights and the file actions.
class TPrintData : public QObject
{
    Q_OBJECT
public:
    explicit TPrintData(QObject *parent = nullptr);

    // The charges the charge criterion is picked from (read by the window itself).
    TSimpleDataSet *Charges = nullptr;

    QString Fichier;  // the ".xfr" path
    QString PathName; // the template folder
    QString ProcName; // the stored procedure run before the report, empty for none
    int DEBUT = 0;    // 1 "DEBUT", -1 "DEBUT-1", 0 none
    int FIN = 0;      // 1 "FIN"
    bool LotEnabled = false;
    QStringList Keys; // criteria keys declared, in file order
    QString TAG = QStringLiteral("1111");
    bool ShowOriginalRef = false;
    // The sales tick boxes (name -> 0/1): GROS, DETAIL, PRESTATION, AVOIR, RL, BL.
    QHash<QString, int> SalesTicks;

    // Reads the ".xfr" File; Tag: export, print, edit, view as four digits.
    void Load(const QString &File, const QString &Tag);
    bool HasKey(const QString &Key) const;
    QStringList Templates() const;
    QStringList Queries() const;       // "*.sql" of the template folder
    QStringList SharedQueries() const; // "*.sql" of ExeFolder + "Queries"
    QStringList Views() const;

    // ---- Where the report's files are -------------------------------------------------------
    // The operator's own files of this report (new queries, views, template copies, query
    // lists) go to the template folder when it can be written, else to the same place under
    // the user's data folder. Both are read; a file of the user's folder wins.
    QString WritableFolder() const;
    // The user's data folder of this report.
    QString UserFolder() const;
    // The file Name + Ext of the report: the user's copy when there is one, else the template
    // folder's (the template folder's path when neither exists).
    QString FileOf(const QString &Name, const QString &Ext) const;
    // The folders a view script is looked for in (the report's, then the shared "Vues").
    QStringList ViewFolders() const;

    // ---- Query lists ".qr" ----------------------------------------------------------------
    struct Ticks {
        QSet<QString> Local, Shared; // upper-cased names
    };
    Ticks ReadTicks(const QString &Template) const;
    // The ticked names of the template folder upper-cased, then "?" and the shared ones.
    bool WriteTicks(const QString &Template, const QStringList &Local, const QStringList &Shared) const;
    // The file a ".qr" line names: "?" + name a shared query, else one of the template folder.
    QString QueryFileOf(const QString &Line) const;

    // ---- Periods ------------------------------------------------------------------------------
    static QPair<QDate, QDate> MonthOf(int Year, int Month);
    static QPair<QDate, QDate> QuarterOf(int Year, int Quarter); // 0 to 3
    static QPair<QDate, QDate> YearOf(int Year);

    // ---- Rights --------------------------------------------------------------------------
    // The preview's buttons by TAG: export (first digit), print (second), edit (third).
    static void ApplyPreviewRights(const QString &Tag, ReportPreviewOptions &Options);
    // Right 114 (or the administrator) lets a user manage templates, queries and views.
    static void CheckManageRight();

    // ---- The run ------------------------------------------------------------------------------
    // The inputs Procedure declares, upper-cased, in their order.
    static QStringList DeclaredInputs(const QString &Procedure);
    // Runs ProcName with those of its offered inputs it declares (nothing when empty).
    void RunProcedure();
    // One run on Template: preview (or designer with Design). Raises the two refusals
    // before anything is written; the criteria row and the views go at the end in every case.
    void Run(const QString &Template, bool Design, bool PeriodShown);
    void Event(const QString &View);
    void ToutFiltrer(QStringList &Lines);

    // ---- File actions (right 114) ---------------------------------------------------------------
    // A copy of Selected named Answer (".fr3" added); returns the new name without extension.
    QString CopyTemplate(const QString &Selected, const QString &Answer);
    // An empty query or view file; returns its path, empty when the trimmed name is empty.
    QString NewQuery(const QString &Name);
    QString NewView(const QString &Name);

private:
    QString newFile(const QString &Name, const QString &Ext, const QString &Exists);
    QStringList listFiles(const QString &Ext) const;
};
