/*
 * Turns a report folder and a report name into file paths and registry keys, and reads or writes
 * what is kept there: printers, shown flags, query lists, pickers, the catalogue tree and the
 * rights text. The functions keep nothing between calls, so each one reads the disk, the registry
 * or its text argument afresh. Final separators are cut before a folder is used, so "X" and "X/"
 * reach the same files and the same registry key. The catalogue is read by recursion, and each
 * level passes its codes down to build the dash-joined path by which rights are looked up.
 */
#include "admin/ReportFiles.h"

#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// ---- Document report folders ----------------------------------------------------------

namespace
{

QString withoutFinalSeparator(QString folder)
{
    // Stops at one character, so that the root "/" does not become an empty path.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

QString ReportFilePath(const QString &Folder, const QString &Name, const QString &Ext)
{
    return withoutFinalSeparator(Folder) + QLatin1Char('/') + Name + Ext;
}

QString PrinterKeyOf(const QString &Folder)
{
    QString key = withoutFinalSeparator(Folder);
    // The folder must make a single level of the registry path, hence no separator may remain:
    // "C:\Docs\Ventes\" gives "C--Docs-Ventes".
    for (QChar &c : key)
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            c = QLatin1Char('-');
    return key;
}

QString PrintersKeyPath(const QString &Folder)
{
    return QStringLiteral("Software/ZQ/") + CopyExt + QStringLiteral("/Printers/") + PrinterKeyOf(Folder);
}

QString ReadReportPrinter(const QString &Folder, const QString &Report, bool *Ok)
{
    Registry reg;
    // *Ok reports only whether the key opened; what ReadString then returns is passed on without a
    // further check.
    if (!reg.OpenKey(PrintersKeyPath(Folder), true)) {
        if (Ok)
            *Ok = false;
        return QString();
    }
    if (Ok)
        *Ok = true;
    return reg.ReadString(Report);
}

void WriteReportPrinter(const QString &Folder, const QString &Report, const QString &Printer)
{
    Registry reg;
    // When the key does not open, the choice is dropped without a word to the caller.
    if (reg.OpenKey(PrintersKeyPath(Folder), true))
        reg.WriteString(Report, Printer);
}

bool ReportShown(const QString &Folder, const QString &Report)
{
    Registry reg;
    // A key that does not open gives the same answer as an absent value, so a folder without
    // settings withdraws no report.
    if (!reg.OpenKey(PrintersKeyPath(Folder), false))
        return true;
    return reg.ReadBool(Report + QStringLiteral(".ShowFile"), true);
}

void SetReportShown(const QString &Folder, const QString &Report, bool Shown)
{
    Registry reg;
    // The ".ShowFile" suffix must stay the one ReportShown reads, or a withdrawn report would show
    // up again.
    if (reg.OpenKey(PrintersKeyPath(Folder), true))
        reg.WriteBool(Report + QStringLiteral(".ShowFile"), Shown);
}

QStringList ReadQueryList(const QString &FileName)
{
    // Only a missing file counts as an empty list; an exception from reading an existing one goes
    // on to the caller, unlike in ReadReportPickers.
    if (!QFileInfo::exists(FileName))
        return {};
    QStringList out;
    for (const QString &line : SplitTextLines(ReadTextFile(FileName)))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

bool WriteQueryList(const QString &FileName, const QStringList &Names)
{
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed
    // write leaves the former list whole. It also remembers a write error, which makes commit()
    // return false.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray data;
    for (const QString &n : Names)
        data += n.toUtf8() + "\r\n";
    f.write(data);
    return f.commit();
}

TReportPickers ReadReportPickers(const QString &Folder)
{
    TReportPickers p;
    const QString file = ReportFilePath(Folder, QStringLiteral("Criteria"), QStringLiteral(".qsl"));
    if (!QFileInfo::exists(file))
        return p;
    QStringList lines;
    // The pickers are optional: a file that cannot be read asks for none, like a missing one, and
    // does not stop the caller.
    try {
        lines = SplitTextLines(ReadTextFile(file));
    } catch (const Exception &) {
        return p;
    }
    for (const QString &line : std::as_const(lines)) {
        const QString key = line.toUpper();
        if (key == QStringLiteral("COMPTE"))
            p.Compte = true;
        else if (key == QStringLiteral("GROUPE"))
            p.Groupe = true;
        else if (key == QStringLiteral("MP"))
            p.MP = true;
    }
    return p;
}

QStringList ListReportFiles(const QString &Folder, const QString &Ext)
{
    QStringList out;
    // QFileInfo::suffix() has no dot, so ".fr3" and "fr3" are both accepted here.
    const QString ext = Ext.startsWith(QLatin1Char('.')) ? Ext.mid(1) : Ext;
    const QFileInfoList files =
        QDir(withoutFinalSeparator(Folder)).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The size test leaves out a file that is nothing but its extension: ".fr3" has 4 characters,
    // not more than 3 + 1. In "a.b.fr3" only the last extension is cut, giving "a.b".
    for (const QFileInfo &fi : files)
        if (fi.suffix().compare(ext, Qt::CaseInsensitive) == 0 && fi.fileName().size() > ext.size() + 1)
            out << fi.completeBaseName();
    return out;
}

QString CheckNewFileName(const QString &Name)
{
    const QString n = Name.trimmed();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    bool bad = n.isEmpty() || n == QStringLiteral(".") || n == QStringLiteral("..") ||
               n.contains(QStringLiteral(".."));
    // Codes below 32 are control characters, such as a tab or a line feed inside the name.
    for (const QChar c : n)
        if (forbidden.contains(c) || c.unicode() < 32)
            bad = true;
    if (bad)
        return QStringLiteral("Le nom « %1 » n'est pas un nom de fichier valide : il ne doit contenir ni "
                              "chemin, ni « .. », ni aucun des caractères / \\ : * ? \" < > |")
            .arg(n);
    return QString();
}

// ---- Custom report catalogue ----------------------------------------------------------

TXfrFile ReadXfrFile(const QString &FileName)
{
    const QStringList lines = SplitTextLines(ReadTextFile(FileName));
    TXfrFile x;
    if (lines.isEmpty())
        return x;
    x.Modules = lines.first();
    // Starts at 1 because the first line is the module codes whatever it begins with. A blank line
    // further down becomes an empty key.
    for (int i = 1; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (l.startsWith(QLatin1Char('>')))
            x.StoredProc = l.mid(1, 1000);
        else
            x.Keys << l;
    }
    return x;
}

bool XfrHasKey(const TXfrFile &Xfr, const QString &Key)
{
    // The key asked for decides how letters are compared, not the line in the file: "produit"
    // finds "PRODUIT", but "client" does not find "CLIENT".
    const bool anyCase = Key.compare(QStringLiteral("PRODUIT"), Qt::CaseInsensitive) == 0;
    for (const QString &k : Xfr.Keys)
        if (anyCase ? k.compare(Key, Qt::CaseInsensitive) == 0 : k == Key)
            return true;
    return false;
}

namespace
{

QString firstLine(const QString &file)
{
    // Opened only to turn an unreadable file into an Exception, which readLevel catches to leave
    // that report out; the text itself comes from ReadTextFile.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(file));
    const QStringList lines = SplitTextLines(ReadTextFile(file));
    return lines.isEmpty() ? QString() : lines.first();
}

void splitName(const QString &name, QString &code, QString &caption)
{
    // Only the first dash splits: "012-Ventes-Nord" gives code "012" and caption "Ventes-Nord".
    // Without a dash the code is empty and the whole name is the caption.
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    code = dash < 0 ? QString() : name.left(dash);
    caption = dash < 0 ? name : name.mid(dash + 1);
}

QList<TCatalogueEntry> readLevel(const QString &folder, const QString &prefix, bool keepSeparators)
{
    QList<TCatalogueEntry> out;
    // Sorting by name puts the entries in the order of their leading codes.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : entries) {
        TCatalogueEntry e;
        if (fi.isDir()) {
            splitName(fi.fileName(), e.Code, e.Caption);
            e.Path = fi.absoluteFilePath();
            // A folder named "010--" has the caption "-". It is settled before the recursion, so
            // its content is not read and it gets no rights path.
            if (e.Caption == QStringLiteral("-")) {
                if (keepSeparators) {
                    e.Type = TCatalogueEntry::Separator;
                    out << e;
                }
                continue;
            }
            e.Type = TCatalogueEntry::Folder;
            // Below prefix "003", code "012" gives "003-012"; at the top level the code stands
            // alone. The result is the prefix of the next level down.
            e.RightsPath = prefix.isEmpty() ? e.Code : prefix + QLatin1Char('-') + e.Code;
            e.Children = readLevel(e.Path, e.RightsPath, keepSeparators);
            // Separators do not count, or a folder holding nothing else would stay as an empty
            // menu. A sub-folder is in Children only if it passed this same test, so it does lead
            // to a report.
            bool hasReport = false;
            for (const TCatalogueEntry &c : std::as_const(e.Children))
                if (c.Type != TCatalogueEntry::Separator)
                    hasReport = true;
            if (hasReport)
                out << e;
            continue;
        }
        if (fi.suffix().toLower() != QStringLiteral("xfr"))
            continue;
        try {
            // Judged on the first line alone, before the entry is filled in. A file that cannot be
            // read is skipped and the rest of the level is still listed.
            if (!ReportModulesAdmit(firstLine(fi.absoluteFilePath())))
                continue;
        } catch (const Exception &) {
            continue;
        }
        e.Type = TCatalogueEntry::Report;
        splitName(fi.completeBaseName(), e.Code, e.Caption);
        e.Path = fi.absoluteFilePath();
        e.RightsPath = prefix.isEmpty() ? e.Code : prefix + QLatin1Char('-') + e.Code;
        out << e;
    }
    return out;
}

} // namespace

QList<TCatalogueEntry> ReadCatalogue(const QString &Folder, bool KeepSeparators)
{
    return readLevel(withoutFinalSeparator(Folder), QString(), KeepSeparators);
}

// ---- Report rights text ----------------------------------------------------------------

QString ReportRightFlags(const QString &Text, const QString &Path)
{
    const TReportRights rights(Text);
    // The ";" closes the path, so that "012" is not taken for the start of "012-005;".
    return rights.Digits(Path.trimmed() + QLatin1Char(';'));
}

QString SetReportRightFlag(const QString &Text, const QString &Path, int Index, bool On)
{
    // With text "003;1111", path "012-005", index 1 and On, the entry is missing, so a line
    // "012-005;0000" is added and its second digit set: "003;1111", then "012-005;0100". An index
    // outside 0 to 3 returns the text unchanged.
    if (Index < 0 || Index > 3)
        return Text;
    const QString key = Path.trimmed() + QLatin1Char(';');
    QString text = Text;
    qsizetype at = TReportRights::DigitsPosition(text, key);
    if (at < 0) {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QStringLiteral("\r\n");
        text += key + QStringLiteral("0000");
        at = text.size() - 4;
    }
    // A short entry at the end of the text is completed to its four digits.
    while (text.size() < at + 4)
        text += QLatin1Char('0');
    text[at + Index] = On ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

QString FindReportFile(const QString &Folder, const QString &Name, const QString &Ext)
{
    const QString exact = ReportFilePath(Folder, Name, Ext);
    if (QFileInfo::exists(exact))
        return exact;
    const QString wanted = Name + Ext;
    const QStringList names = QDir(withoutFinalSeparator(Folder)).entryList(QDir::Files);
    // The names listed already carry their extension, hence the empty Ext when the path is
    // rebuilt.
    for (const QString &n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return ReportFilePath(Folder, n, QString());
    // Nothing matched: the path returned names no existing file, and callers have to expect that.
    return exact;
}
