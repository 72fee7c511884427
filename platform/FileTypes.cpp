/*
 * Writes one MIME description per file type under the user's data folder, then a desktop entry
 * that ties the types written to the program. Each write also reports whether the content differs
 * from what was there. Those answers, gathered in one flag, decide whether the desktop's type
 * database is rebuilt.
 */
#include "platform/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace
{

struct TypeEntry {
    QString mime;     // our MIME type name, from the type's name
    QString typeName; // e.g. "qvl_file"
    QString caption;
    QString verb; // the open verb's caption, if any
    QString ext;
};

QString xmlEscape(QString s)
{
    // The ampersand goes first: replaced later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
}

// Writes Content to Path; Changed says whether the file held anything else before.
bool writeFile(const QString &path, const QByteArray &content, bool *changed = nullptr)
{
    // The comparison has to come before the write replaces the old content. A file that is missing
    // or unreadable counts as changed.
    if (changed) {
        QFile before(path);
        *changed = !before.open(QIODevice::ReadOnly) || before.readAll() != content;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file
    // whole. An error in write() makes commit() return false, which is why it is not tested on its
    // own.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content);
    return f.commit();
}

} // namespace

int RegisterFileTypes(const FileTypeNames &n, const QString &dataHomeArg, bool *MimeUpdateAsked)
{
    if (MimeUpdateAsked)
        *MimeUpdateAsked = false;
    const QString dataHome = dataHomeArg.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                 : dataHomeArg;
    // With linkExt "qvl" the first entry becomes application/x-vorna-qvl-file with the type name
    // qvl_file. The database entry takes its type name from dbFileKind instead and has no verb.
    const QList<TypeEntry> types = {
        {QStringLiteral("application/x-vorna-") + n.linkExt.toLower() + QStringLiteral("-file"),
         n.linkExt + QStringLiteral("_file"), QStringLiteral("Chaine de connexion, ") + n.title,
         QStringLiteral("Connecter"), n.linkExt},
        {QStringLiteral("application/x-vorna-") + n.copyExt.toLower() + QStringLiteral("-file"),
         n.copyExt + QStringLiteral("_file"), QStringLiteral("Copie compressée, ") + n.title,
         QStringLiteral("Restaurer"), n.copyExt},
        {QStringLiteral("application/x-vorna-") + n.dbExt.toLower() + QStringLiteral("-file"), n.dbFileKind,
         QStringLiteral("Fichier ") + n.title, QString(), n.dbExt},
    };
    int written = 0;
    bool changed = false;
    QStringList mimes;
    for (const TypeEntry &t : types) {
        QByteArray xml;
        xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
        xml += "  <mime-type type=\"" + t.mime.toUtf8() + "\">\n";
        xml += "    <comment>" + xmlEscape(t.caption).toUtf8() + "</comment>\n";
        xml += "    <glob pattern=\"*." + t.ext.toLower().toUtf8() + "\"/>\n";
        xml += "    <glob pattern=\"*." + t.ext.toUpper().toUtf8() + "\"/>\n";
        xml += "  </mime-type>\n</mime-info>\n";
        const QString file = dataHome + QStringLiteral("/mime/packages/vorna-") + t.typeName.toLower() +
                             QStringLiteral(".xml");
        bool differs = false;
        // Only a type that reached the disk is counted and listed in the desktop entry.
        if (writeFile(file, xml, &differs)) {
            changed = changed || differs;
            ++written;
            mimes << t.mime;
        }
    }
    if (!mimes.isEmpty()) {
        QByteArray desktop;
        desktop += "[Desktop Entry]\nType=Application\n";
        desktop += "Name=" + n.title.toUtf8() + "\n";
        // The quotes keep a path with spaces in one piece; %f stands for the file being opened.
        desktop += "Exec=\"" + n.exePath.toUtf8() + "\" %f\n";
        desktop += "MimeType=" + mimes.join(QLatin1Char(';')).toUtf8() + ";\n";
        desktop += "Terminal=false\nCategories=Office;Finance;\n";
        bool differs = false;
        // The desktop entry is not part of the returned count, which covers the types alone.
        writeFile(dataHome + QStringLiteral("/applications/vorna.desktop"), desktop, &differs);
        // A missing mime.cache asks for a rebuild even when every file is unchanged.
        changed = changed || differs || !QFileInfo::exists(dataHome + QStringLiteral("/mime/mime.cache"));
        const QString updater =
            changed ? QStandardPaths::findExecutable(QStringLiteral("update-mime-database")) : QString();
        // The pointer is tested last, so the updater starts whether or not the caller wants the
        // answer. The process is not waited for: true means started, not finished.
        if (!updater.isEmpty() && QProcess::startDetached(updater, {dataHome + QStringLiteral("/mime")}) &&
            MimeUpdateAsked)
            *MimeUpdateAsked = true;
    }
    return written;
}
