#pragma once

// The statement log a program writes when VORNA_STATEMENT_LOG names a file (see
// platform/data/Statements.cpp): read from outside the program, so that a bench that drives the
// shipped executable knows what each action of the operator sent, and can replay it bare.

#include "bench/data/BenchRun.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

class BenchStatementLog
{
public:
    explicit BenchStatementLog(const QString &Path) : m_path(Path) {}
    QString Path() const { return m_path; }

    // What was logged from now on is what the next Take gives.
    void Skip()
    {
        QFile f(m_path);
        m_offset = f.exists() ? f.size() : 0;
        m_partial.clear();
    }
    // The statements logged since the last Skip or Take, those of the main thread only unless
    // Every (a list counted aside on another thread keeps nobody waiting).
    QList<BenchStatement> Take(bool Every = false)
    {
        QList<BenchStatement> taken;
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(m_offset))
            return taken;
        QByteArray text = m_partial + f.readAll();
        m_offset = f.pos();
        // A line being written as it is read waits for the next Take.
        const qsizetype end = text.lastIndexOf('\n');
        m_partial = text.mid(end + 1);
        text.truncate(end + 1);
        for (const QByteArray &line : text.split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!Every && !o.value(QStringLiteral("main")).toBool())
                continue;
            BenchStatement s;
            s.sql = o.value(QStringLiteral("sql")).toString();
            for (const QJsonValue &v : o.value(QStringLiteral("values")).toArray())
                s.values << Value(v.toArray());
            taken << s;
        }
        return taken;
    }

    // A logged value as the program bound it.
    static QVariant Value(const QJsonArray &V)
    {
        const QString kind = V.at(0).toString();
        const QJsonValue v = V.at(1);
        if (kind == QLatin1String("i"))
            return v.isString() ? QVariant(v.toString().toLongLong()) : QVariant(v.toInt());
        if (kind == QLatin1String("f"))
            return v.toDouble();
        if (kind == QLatin1String("d"))
            return QDate::fromString(v.toString(), Qt::ISODate);
        if (kind == QLatin1String("t"))
            return QTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (kind == QLatin1String("dt"))
            return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (kind == QLatin1String("b"))
            return QByteArray::fromBase64(v.toString().toLatin1());
        if (kind == QLatin1String("n"))
            return QVariant();
        return v.toString();
    }

private:
    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_partial;
};
