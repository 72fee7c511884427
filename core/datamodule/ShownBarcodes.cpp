/*
 * Answers barcode lookups from a cache, filled in batches of up to 100 products taken from the
 * list being painted. Each product of a batch is first cached as empty, then the rows read replace
 * that with its shortest usable barcode.
 */
#include "core/datamodule/ShownBarcodes.h"

#include "core/datamodule/TDM.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/DataSet.h"

#include <QSqlError>
#include <QStringList>
#include <QVariantList>

namespace
{
// Kept prepared for one size, the batch filled up with the product asked.
constexpr int Batch = 100;

QString batchSql()
{
    return QStringLiteral("SELECT PRODUIT, CODEBARRE FROM CODEBARRE WHERE PRODUIT IN (%1)")
        .arg(QStringList(Batch, QStringLiteral("?")).join(u','));
}
} // namespace

void TShownBarcodes::PrepareRead()
{
    if (DM && DM->Connected())
        CommittedReads::Prepare(TDM::SQLConName, batchSql(), QVariantList(Batch, 0));
}

QString TShownBarcodes::Of(int Produit, TDataSet *List, const QString &Key)
{
    if (Produit == 0 || Produit == 2147483647)
        return QString();
    if (const auto it = m_known.constFind(Produit); it != m_known.constEnd())
        return *it;
    QVariantList codes{Produit};
    // Entered empty before the read, so a product without a barcode is not queried again and
    // repeated list rows join the batch once.
    m_known.insert(Produit, QString());
    if (const TField *key = List && List->Active() ? List->FindField(Key) : nullptr)
        for (int row = 0, rows = List->RecordCount(); row < rows && codes.size() < Batch; ++row) {
            const int c = List->valueAt(row, key).toInt();
            if (c != 0 && c != 2147483647 && !m_known.contains(c)) {
                codes << c;
                m_known.insert(c, QString());
            }
        }
    // The statement has 100 placeholders: with 3 products to read, the asked code fills the other
    // 97, and repeats inside IN add no rows.
    while (codes.size() < Batch)
        codes << Produit;
    QSqlError error;
    const bool read = CommittedReads::Select(
        TDM::SQLConName, batchSql(), codes, 2,
        [this](const QVector<QVariant> &Row) {
            const QString cb = Row.at(1).toString().trimmed();
            if (cb.isEmpty() || cb.size() >= 52)
                return true;
            QString &shown = m_known[Row.at(0).toInt()];
            // On equal lengths the lower text wins, so the row order does not matter: of 456, 0012
            // and 123, 123 is kept.
            if (shown.isEmpty() || cb.size() < shown.size() || (cb.size() == shown.size() && cb < shown))
                shown = cb;
            return true;
        },
        &error);
    if (!read) {
        // Asked again the next time the row is painted.
        for (const QVariant &c : std::as_const(codes))
            m_known.remove(c.toInt());
        return QString();
    }
    return m_known.value(Produit);
}
