#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The workstation's settings, kept under the same key paths and value names as the
// original's per-user registry ("Software\ZQ\QVK", "SOFTWARE\ZQ\COMPTOIR\Afficheur", ...),
// in one INI file under the user's configuration folder. Key paths may be written with
// "\" or "/"; key and value names are matched without regard to letter case, as the
// registry does.
class Registry
{
public:
    Registry();
    ~Registry();

    // Opens a key below the user's root. Without create, a missing key gives false.
    bool OpenKey(const QString &keyPath, bool create);
    void CloseKey();
    QString CurrentPath() const { return m_path; }

    bool KeyExists(const QString &keyPath) const;
    bool ValueExists(const QString &name) const;
    QString ReadString(const QString &name) const; // empty when absent
    int ReadInteger(const QString &name, int def = 0) const;
    bool ReadBool(const QString &name, bool def = false) const;
    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    bool DeleteValue(const QString &name);
    bool DeleteKey(const QString &keyPath);
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

    // One-line helpers for the common case of a single value.
    static QString readValue(const QString &keyPath, const QString &name);
    static void writeValue(const QString &keyPath, const QString &name, const QString &value);

    // The file behind every Registry; tests point it at a temporary file.
    static QString fileName();
    static void setFileName(const QString &path);

private:
    QString resolveKey(const QString &keyPath, bool create) const;
    QString valueKey(const QString &name) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_path; // resolved group, '/'-separated, empty when no key is open
};

// The folder key of the program: "Software\ZQ\" followed by the compressed-copy extension.
QString FolderKeyPath();
