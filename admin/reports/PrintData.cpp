/*
 * Holds the chosen report and carries out its runs. Load() comes first: it sets the paths and keys
 * on which the file lookups, the query lists and Run() depend. Run() completes the criteria row in
 * DM->Events, then gives a TReportJob the callbacks that find query files, filter their text,
 * build views and run the stored procedure. Those callbacks read the criteria back from that same
 * row, the state they share. Report files are looked up through FileOf() and new ones placed
 * through WritableFolder().
 */
#include "admin/reports/PrintData.h"
#include "core/session/OptionNames.h"

#include "core/datamodule/SimpleDataSet.h"

#include "admin/ReportFiles.h"
#include "admin/ReportJob.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/reports/_reports.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace
{

// An invalid QVariant comes back when the events data set is closed or lacks the field, so callers
// need no test of their own.
QVariant eventValue(const char *Field)
{
    if (!DM || !DM->Events || !DM->Events->Active())
        return {};
    TField *f = DM->Events->FindField(QString::fromLatin1(Field));
    return f ? f->Value() : QVariant();
}

} // namespace

TPrintData::TPrintData(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Data"));
    Charges = new TSimpleDataSet(this);
    Charges->setObjectName(QStringLiteral("Charges"));
    Charges->setConnectionName(TDM::SQLConName);
    Charges->setCommandText(QStringLiteral("SELECT *\rFROM CHARGES"));
}

void TPrintData::Load(const QString &File, const QString &Tag)
{
    // Read before any member changes, so an exception here leaves the previous report's state
    // whole.
    const TXfrFile xfr = ReadXfrFile(File);
    Fichier = File;
    // Cuts the four characters of the extension: "Ventes/Stock.xfr" gives "Ventes/Stock", the
    // folder beside the file. An extension of another length would give a wrong folder.
    PathName = File.left(File.size() - 4);
    TAG = Tag;
    // Reset because the same object can load several reports; a key missing from the new file must
    // not keep the old value.
    DEBUT = FIN = 0;
    LotEnabled = false;
    ProcName = xfr.StoredProc;
    Keys = xfr.Keys;
    if (XfrHasKey(xfr, QStringLiteral("DEBUT")))
        DEBUT = 1;
    // Tested after "DEBUT", so -1 wins when a file declares both.
    if (XfrHasKey(xfr, QStringLiteral("DEBUT-1")))
        DEBUT = -1;
    if (XfrHasKey(xfr, QStringLiteral("FIN")))
        FIN = 1;
    LotEnabled = XfrHasKey(xfr, QStringLiteral("LOT"));
}

// Keys are compared with their case, except PRODUIT: a declared "Produit" answers to "PRODUIT",
// but a declared "Lot" does not answer to "LOT".
bool TPrintData::HasKey(const QString &Key) const
{
    for (const QString &k : Keys)
        if (k == Key || (Key == QLatin1String("PRODUIT") && k.compare(Key, Qt::CaseInsensitive) == 0))
            return true;
    return false;
}

QStringList TPrintData::listFiles(const QString &Ext) const
{
    // Merges both folders. A name present in both, whatever its case, is listed once, and FileOf()
    // then opens the user's copy.
    QStringList out = ListReportFiles(PathName, Ext);
    const QString user = UserFolder();
    if (user.isEmpty() || !QFileInfo::exists(user))
        return out;
    for (const QString &n : ListReportFiles(user, Ext))
        if (!out.contains(n, Qt::CaseInsensitive))
            out << n;
    out.sort(Qt::CaseInsensitive);
    return out;
}

QStringList TPrintData::Templates() const
{
    return listFiles(QStringLiteral(".fr3"));
}

QStringList TPrintData::Queries() const
{
    return listFiles(QStringLiteral(".sql"));
}

QStringList TPrintData::SharedQueries() const
{
    return ListReportFiles(ExeFolder + QStringLiteral("Queries"), QStringLiteral(".sql"));
}

QStringList TPrintData::Views() const
{
    return listFiles(QStringLiteral(".View"));
}

QString TPrintData::UserFolder() const
{
    if (PathName.isEmpty())
        return {};
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return {};
    // The report keeps its place in the catalogue, so that two reports of the same name in
    // different folders do not share their files.
    const QString catalogue = QDir::cleanPath(ExeFolder + QStringLiteral("Impressions"));
    // For "Impressions/Ventes/Stock" under ExeFolder this gives "Ventes/Stock". A folder outside
    // the catalogue gives a path starting with ".." or an absolute one; only its last name is kept
    // then, so that the result stays under the user's data folder.
    QString relative = QDir(catalogue).relativeFilePath(QDir::cleanPath(PathName));
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        relative = QFileInfo(PathName).fileName();
    return QDir::cleanPath(base + QStringLiteral("/Impressions/") + relative);
}

QString TPrintData::WritableFolder() const
{
    const QString folder = QDir::cleanPath(PathName);
    // The template folder may be missing (a catalogue entry shipped alone): it is made.
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        // Only a file actually created proves the folder takes the operator's files.
        QTemporaryFile probe(folder + QStringLiteral("/.ecriture-XXXXXX"));
        // The probe deletes its file when it goes out of scope, so testing leaves nothing in the
        // folder.
        if (probe.open())
            return folder;
    }
    // The user's folder is the fallback. An empty result means that neither can be used, and
    // callers must test for it before building a path.
    const QString user = UserFolder();
    if (user.isEmpty() || !QDir().mkpath(user))
        return {};
    return user;
}

// The path returned may name a file that does not exist; callers that care test it themselves.
QString TPrintData::FileOf(const QString &Name, const QString &Ext) const
{
    const QString user = UserFolder();
    if (!user.isEmpty()) {
        const QString own = FindReportFile(user, Name, Ext);
        if (QFileInfo::exists(own))
            return own;
    }
    return FindReportFile(PathName, Name, Ext);
}

QStringList TPrintData::ViewFolders() const
{
    QStringList folders{PathName};
    const QString user = UserFolder();
    // Listed only once it exists, as it is created on demand by WritableFolder().
    if (!user.isEmpty() && QFileInfo::exists(user))
        folders << user;
    folders << ExeFolder + QStringLiteral("Vues");
    return folders;
}

TPrintData::Ticks TPrintData::ReadTicks(const QString &Template) const
{
    Ticks t;
    const QStringList lines = ReadQueryList(FileOf(Template, QStringLiteral(".qr")));
    for (const QString &line : lines) {
        const QString l = line.trimmed().toUpper();
        // The mark is removed and the name upper-cased: "?clients" is stored as CLIENTS in Shared,
        // "ventes" as VENTES in Local. Lookups in these sets must use upper case.
        if (l.startsWith(QLatin1Char('?')))
            t.Shared.insert(l.mid(1));
        else
            t.Local.insert(l);
    }
    return t;
}

bool TPrintData::WriteTicks(const QString &Template, const QStringList &Local,
                            const QStringList &Shared) const
{
    QStringList lines;
    for (const QString &n : Local)
        lines << n.toUpper();
    for (const QString &n : Shared)
        lines << QLatin1Char('?') + n.toUpper();
    const QString folder = WritableFolder();
    if (folder.isEmpty())
        return false;
    return WriteQueryList(ReportFilePath(folder, Template, QStringLiteral(".qr")), lines);
}

QString TPrintData::QueryFileOf(const QString &Line) const
{
    if (Line.startsWith(QLatin1Char('?')))
        return FindReportFile(ExeFolder + QStringLiteral("Queries"), Line.mid(1), QStringLiteral(".sql"));
    return FileOf(Line, QStringLiteral(".sql"));
}

// The last day is the day before the first of the next month, which handles leap years and
// December: for February 2024, 1 March less one day gives 29 February.
QPair<QDate, QDate> TPrintData::MonthOf(int Year, int Month)
{
    const QDate first(Year, Month, 1);
    return {first, first.addMonths(1).addDays(-1)};
}

// Quarters count from 0: Quarter 1 gives months 4 to 6, so 1 April to 30 June, and Quarter 3 gives
// months 10 to 12.
QPair<QDate, QDate> TPrintData::QuarterOf(int Year, int Quarter)
{
    return {QDate(Year, 3 * Quarter + 1, 1), MonthOf(Year, 3 * Quarter + 3).second};
}

QPair<QDate, QDate> TPrintData::YearOf(int Year)
{
    return {QDate(Year, 1, 1), QDate(Year, 12, 31)};
}

void TPrintData::ApplyPreviewRights(const QString &Tag, ReportPreviewOptions &Options)
{
    // A missing digit refuses, and any character other than "0" grants: "11" allows export and
    // print but not edit.
    const auto digit = [&Tag](int i) { return Tag.size() > i && Tag[i] != QLatin1Char('0'); };
    Options.allowExport = digit(0);
    Options.allowPrint = digit(1);
    Options.allowEdit = digit(2);
}

void TPrintData::CheckManageRight()
{
    if (!HasRight(Rights::CustomReports))
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité."));
}

// Needs DM to exist, as its connection is used directly.
QStringList TPrintData::DeclaredInputs(const QString &Procedure)
{
    QStringList out;
    QSqlQuery q(DM->SQLCon());
    q.setForwardOnly(true);
    // Parameter type 0 keeps the inputs and leaves the outputs out. The order by number matters
    // because RunProcedure() passes its values by position.
    q.prepare(QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS\n"
                             "WHERE RDB$PROCEDURE_NAME=? AND RDB$PARAMETER_TYPE=0\n"
                             "ORDER BY RDB$PARAMETER_NUMBER"));
    q.addBindValue(Procedure.trimmed().toUpper());
    if (!q.exec())
        throw Exception(q.lastError().text());
    while (q.next())
        out << q.value(0).toString().trimmed().toUpper();
    return out;
}

void TPrintData::RunProcedure()
{
    const QString proc = ProcName.trimmed();
    if (proc.isEmpty())
        return;
    // The name comes from a file: only a plain identifier may reach the statement.
    if (!IsReportViewName(proc))
        throw Exception(QStringLiteral("Le nom de la procédure « %1 » n'est pas valide.").arg(proc));
    // Offers every criterion known here by name; the procedure's own declaration then decides
    // which are sent. A new criterion can be added to the list without touching procedures that do
    // not declare it.
    QHash<QString, QVariant> offered;
    for (const char *f :
         {"LOT",     "GROUPE",   "EMBALLAGE", "FAMILLETIERS", "REGION",      "ACTIVITY", "DELEGUE",
          "UNIT",    "CAISSE",   "STRUCTURE", "DISPONIBLE",   "FAMILLE",     "TARIF",    "FOURNISSEUR",
          "CLIENT",  "PRODUIT",  "CHARGE",    "MARQUE",       "DESTINATION", "DEBUT",    "FIN",
          "LARGEUR", "LONGUEUR", "POIDS",     "ATERME",       "COMPTANT"})
        offered.insert(QString::fromLatin1(f), eventValue(f));
    // The tick boxes come from SalesTicks rather than the events row, and one never set counts as
    // 0, not as an empty value.
    for (const char *f : {"GROS", "DETAIL", "PRESTATION", "AVOIR", "RL", "BL"})
        offered.insert(QString::fromLatin1(f), SalesTicks.value(QString::fromLatin1(f), 0));
    // An input called REF receives the row's CODE field.
    offered.insert(QStringLiteral("REF"), eventValue("CODE"));

    const QStringList declared = DeclaredInputs(proc);
    QStringList marks;
    for (int i = 0; i < declared.size(); ++i)
        marks << QStringLiteral("?");
    // One value for each mark, in the declared order. A procedure P declaring DEBUT, XYZ and LOT
    // runs as "EXECUTE PROCEDURE P(?, ?, ?)"; XYZ is not offered, so an invalid QVariant takes its
    // place and the others keep their positions.
    QVariantList values;
    for (const QString &name : declared)
        values << offered.value(name);
    // Without inputs the parentheses are left out altogether.
    ExecSql(TDM::SQLConName,
            QStringLiteral("EXECUTE PROCEDURE %1%2")
                .arg(proc.toUpper(), marks.isEmpty() ? QString()
                                                     : QLatin1Char('(') + marks.join(QStringLiteral(", ")) +
                                                           QLatin1Char(')')),
            values);
}

// Changes Lines in place, criteria last. With the events data set closed, only the macros and
// [TODAY] are replaced.
void TPrintData::ToutFiltrer(QStringList &Lines)
{
    ReplaceReportMacros(Lines, ShowOriginalRef);
    ReplaceAllText(Lines, QStringLiteral("[TODAY]"), DateToSql(WorkingDate()));
    if (DM && DM->Events && DM->Events->Active())
        ApplyCriteria(DM->Events, Lines);
}

void TPrintData::Event(const QString &View)
{
    // An unsuitable name is passed over in silence, whereas RunProcedure() raises an exception for
    // one.
    if (!IsReportViewName(View))
        return;
    // The shared folder comes first here: a view of the report itself is used only when no shared
    // one bears its name.
    QString file = FindReportFile(ExeFolder + QStringLiteral("Vues"), View, QStringLiteral(".View"));
    if (!QFileInfo::exists(file))
        file = FileOf(View, QStringLiteral(".View"));
    MakeReportView(View, file, [this](QStringList &lines) { ToutFiltrer(lines); });
}

void TPrintData::Run(const QString &Template, bool Design, bool PeriodShown)
{
    if (Template.isEmpty())
        throw Exception(QStringLiteral("Aucun état n'a été detecté."));
    if (!DM || !DM->Events)
        throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
    TClientDataSet *ev = DM->Events;
    // The criteria data set may not be open yet on a first run.
    if (!ev->Active())
        ev->CreateDataSet();
    // Checked before the row is touched, so a refusal leaves the criteria unchanged. It applies
    // only when both dates are filled in, and only days count: a start on 5 March at 18:00 with an
    // end on 5 March at 08:00 passes. The designer skips it.
    if (PeriodShown && DEBUT != 0 && !Design) {
        const QDateTime debut =
            ev->IsEmpty() ? QDateTime() : ev->FieldByName(QStringLiteral("DEBUT"))->AsDateTime();
        const QDateTime fin =
            ev->IsEmpty() ? QDateTime() : ev->FieldByName(QStringLiteral("FIN"))->AsDateTime();
        if (debut.isValid() && fin.isValid() && fin.date() < debut.date())
            throw Exception(
                QStringLiteral("La date de début doit être inférieure ou égale à celle de la fin"));
    }
    // The stock option and a blank registration count as no criteria.
    if (ev->IsEmpty())
        ev->Append();
    else if (ev->State() == dsBrowse)
        ev->Edit();
    // The option counts only if the report declares the DISPONIBLE key. Otherwise the field is set
    // to null, not 0, which also removes the value left by an earlier run.
    const bool available = HasKey(QStringLiteral("DISPONIBLE")) &&
                           ev->FieldByName(QStringLiteral("STOCKDISPONIBLE"))->AsInteger() == 1;
    ev->FieldByName(QStringLiteral("DISPONIBLE"))->setValue(available ? QVariant(1) : QVariant());
    if (ev->FieldByName(QStringLiteral("MX"))->AsString().trimmed().isEmpty())
        ev->FieldByName(QStringLiteral("MX"))->Clear();
    // Posted before the job starts, since its callbacks read the criteria from this row.
    ev->Post();

    TReportJob job;
    job.QueryList = FileOf(Template, QStringLiteral(".qr"));
    job.Template = FileOf(Template, QStringLiteral(".fr3"));
    job.TemplateRequired = false; // a missing template shows an empty page
    // The file is found from the full line, with its "?", but the query is named without it.
    job.QueryOf = [this](const QString &line) {
        return TReportJob::Query{QueryFileOf(line), line.startsWith(QLatin1Char('?')) ? line.mid(1) : line};
    };
    job.Filter = [this](QStringList &lines) { ToutFiltrer(lines); };
    job.MakeView = [this](const QString &view) { Event(view); };
    // Opening the designer does not run the stored procedure.
    if (!Design)
        job.Prepare = [this] { RunProcedure(); };
    job.QuietQueries = Design;
    // A failing procedure must not leave the run's row behind.
    job.DeleteRowAlways = true;
    job.Run([&](Report &r) {
        ReportPreviewOptions options;
        ApplyPreviewRights(TAG, options);
        QString error;
        // When set, the hook replaces both the designer and the preview.
        if (TReportJob::OutputHook)
            TReportJob::OutputHook(r, options, Design);
        else if (Design)
            r.design(nullptr);
        else if (!r.showPreview(nullptr, options, &error) && !error.isEmpty())
            throw Exception(error);
        return false;
    });
}

QString TPrintData::CopyTemplate(const QString &Selected, const QString &Answer)
{
    CheckManageRight();
    // A typed name becomes a file of the template folder: no path, no "..".
    QString name = Answer.trimmed();
    // "Vente" and "Vente.FR3" both give "Vente", so the extension is not doubled.
    if (name.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive))
        name.chop(4);
    const QString refusal = CheckNewFileName(name);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    // FileOf() looks in both folders, so a copy cannot take the name of a template kept in the
    // other one.
    if (QFileInfo::exists(FileOf(name, QStringLiteral(".fr3"))))
        throw Exception(QStringLiteral("Un fichier portant le même nom existe déjà"));
    const QString folder = WritableFolder();
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Impossible de créer le fichier"));
    const QString target = ReportFilePath(folder, name, QStringLiteral(".fr3"));
    const QString qr = FileOf(Selected, QStringLiteral(".qr"));
    // A template without a query list is copied without one. QFile::copy() does not overwrite, so
    // a list already there under the new name stops the copy before the template is written.
    if (QFileInfo::exists(qr) && !QFile::copy(qr, ReportFilePath(folder, name, QStringLiteral(".qr"))))
        throw Exception(QStringLiteral("Impossible de créer le fichier de configuration"));
    Report r;
    QString error;
    r.loadFromFile(FileOf(Selected, QStringLiteral(".fr3")), &error);
    // The saved file is read back, so the name is returned only if the copy can be loaded.
    if (!r.saveToFile(target, &error) || !r.loadFromFile(target, &error))
        throw Exception(QStringLiteral("Impossible de créer le fichier"));
    return name;
}

QString TPrintData::newFile(const QString &Name, const QString &Ext, const QString &Exists)
{
    CheckManageRight();
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return {};
    const QString refusal = CheckNewFileName(name);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    // Must come before the open below, because WriteOnly would empty an existing file.
    if (QFileInfo::exists(FileOf(name, Ext)))
        throw Exception(Exists);
    const QString folder = WritableFolder();
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Impossible de créer le fichier"));
    const QString path = ReportFilePath(folder, name, Ext);
    QFile f(path);
    // Opening is enough to create the empty file; it is closed when f goes out of scope.
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Impossible de créer le fichier"));
    return path;
}

QString TPrintData::NewQuery(const QString &Name)
{
    return newFile(Name, QStringLiteral(".sql"),
                   QStringLiteral("Une requête portant le même nom existe déjà"));
}

QString TPrintData::NewView(const QString &Name)
{
    return newFile(Name, QStringLiteral(".View"), QStringLiteral("Une vue portant le même nom existe déjà"));
}
