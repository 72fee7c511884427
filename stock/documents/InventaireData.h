#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/ShownBarcodes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class TClientDataSet;
class TDataSource;
class TqoDataSet;

// One line of a count file: a barcode and a whole quantity.
struct CountLine {
    QString CB;
    int QX = 0;
    bool operator==(const CountLine &) const = default;
};

// The data side of the inventory counts: the count list of a date (book stock beside the
// three teams' counts), the writing of a team's count, the count files, and the database's
// validation of a date.
class TInventaireData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TInventaireData(QObject *parent = nullptr);
    ~TInventaireData() override;

    // The team a user is bound to: 2 for a user other than the administrator holding the
    // right of the second team's count, 0 (free choice) otherwise.
    static int BoundTeam();
    // Book stock in whole packages and the units left over; nothing when there is no
    // packaging quantity.
    static std::optional<QPair<double, double>> Packages(double Stock, const QVariant &Recep);
    // The lines of a count file; a quantity that is not a whole number refuses the whole
    // file (nothing is counted). Lines without a comma are left out.
    static QList<CountLine> ReadCountFile(const QString &FileName);

    // Re-reads the list for the date and team of Codes (a new criteria row each time; the
    // previous one goes).
    void PrepareInventaire();
    void SetDate(const QDate &Day);
    void SetTeam(int Team);
    int Team() const;
    QDate Date() const;
    // Family and depot filter (0: all).
    void SetFilter(int Famille, int Depot);

    // Writes the current row's count and text for the current team; a validated row takes
    // no change. False when nothing was written.
    bool WriteCount(const QVariant &Count, const QString &Text);
    // A lot-managed product a count file counts, with the first barcode of the file naming it:
    // a file names no lot, so the window asks the operator which lot its count goes to.
    struct LotQuestion {
        int Produit = 0;
        QString Barcode;
    };
    // The lot-managed products of a count file, each once, in the file's order.
    // The import of the same lines that follows takes the products found here.
    QList<LotQuestion> LotsToChoose(const QList<CountLine> &Lines);
    // Counts a count file into the list: Global sets every listed row to 0 first, otherwise
    // only the rows of the file's products. Returns the barcodes no listed product carries.
    // A lot-managed product's count goes to its lot in Lots (product -> lot); a product
    // without one there refuses the file before any count changes. Progress is told the rows
    // done (of all) at the start, every tenth of a second or so, and at the end.
    QStringList Import(const QList<CountLine> &Lines, bool Global, const QHash<int, int> &Lots = {},
                       const std::function<void(int Done, int Total)> &Progress = {});

    // The database's validation of the date (team 3 only under the company option), in a few
    // parts of the products, one transaction for all: Progress is told each part done (of
    // all). A refusal is raised in French, nothing validated. The list is not read again:
    // its rows are read again as they come into view (RowsInView), the current row always.
    // False when the date had no count to validate.
    bool Validate(const std::function<void(int Done, int Total)> &Progress = {});
    void Unvalidate();
    // The rows of the list on screen (first, count; 0-based in the list's view), which the
    // validated rows are read again for as the list moves; none: the current row alone.
    std::function<QPair<int, int>()> RowsInView;
    // Reads again the rows the validation changed among First..First+Count-1 and the current
    // row: whether they are validated, their book stock and cost.
    void ReadAgain(int First, int Count);
    // The dates of the fiscal year that have counts.
    QList<QDate> CountDates() const;

    TClientDataSet *Codes = nullptr;
    TqoDataSet *Inventaire = nullptr;
    TDataSource *dsInventaire = nullptr;

private:
    void dropEvent();
    QList<LotQuestion> lotsToChoose(const QList<CountLine> &Lines, const QHash<QString, int> &Products) const;
    // The file last asked about: its lines, the products of their barcodes and the lots to
    // choose. Its import takes them rather than read the barcodes again (a statement for a few
    // dozen lines), and its lots were chosen for those products.
    struct AskedFile {
        QList<CountLine> Lines;
        QHash<QString, int> Products;
        QList<LotQuestion> Questions;
    };
    std::optional<AskedFile> m_asked;
    // Writes one row's count and text for the current team into STOCKINIT.
    void writeStored(int Produit, int Lot, const QVariant &Count, const QString &Text);
    std::unique_ptr<QSqlQuery> m_write;
    int m_writeTeam = 0;
    QDate m_writeDay;
    QDateTime m_writeAt;
    // The barcode column of the list.
    TShownBarcodes m_barcodes;
    // After a validation, every row may have changed since the list was read: each is read again
    // as it comes into view (product and lot); until then its count is refused when stored as
    // validated.
    bool m_stale = false;
    QSet<qint64> m_fresh; // read again since
    bool m_rereading = false;
    static qint64 rowKey(int Produit, int Lot) { return (qint64(Produit) << 32) | quint32(Lot); }
    qint64 keyAt(int Row) const;
    // Whether the current row is validated in the database, for a row not read again yet.
    bool storedValid() const;
};
