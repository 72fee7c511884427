#include "core/datamodule/KeyRead.h"

#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

QVariantList TKeyRead::Row(const QVariant &Key)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_query) {
            m_query = std::make_shared<QSqlQuery>(ConnectionByName(TDM::SQLConName));
            m_query->setForwardOnly(true);
            if (!m_query->prepare(QString::fromLatin1(m_sql)))
                RaiseSqlError(m_query->lastError());
            QTimer::singleShot(0, m_owner, [this] { m_query.reset(); });
        }
        m_query->bindValue(0, Key);
        if (m_query->exec()) {
            QVariantList row;
            if (m_query->next())
                for (int c = 0; c < m_query->record().count(); ++c)
                    row << m_query->value(c);
            m_query->finish();
            return row;
        }
        // The statement kept may have lost its connection meanwhile: prepared afresh once.
        const QSqlError failed = m_query->lastError();
        m_query.reset();
        if (attempt == 1)
            RaiseSqlError(failed);
    }
    return {};
}

QString TKeyedTexts::Text(int Key)
{
    if (Key == 0)
        return QString();
    auto it = m_texts.constFind(Key);
    if (it == m_texts.constEnd())
        it = m_texts.insert(Key, m_read.Row(Key).value(0).toString());
    return *it;
}
