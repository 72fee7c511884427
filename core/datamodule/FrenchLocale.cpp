#include "core/datamodule/FrenchLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
    return base;
}
