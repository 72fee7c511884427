#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The files that define printed documents and custom reports, and the values kept beside
// them: document report folders (".fr3", ".qr", ".sql", ".View", ".embedded",
// "Criteria.qsl"), the registry values per report (printer, shown or withdrawn), the custom
// report catalogue "Impressions" (".xfr" files in coded folders) and the report-rights
// text of a user.

// ---- Document report folders ----------------------------------------------------------

// Folder + "/" + Name + Ext, with one separator whatever Folder ends with.
QString ReportFilePath(const QString &Folder, const QString &Name, const QString &Ext);
// The folder's printers key name: the folder (without a final separator) with every
// "\", "/" and ":" turned into "-".
QString PrinterKeyOf(const QString &Folder);
// The registry key of the folder's printers: "Software/ZQ/" + CopyExt + "/Printers/" + key.
QString PrintersKeyPath(const QString &Folder);
// The printer remembered for a report; empty (with *Ok false) when it cannot be read.
QString ReadReportPrinter(const QString &Folder, const QString &Report, bool *Ok = nullptr);
void WriteReportPrinter(const QString &Folder, const QString &Report, const QString &Printer);
// Report + ".ShowFile": false withdraws the report from the list; absent means shown.
bool ReportShown(const QString &Folder, const QString &Report);
void SetReportShown(const QString &Folder, const QString &Report, bool Shown);

// The lines of a query list; a missing file gives none, blank lines are skipped.
QStringList ReadQueryList(const QString &FileName);
// Writes one name per line; false when the file cannot be written.
bool WriteQueryList(const QString &FileName, const QStringList &Names);

// The pickers "Criteria.qsl" asks for: each whole line, upper-cased, "COMPTE", "GROUPE" or
// "MP". A missing file asks for none.
struct TReportPickers {
    bool Compte = false;
    bool Groupe = false;
    bool MP = false;
};
TReportPickers ReadReportPickers(const QString &Folder);

// The names (without extension) of the files of Folder whose extension is Ext, ignoring
// case, sorted; sub-folders are not searched.
QStringList ListReportFiles(const QString &Folder, const QString &Ext);

// A name typed for a new query or template becomes a file of the report folder: it must
// not be empty, hold a path separator, be "." or "..", or hold characters no file name
// takes. Returns the French refusal, empty when the name is acceptable.
QString CheckNewFileName(const QString &Name);

// ---- Custom report catalogue ("Impressions") -------------------------------------------

// An ".xfr" file: its first line (module codes), its criteria keys (every other line) and
// the stored procedure run before the report (">" lines, the last one wins, at most 1000
// characters).
struct TXfrFile {
    QString Modules;
    QStringList Keys;
    QString StoredProc;
};
// Throws Exception when the file cannot be read.
TXfrFile ReadXfrFile(const QString &FileName);
// True when the report declares the criteria key: a whole line equal to Key, ignoring case
// only for "PRODUIT".
bool XfrHasKey(const TXfrFile &Xfr, const QString &Key);

// One entry of the catalogue tree.
struct TCatalogueEntry {
    enum Kind { Folder, Report, Separator };
    Kind Type = Report;
    QString Code;       // the three digits before the first "-"
    QString Caption;    // after the first "-" (a report's without ".xfr")
    QString Path;       // full path of the folder or ".xfr" file
    QString RightsPath; // codes from the top down to this entry, joined by "-"
    QList<TCatalogueEntry> Children;
};
// Reads the tree below Folder: folders "code-caption" hold reports ".xfr" named
// "code-caption.xfr"; a report is kept when its first line admits it (ReportModulesAdmit);
// a folder is kept when it holds a kept report. Separator folders (caption "-") are kept
// as separators when KeepSeparators (the reports menu), left out otherwise (users window).
QList<TCatalogueEntry> ReadCatalogue(const QString &Folder, bool KeepSeparators);

// ---- Report rights text (COMMERCIAUX.IMPRESSIONS) ----------------------------------------

// The four flags (export, print, edit, view) of the entry for Path; empty when the text has
// no entry for Path. Only a whole entry matches: "012-005" is not found in "003-012-005;".
QString ReportRightFlags(const QString &Text, const QString &Path);
// The text with flag Index (0 export, 1 print, 2 edit, 3 view) of Path's entry set or
// cleared; a missing entry is first added at the end, on a new line, as Path + ";0000".
QString SetReportRightFlag(const QString &Text, const QString &Path, int Index, bool On);

// The file Name + Ext of Folder, its name compared without regard to letter case (the
// exact name when several match or none does).
QString FindReportFile(const QString &Folder, const QString &Name, const QString &Ext);
