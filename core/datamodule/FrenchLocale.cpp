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
