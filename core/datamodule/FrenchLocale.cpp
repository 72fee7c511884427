#include "core/datamodule/FrenchLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace
{
// The file dialog's type column: Qt's French catalogue has no entries for it ("Folder" was
// shown).
class FileTypesInFrench : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return QString();
        static const struct {
            const char *Source;
            const char *French;
        } words[] = {{"Folder", "Dossier"},     {"File Folder", "Dossier"}, {"File", "Fichier"},
                     {"%1 File", "Fichier %1"}, {"Drive", "Lecteur"},       {"Shortcut", "Raccourci"},
                     {"Alias", "Alias"},        {"Unknown", "Inconnu"}};
        for (const auto &w : words)
            if (qstrcmp(source, w.Source) == 0)
                return QString::fromUtf8(w.French);
        return QString();
    }
};
} // namespace

bool InstallFrench()
{
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    if (!QCoreApplication::instance())
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const char *catalogue : {"qtbase", "qscintilla"}) {
        auto *t = new QTranslator(QCoreApplication::instance());
        if (t->load(french, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(t);
            base = base || QLatin1String(catalogue) == QLatin1String("qtbase");
        } else {
            delete t;
        }
    }
    QCoreApplication::installTranslator(new FileTypesInFrench(QCoreApplication::instance()));
    return base;
}

void MakeSystemDatesFrench()
{
    // Qt reads the system's locale from the environment once, the first time it is asked;
    // the C library reads it when the application object is made. The dates are set French
    // for the first reading only, so that the C library still finds locales the machine has.
    const char *const categories[] = {"LC_ALL", "LC_TIME"};
    QByteArray saved[2];
    bool had[2];
    for (int i = 0; i < 2; ++i) {
        had[i] = qEnvironmentVariableIsSet(categories[i]);
        saved[i] = qgetenv(categories[i]);
    }
    if (!saved[0].isEmpty()) {
        // LC_ALL would override the dates: its value goes to each other category instead.
        for (const char *other : {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES"})
            qputenv(other, saved[0]);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "fr_FR.UTF-8");
    (void)QLocale::system().name();
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            qputenv(categories[i], saved[i]);
        else
            qunsetenv(categories[i]);
    }
}
