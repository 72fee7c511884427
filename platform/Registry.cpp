/*
 * Offers a registry-like tree of keys and values on top of an INI file. Paths are normalised and
 * matched against the stored names without regard to case; OpenKey keeps the resolved path in
 * m_path, and the value methods work below it. Without an open key, reads give empty or default
 * results and writes are ignored. Each Registry object has its own settings and open key, and the
 * static helpers make one for a single access.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString g_fileName;

QString normalise(QString path)
{
    // Either slash is accepted, and empty parts vanish: "\Software\\ZQ\" becomes "Software/ZQ".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

QString findIgnoringCase(const QStringList &names, const QString &name)
{
    // Returns the name as stored, not as asked for; empty means no match.
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

// The settings hold the database and copy passwords once they are changed: the file (and a
// folder made for it) is for the user alone, whatever the umask. The file is created
// before the settings write it, and they keep the mode of a file that exists.
void makePrivate(const QString &file)
{
    const QFileInfo info(file);
    const QString dir = info.absolutePath();
    // The mode is set only on a folder created here; one that already exists keeps its own.
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // No O_TRUNC, so existing settings survive the open. O_NOFOLLOW makes it fail on a symbolic
    // link, whose target is then left alone.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        struct stat st {
        };
        // Only a regular file open to group or others is changed: 0644 masked with 0700 becomes
        // 0600.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
            ::fchmod(fd, st.st_mode & 0700);
        ::close(fd);
    }
}

} // namespace

QString Registry::fileName()
{
    // A name set by the program wins, then the environment variable, then the user's configuration
    // folder.
    if (g_fileName.isEmpty()) {
        const QString env = qEnvironmentVariable("VORNA_REGISTRY_FILE");
        if (!env.isEmpty())
            return env;
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/ZQ/VORNA.ini");
    }
    return g_fileName;
}

void Registry::setFileName(const QString &path)
{
    g_fileName = path;
}

Registry::Registry()
{
    makePrivate(fileName());
    // The file is chosen at construction, so setFileName affects only objects made afterwards.
    m_settings = std::make_unique<QSettings>(fileName(), QSettings::IniFormat);
}

Registry::~Registry()
{
    m_settings->sync();
}

// Walks the key path one component at a time, matching each against the existing
// keys without regard to case so "SOFTWARE\ZQ" and "Software\ZQ" are one key.
QString Registry::resolveKey(const QString &keyPath, bool create) const
{
    const QStringList parts = normalise(keyPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved;
    QSettings &s = *m_settings;
    // Turns false at the first missing part, since nothing below it can exist. With only
    // "Software" stored, "SOFTWARE\ZQ" gives "Software/ZQ" when create is set and an empty text
    // otherwise. Nothing is written here: a new key reaches the file with its first value.
    bool exists = true;
    for (const QString &part : parts) {
        QString found;
        if (exists) {
            s.beginGroup(resolved);
            found = findIgnoringCase(s.childGroups(), part);
            s.endGroup();
        }
        if (found.isEmpty()) {
            if (!create)
                return QString();
            exists = false;
            found = part;
        }
        resolved = resolved.isEmpty() ? found : resolved + QLatin1Char('/') + found;
    }
    if (resolved.isEmpty())
        return QString();
    return resolved;
}

bool Registry::OpenKey(const QString &keyPath, bool create)
{
    // The path is taken from the root, not from the open key. On failure the key opened before
    // stays open.
    const QString r = resolveKey(keyPath, create);
    if (r.isEmpty())
        return false;
    m_path = r;
    return true;
}

void Registry::CloseKey()
{
    // sync() writes pending changes and also picks up those made to the file by others.
    m_settings->sync();
    m_path.clear();
}

bool Registry::KeyExists(const QString &keyPath) const
{
    return !resolveKey(keyPath, false).isEmpty();
}

QString Registry::valueKey(const QString &name) const
{
    // Callers check first that a key is open. Reusing the stored spelling makes a write to "PATH"
    // replace an existing "Path" instead of adding a second value.
    m_settings->beginGroup(m_path);
    QString found = findIgnoringCase(m_settings->childKeys(), name);
    m_settings->endGroup();
    if (found.isEmpty())
        found = name;
    return m_path + QLatin1Char('/') + found;
}

bool Registry::ValueExists(const QString &name) const
{
    if (m_path.isEmpty())
        return false;
    return m_settings->contains(valueKey(name));
}

QString Registry::ReadString(const QString &name) const
{
    if (m_path.isEmpty())
        return QString();
    return m_settings->value(valueKey(name)).toString();
}

int Registry::ReadInteger(const QString &name, int def) const
{
    if (!ValueExists(name))
        return def;
    bool ok = false;
    const int v = m_settings->value(valueKey(name)).toInt(&ok);
    // Text that is no whole number, such as "12a", gives the default, as a missing value does.
    return ok ? v : def;
}

bool Registry::ReadBool(const QString &name, bool def) const
{
    if (!ValueExists(name))
        return def;
    // The default serves only for a missing value: "TRUE" reads as true, while "yes" or an empty
    // text reads as false.
    const QString v = m_settings->value(valueKey(name)).toString().trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true");
}

void Registry::WriteString(const QString &name, const QString &value)
{
    if (m_path.isEmpty())
        return;
    m_settings->setValue(valueKey(name), value);
}

void Registry::WriteInteger(const QString &name, int value)
{
    if (m_path.isEmpty())
        return;
    m_settings->setValue(valueKey(name), value);
}

void Registry::WriteBool(const QString &name, bool value)
{
    if (m_path.isEmpty())
        return;
    // Stored as 1 or 0, the number form that ReadBool accepts.
    m_settings->setValue(valueKey(name), value ? 1 : 0);
}

bool Registry::DeleteValue(const QString &name)
{
    if (!ValueExists(name))
        return false;
    m_settings->remove(valueKey(name));
    return true;
}

bool Registry::DeleteKey(const QString &keyPath)
{
    const QString r = resolveKey(keyPath, false);
    if (r.isEmpty())
        return false;
    // Removes the whole group, with its values and the keys below it.
    m_settings->remove(r);
    return true;
}

QStringList Registry::GetValueNames() const
{
    if (m_path.isEmpty())
        return {};
    m_settings->beginGroup(m_path);
    // Only values directly under the open key are listed, in their stored spelling.
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    return keys;
}

QStringList Registry::GetKeyNames() const
{
    if (m_path.isEmpty())
        return {};
    m_settings->beginGroup(m_path);
    const QStringList keys = m_settings->childGroups();
    m_settings->endGroup();
    return keys;
}

QString Registry::readValue(const QString &keyPath, const QString &name)
{
    // An empty result can mean a missing key, a missing value or an empty one.
    Registry r;
    if (!r.OpenKey(keyPath, false))
        return QString();
    return r.ReadString(name);
}

void Registry::writeValue(const QString &keyPath, const QString &name, const QString &value)
{
    // The destructor syncs, so the value is sent to the file before this returns.
    Registry r;
    if (r.OpenKey(keyPath, true))
        r.WriteString(name, value);
}

QString FolderKeyPath()
{
    return QStringLiteral("Software/ZQ/QVK");
}
