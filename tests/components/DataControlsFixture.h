#pragma once

// Small tables of their own in the test folder, and the form-like triplet (query, client
// dataset, data source) the data-aware controls are tested on.

#include "components/qoDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"

#include <QApplication>
#include <QSqlQuery>
#include <QtTest>

struct FormData {
    TSQLQuery *Q = nullptr;
    TqoDataSet *X = nullptr;
    TDataSource *ds = nullptr;
    QStringList applied; // one line per change applied to the database
};

// A query, a client dataset over it and a data source, owned by `owner`; every Post and
// Delete is applied at once, as the posting handlers of the program do.
inline FormData *makeTriplet(QObject *owner, const QString &sql, const QString &indexField = QString())
{
    auto *d = new FormData;
    QObject::connect(owner, &QObject::destroyed, [d] { delete d; });
    d->Q = new TSQLQuery(owner);
    d->Q->setSQL(sql);
    d->X = new TqoDataSet(owner);
    d->X->setDataSet(d->Q);
    if (!indexField.isEmpty())
        d->X->AddIndex(QStringLiteral("IDX_") + indexField, indexField, ixCaseInsensitive);
    d->X->AfterPost = [d](TDataSet *ds) {
        d->applied << QStringLiteral("post");
        static_cast<TqoDataSet *>(ds)->ApplyUpdates(0);
    };
    d->X->AfterDelete = [d](TDataSet *ds) {
        d->applied << QStringLiteral("delete");
        static_cast<TqoDataSet *>(ds)->ApplyUpdates(0);
    };
    d->ds = new TDataSource(owner);
    d->ds->setDataSet(d->X);
    d->X->Open();
    if (!indexField.isEmpty())
        d->X->setIndexName(QStringLiteral("IDX_") + indexField);
    return d;
}

inline int countRows(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("FBConnection")));
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Shows and activates a top-level form so that its controls can take the focus.
inline bool showActive(QWidget *form)
{
    form->show();
    QApplication::setActiveWindow(form);
    return QTest::qWaitForWindowActive(form);
}
