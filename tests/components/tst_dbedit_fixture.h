#pragma once

// A small table of the test's own in a fresh copy of the template folder, read through the
// same chain as the data frames: a query, a client dataset over it whose every Post is
// applied at once (as TDM.SAUVEGARDE does), and a data source for the controls.

#include "components/qoDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"

#include <QtTest>

inline const QString kFixtureTable = QStringLiteral("T_FICHE");

inline bool createFicheTable(TestFolder &folder)
{
    if (!folder.open(QStringLiteral("FBConnection")).isOpen())
        return false;
    return folder.exec(QStringLiteral("CREATE TABLE T_FICHE (CODE INTEGER NOT NULL PRIMARY KEY, "
                                      "NOM VARCHAR(40), COURT VARCHAR(12), QTE NUMERIC(15,3), "
                                      "NOTE BLOB SUB_TYPE TEXT, LOGO BLOB SUB_TYPE BINARY)"));
}

// Puts the two rows back as each test expects them.
inline bool fillFicheTable(TestFolder &folder)
{
    return folder.exec(QStringLiteral("DELETE FROM T_FICHE")) &&
           folder.exec(QStringLiteral("INSERT INTO T_FICHE (CODE, NOM, COURT, QTE, NOTE) VALUES "
                                      "(1, 'Café du port', 'court', 12.5, 'Première ligne')")) &&
           folder.exec(QStringLiteral("INSERT INTO T_FICHE (CODE, NOM, COURT, QTE, NOTE) VALUES "
                                      "(2, 'Brasserie', NULL, 3, NULL)"));
}

inline QVariant storedValue(const QString &column, int code)
{
    return SelectValue(QStringLiteral("FBConnection"),
                       QStringLiteral("SELECT %1 FROM T_FICHE WHERE CODE = ?").arg(column), {code});
}

struct FicheData {
    explicit FicheData(QObject *owner)
    {
        query = new TSQLQuery(owner);
        query->setSQL(QStringLiteral("SELECT * FROM T_FICHE ORDER BY CODE"));
        ds = new TqoDataSet(owner);
        ds->setDataSet(query);
        ds->AfterPost = [](TDataSet *d) {
            if (static_cast<TqoDataSet *>(d)->ApplyUpdates(0) != 0)
                throw Exception(QStringLiteral("refusé"));
        };
        source = new TDataSource(owner);
        source->setDataSet(ds);
        ds->Open();
    }
    TField *field(const char *name) const { return ds->FieldByName(QLatin1String(name)); }
    TSQLQuery *query;
    TqoDataSet *ds;
    TDataSource *source;
};

// Types Text into Widget as key presses carrying the characters (accents included).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const int key = c.toUpper().unicode() < 0x7F ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
