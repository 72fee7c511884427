#include "stock/documents/InventaireData.h"
#include "core/session/OptionNames.h"

#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/Routines.h"
#include "documents/lineentry/EntryEdits.h"
#include "platform/Exceptions.h"
#include "platform/UserFiles.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <utility>

TInventaireData::TInventaireData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    Codes = new TClientDataSet(this);
    Codes->setObjectName(QStringLiteral("Codes"));
    Codes->FieldDefs() = {
        TFieldDef(QStringLiteral("FAMILLE"), ftInteger), TFieldDef(QStringLiteral("DEPOT"), ftInteger),
        TFieldDef(QStringLiteral("OPDATE"), ftDateTime), TFieldDef(QStringLiteral("Equipe"), ftInteger),
        TFieldDef(QStringLiteral("EC"), ftInteger)};
    Codes->CreateDataSet();
    Codes->Append();
    Codes->FieldByName(QStringLiteral("Equipe"))->setAsInteger(BoundTeam() ? BoundTeam() : 1);
    Codes->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime(0, 0)));
    Codes->FieldByName(QStringLiteral("EC"))->setAsInteger(0);
    Codes->Post();

    auto *l = new TSimpleDataSet(this);
    l->setObjectName(QStringLiteral("Inventaire"));
    l->setConnectionName(TDM::SQLConName);
    l->AddField(QStringLiteral("QC"), ftFloat, 0, fkCalculated);
    l->AddField(QStringLiteral("QCU"), ftFloat, 0, fkCalculated);
    l->AddField(QStringLiteral("eTaille"), ftString, 100, fkCalculated);
    l->AddField(QStringLiteral("eCOULEUR"), ftString, 100, fkCalculated);
    l->AddField(QStringLiteral("CB"), ftString, 100, fkCalculated);
    l->AddIndex(QStringLiteral("REF"), QStringLiteral("REF"), ixCaseInsensitive);
    l->AddIndex(QStringLiteral("D"), QStringLiteral("D"), ixCaseInsensitive);
    l->AddIndex(QStringLiteral("REF_O"), QStringLiteral("REF_O"), ixCaseInsensitive);
    l->OnCalcFields = [this](TDataSet *D) {
        D->FieldByName(QStringLiteral("CB"))
            ->setAsString(m_barcodes.Of(D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), D,
                                        QStringLiteral("PRODUIT")));
        const auto p = Packages(D->FieldByName(QStringLiteral("STOCK"))->AsFloat(),
                                D->FieldByName(QStringLiteral("RECEP"))->Value());
        if (p) {
            D->FieldByName(QStringLiteral("QC"))->setAsFloat(p->first);
            D->FieldByName(QStringLiteral("QCU"))->setAsFloat(p->second);
        }
        // Names are looked up only for rows that have a size or a colour: the lookup may
        // read its list, and the rows are calculated while the grid paints.
        const int taille = D->FieldByName(QStringLiteral("TAILLE"))->AsInteger();
        const int couleur = D->FieldByName(QStringLiteral("COULEUR"))->AsInteger();
        if (taille != 0)
            D->FieldByName(QStringLiteral("eTaille"))->setAsString(SizeName(taille));
        if (couleur != 0)
            D->FieldByName(QStringLiteral("eCOULEUR"))->setAsString(ColourName(couleur));
    };
    // Posting a row writes the team's count: the list itself is never applied.
    l->BeforePost = [this](TDataSet *D) {
        // A row read again after a validation takes what is stored, and writes nothing.
        if (m_rereading)
            return;
        if (D->FieldByName(QStringLiteral("VALID"))->AsInteger() == 1 ||
            (m_stale && !m_fresh.contains(keyAt(D->RecNo() - 1)) && storedValid())) {
            D->Cancel();
            throw EAbort();
        }
        // A refused write leaves the row as typed, so that the operator corrects it.
        const QString t = QString::number(Team());
        writeStored(D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(),
                    D->FieldByName(QStringLiteral("LOT"))->AsInteger(),
                    D->FieldByName(QStringLiteral("E") + t)->Value(),
                    D->FieldByName(QStringLiteral("T") + t)->AsString());
    };
    // The count is in the database already: the list keeps it as read, with nothing pending.
    // (A count file writes its rows in place: it posts none.)
    l->AfterPost = [this](TDataSet *D) {
        if (!m_rereading)
            static_cast<TSimpleDataSet *>(D)->MergeChangeLog();
    };
    // The list as read: nothing a validation changed since is left to read again.
    const auto read = [this](TDataSet *) {
        m_barcodes.Forget();
        m_stale = false;
        m_fresh.clear();
    };
    l->AfterOpen = read;
    l->AfterRefresh = read;
    // After a validation, the rows that come into view are read again (the current row always),
    // rather than the whole list at once.
    l->AfterScroll = [this](TDataSet *D) {
        if (!m_stale || m_rereading)
            return;
        const QPair<int, int> view = RowsInView ? RowsInView() : QPair<int, int>{D->RecNo() - 1, 1};
        try {
            ReadAgain(view.first, view.second);
        } catch (const Exception &) {
            // Left unread: read again when next in view; its count stays refused if validated.
        }
    };
    Inventaire = l;
    dsInventaire = new TDataSource(this);
    dsInventaire->setDataSet(Inventaire);
}

TInventaireData::~TInventaireData()
{
    try {
        dropEvent();
    } catch (...) {
    }
}

int TInventaireData::BoundTeam()
{
    return !IsAdmin() && RightBit(Rights::InventorySecondTeam) ? 2 : 0;
}

std::optional<QPair<double, double>> TInventaireData::Packages(double Stock, const QVariant &Recep)
{
    if (Recep.isNull() || Recep.toDouble() == 0)
        return std::nullopt;
    const double r = Recep.toDouble();
    if (r == 1)
        return QPair<double, double>{Stock, 0};
    const double qc = std::trunc(Stock / r);
    return QPair<double, double>{qc, Stock - qc * r};
}

QList<CountLine> TInventaireData::ReadCountFile(const QString &FileName)
{
    // A count file holds a line per counted item: far below this, whatever the folder.
    constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    const QString unchanged = QStringLiteral("\rAucun comptage n'a été modifié.");
    QString text;
    try {
        text = ReadUserText(FileName, MaxBytes);
    } catch (const Exception &e) {
        throw Exception(e.Message + unchanged);
    }
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    QList<CountLine> r;
    const QStringList lines = SplitTextLines(text);
    for (int n = 1; n <= lines.size(); ++n) {
        const QString &line = lines[n - 1];
        const int comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        CountLine c;
        c.CB = line.left(comma);
        const QString q = line.mid(comma + 1).trimmed();
        if (!q.isEmpty()) {
            bool fits = false;
            const int value = q.toInt(&fits);
            if (!whole.match(q).hasMatch() || !fits)
                throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte (ligne %2).")
                                    .arg(q.left(40))
                                    .arg(n) +
                                unchanged);
            // A count is what stands on the shelf, and no more than a document's line takes.
            if (value < 0)
                throw Exception(QStringLiteral("La quantité %1 de la ligne %2 est négative.").arg(q).arg(n) +
                                unchanged);
            try {
                CheckLineQuantity(value);
            } catch (const Exception &e) {
                throw Exception(QStringLiteral("Ligne %1 : %2").arg(n).arg(e.Message) + unchanged);
            }
            c.QX = value;
        }
        r << c;
    }
    // Nothing read (an empty file, other separators): importing it would set every count of
    // the team to 0.
    if (r.isEmpty())
        throw Exception(
            QStringLiteral("Le fichier %1 ne contient aucune ligne « code-barres,quantité ».").arg(FileName) +
            unchanged);
    return r;
}

int TInventaireData::Team() const
{
    return std::clamp(Codes->FieldByName(QStringLiteral("Equipe"))->AsInteger(), 1, 3);
}

QDate TInventaireData::Date() const
{
    return Codes->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date();
}

void TInventaireData::SetDate(const QDate &Day)
{
    Codes->Edit();
    Codes->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(Day, QTime(0, 0)));
    Codes->Post();
    PrepareInventaire();
}

void TInventaireData::SetTeam(int Team)
{
    // A user bound to one team counts for it only.
    if (BoundTeam() != 0)
        Team = BoundTeam();
    Codes->Edit();
    Codes->FieldByName(QStringLiteral("Equipe"))->setAsInteger(std::clamp(Team, 1, 3));
    Codes->Post();
    PrepareInventaire();
}

void TInventaireData::dropEvent()
{
    const int ec = Codes->FieldByName(QStringLiteral("EC"))->AsInteger();
    if (ec == 0)
        return;
    // A row left behind is only a stale criteria row.
    Statements::Run(QSqlDatabase::database(TDM::SQLConName),
                    QStringLiteral("DELETE FROM EVENTS WHERE CODE=?"), {ec}, nullptr);
}

void TInventaireData::writeStored(int Produit, int Lot, const QVariant &Count, const QString &Text)
{
    const int team = Team();
    const QString sql =
        QStringLiteral("UPDATE OR INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q%1, T%1) VALUES "
                       "(?, ?, ?, ?, ?) MATCHING (PRODUIT, OPDATE, LOT)")
            .arg(team);
    // The count date as bound, made once per date: a count file writes it thousands of times.
    if (const QDate day = Date(); day != m_writeDay) {
        m_writeDay = day;
        m_writeAt = QDateTime(day, QTime(0, 0));
    }
    const QVariant count =
        Count.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(Count.toDouble());
    const auto refused = [](const QSqlError &Error) {
        const QString e = Error.text();
        const QString known = KnownErrorText(e);
        return Exception(known.isEmpty() ? PostRefusedText(e) : known);
    };
    // A count typed on its own is committed on its own, its commit looked at.
    if (!TActionTransaction::Active(TDM::SQLConName)) {
        m_write.reset();
        if (QSqlError error; !Statements::Run(QSqlDatabase::database(TDM::SQLConName), sql,
                                              {Produit, m_writeAt, Lot, count, Text}, &error))
            throw refused(error);
        return;
    }
    // A count file's, inside its transaction: one statement kept prepared per team, as the file
    // writes thousands of rows and preparing each one again costs as much as the write.
    if (!m_write || m_writeTeam != team) {
        m_write = std::make_unique<QSqlQuery>(QSqlDatabase::database(TDM::SQLConName));
        m_write->prepare(sql);
        m_writeTeam = team;
    }
    QSqlQuery &q = *m_write;
    q.addBindValue(Produit);
    q.addBindValue(m_writeAt);
    q.addBindValue(Lot);
    q.addBindValue(count);
    q.addBindValue(Text);
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        m_write.reset();
        throw refused(error);
    }
}

void TInventaireData::PrepareInventaire()
{
    if (Date() < FiscalYearStart())
        return;
    Inventaire->Close();
    m_write.reset();
    // The window's criteria row: the previous one goes, so rows do not pile up.
    dropEvent();
    int ec = 0;
    for (int tries = 0; tries < 20 && ec == 0; ++tries) {
        const int code = int(QRandomGenerator::global()->bounded(50000, 2147483000));
        if (Statements::Run(QSqlDatabase::database(TDM::SQLConName),
                            QStringLiteral("INSERT INTO EVENTS (CODE) VALUES (?)"), {code}, nullptr))
            ec = code;
    }
    Codes->Edit();
    Codes->FieldByName(QStringLiteral("EC"))->setAsInteger(ec);
    Codes->Post();
    RunSqlFile(false, Codes, ExeFolder + QStringLiteral("LocateQueries/MAXDATE.view"),
               QSqlDatabase::database(TDM::SQLConName));
    OpenTemplate(Codes, Inventaire, ExeFolder + QStringLiteral("LocateQueries/Inventaire.sql"), false);
    Inventaire->First();
}

void TInventaireData::SetFilter(int Famille, int Depot)
{
    QString f;
    if (Famille != 0)
        f = QStringLiteral("(FAMILLE=%1)").arg(Famille);
    if (Depot != 0)
        f += (f.isEmpty() ? QStringLiteral("(DEPOT=%1)") : QStringLiteral("AND(DEPOT=%1)")).arg(Depot);
    Inventaire->setFilter(f);
    Inventaire->setFiltered(!f.isEmpty());
}

bool TInventaireData::WriteCount(const QVariant &Count, const QString &Text)
{
    if (!Inventaire->IsEmpty())
        ReadAgain(Inventaire->RecNo() - 1, 1);
    if (Inventaire->IsEmpty() || Inventaire->FieldByName(QStringLiteral("VALID"))->AsInteger() == 1)
        return false;
    const QString t = QString::number(Team());
    Inventaire->Edit();
    try {
        Inventaire->FieldByName(QStringLiteral("E") + t)->setValue(Count);
        Inventaire->FieldByName(QStringLiteral("T") + t)->setAsString(Text);
        Inventaire->Post();
    } catch (...) {
        Inventaire->Cancel();
        throw;
    }
    Inventaire->Resync();
    return true;
}

namespace
{
QStringList barcodesOf(const QList<CountLine> &Lines)
{
    QStringList barcodes;
    barcodes.reserve(Lines.size());
    for (const CountLine &l : Lines)
        barcodes << l.CB.trimmed();
    return barcodes;
}

// A refusal of the validation of a date, or of its cancellation, in French. Either works from
// the stock as it stood when its transaction began: another workstation that moved a counted
// product since then has the write of that product refused (the engine's update conflict, or
// the key of a day's row the movement created). Its movement stands and nothing of the date
// changed: the operator only tries again.
QString dateRefusal(const QSqlError &Error, const QString &Undone)
{
    constexpr int UpdateConflict = -913, DuplicateKey = -803; // the engine's SQL codes
    const int sqlCode = Error.nativeErrorCode().toInt();
    if (sqlCode == UpdateConflict || sqlCode == DuplicateKey)
        return QStringLiteral("Un autre poste a enregistré entre-temps un mouvement de stock d'un produit "
                              "compté : %1\rRéessayez dans un instant.")
            .arg(Undone);
    const QString known = KnownErrorText(Error.text());
    return known.isEmpty() ? Error.text() : known;
}

int productOfLine(const QHash<QString, int> &Products, const CountLine &l)
{
    // Product codes are random keys: half of them are negative.
    const int p = Products.value(l.CB.trimmed(), 0);
    return p == 2147483647 ? 0 : p;
}
} // namespace

QList<TInventaireData::LotQuestion> TInventaireData::lotsToChoose(const QList<CountLine> &Lines,
                                                                  const QHash<QString, int> &Products) const
{
    QSet<int> byLot;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT CODE FROM PRODUITS WHERE (LOT=1) AND (NATURE IN (1, 2))")))
        throw EDatabaseError(q.lastError().text());
    while (q.next())
        byLot.insert(q.value(0).toInt());
    QList<LotQuestion> asked;
    QSet<int> seen;
    for (const CountLine &l : Lines) {
        const int p = productOfLine(Products, l);
        if (p != 0 && byLot.contains(p) && !seen.contains(p)) {
            seen.insert(p);
            asked.append({p, l.CB.trimmed()});
        }
    }
    return asked;
}

QList<TInventaireData::LotQuestion> TInventaireData::LotsToChoose(const QList<CountLine> &Lines)
{
    m_asked.reset();
    AskedFile asked{Lines, ProductsOfBarcodes(barcodesOf(Lines)), {}};
    asked.Questions = lotsToChoose(Lines, asked.Products);
    m_asked = std::move(asked);
    return m_asked->Questions;
}

QStringList TInventaireData::Import(const QList<CountLine> &Lines, bool Global, const QHash<int, int> &Lots,
                                    const std::function<void(int Done, int Total)> &Progress)
{
    Inventaire->setFiltered(false);
    Inventaire->setFilter(QString());
    // A file counted on a validated date: the rows frozen since the list was read are known.
    if (m_stale)
        Inventaire->Refresh();
    if (!Inventaire->IsFetchComplete())
        Inventaire->FetchAll();
    // The products the file names, and the lot each lot-managed one is counted for: a file
    // names no lot, and a count left to lot 0 would empty every real lot at the validation.
    std::optional<AskedFile> asked = std::exchange(m_asked, std::nullopt);
    if (!asked || asked->Lines != Lines) {
        asked = AskedFile{Lines, ProductsOfBarcodes(barcodesOf(Lines)), {}};
        asked->Questions = lotsToChoose(Lines, asked->Products);
    }
    const QHash<QString, int> &products = asked->Products;
    const auto productOf = [&products](const CountLine &l) { return productOfLine(products, l); };
    QHash<int, int> lotOf; // lot-managed product -> the lot counted
    for (const LotQuestion &q : std::as_const(asked->Questions)) {
        if (!Lots.contains(q.Produit))
            throw Exception(
                QStringLiteral("Le produit du code à barres %1 est géré par lot : aucun lot n'a été choisi.")
                    .arg(q.Barcode) +
                QStringLiteral("\rAucun comptage n'a été modifié."));
        lotOf.insert(q.Produit, Lots.value(q.Produit));
    }
    TField *const produit = Inventaire->FieldByName(QStringLiteral("PRODUIT"));
    TField *const lotField = Inventaire->FieldByName(QStringLiteral("LOT"));
    TField *const valid = Inventaire->FieldByName(QStringLiteral("VALID"));
    TField *const counted = Inventaire->FieldByName(QStringLiteral("E") + QString::number(Team()));
    // Where each product's first row stands in the list (a product counted by lot has a row
    // per lot): read from the end, the first row is the one left. Read in place, as walking
    // the list would tell the window of each row and work out each row's packages and names.
    QHash<int, int> firstRow;
    QHash<QPair<int, int>, int> lotRow; // (product, lot) -> row, for the lots chosen
    int rows = 0;
    const auto place = [&] {
        firstRow.clear();
        lotRow.clear();
        rows = Inventaire->RecordCount();
        firstRow.reserve(rows);
        for (int row = rows; row >= 1; --row) {
            const int p = Inventaire->valueAt(row - 1, produit).toInt();
            firstRow.insert(p, row);
            if (lotOf.contains(p))
                lotRow.insert({p, Inventaire->valueAt(row - 1, lotField).toInt()}, row);
        }
    };
    place();
    // A lot made in the lot dialog has no row yet: the list is read again to show it.
    for (auto it = lotOf.cbegin(); it != lotOf.cend(); ++it)
        if (!lotRow.contains({it.key(), it.value()})) {
            Inventaire->Refresh();
            if (!Inventaire->IsFetchComplete())
                Inventaire->FetchAll();
            place();
            break;
        }
    // The count each row ends with: 0 for every row (Global) or for the rows of the file's
    // products, plus what the file counts for it. Computed first, so that each row is
    // written once rather than set to 0 and then counted line after line.
    QStringList missing;
    QMap<int, double> counts; // row -> count, in list order
    QList<int> found;
    found.reserve(Lines.size());
    for (const CountLine &l : Lines) {
        const int p = productOf(l);
        const int row = p == 0              ? 0
                        : lotOf.contains(p) ? lotRow.value({p, lotOf.value(p)}, 0)
                                            : firstRow.value(p, 0);
        found << row;
        if (row == 0)
            missing << l.CB;
        else
            counts[row] = 0;
    }
    if (Global)
        for (int row = 1; row <= rows; ++row)
            counts[row] = 0;
    for (int i = 0; i < Lines.size(); ++i)
        if (found[i] != 0)
            counts[found[i]] += Lines[i].QX;
    // The whole file in one transaction: a refusal half-way leaves every count as it was,
    // and the server commits once instead of once per row (a count file is thousands).
    // The write statement is prepared inside it and dropped with it.
    m_write.reset();
    // A count typed in the list and not posted yet is stored first, as moving to another row does.
    Inventaire->CheckBrowseMode();
    const int total = int(counts.size());
    // Told before the transaction begins: what the window paints then (the rows in view, with
    // their barcodes) is read as any other time.
    if (Progress)
        Progress(0, total);
    {
        // The window is told of the counts once they are stored, from the first row. A row it
        // painted meanwhile would read its barcode inside the file's transaction, where no
        // statement is kept prepared: a grid following the rows written read a statement for
        // nearly every row it showed, more than the writes themselves.
        const TControlsHeld held(Inventaire);
        try {
            TActionTransaction action(TDM::SQLConName);
            // Each count is written to the database and into its row of the list in place, as
            // read: an edit and post of the row would work its calculated fields out again
            // (barcode, packages, names: none depends on a count) and lay the window's grid and
            // row editors out again, which for a file of thousands of rows cost several times the
            // writes. The list keeps no change. A failed file reads the list again from what is
            // stored.
            TField *const text = Inventaire->FieldByName(QStringLiteral("T") + QString::number(Team()));
            QElapsedTimer shown;
            shown.start();
            int done = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                ++done;
                const int row = it.key() - 1;
                // A validated row takes no change.
                if (Inventaire->valueAt(row, valid).toInt() == 1)
                    continue;
                writeStored(Inventaire->valueAt(row, produit).toInt(),
                            Inventaire->valueAt(row, lotField).toInt(), it.value(),
                            Inventaire->valueAt(row, text).toString());
                Inventaire->storeValueAt(row, counted, it.value());
                // The window shows how far the file is during a long one; what the operator types
                // or clicks meanwhile waits for the end of the import.
                if (Progress && shown.elapsed() >= 100) {
                    Progress(done, total);
                    shown.restart();
                }
            }
            action.Commit();
        } catch (...) {
            m_write.reset();
            // The list shows what is stored again: nothing of the file.
            Inventaire->Refresh();
            Inventaire->First();
            throw;
        }
        m_write.reset();
        Inventaire->First();
        Inventaire->DataEvent(deDataSetChange);
    }
    if (Progress)
        Progress(total, total);
    return missing;
}

bool TInventaireData::Validate(const std::function<void(int Done, int Total)> &Progress)
{
    bool counted = false;
    // The date is validated in parts of its products, of about as many counts each, the progress
    // told between them; all in one transaction, so that a refusal in any part validates nothing.
    constexpr int Parts = 16;
    const QDateTime at(Date(), QTime(0, 0));
    m_write.reset();
    {
        TActionTransaction action(TDM::SQLConName);
        const QSqlDatabase db = QSqlDatabase::database(TDM::SQLConName);
        // Each part starts at the product whose count opens it (in code order).
        QList<qint64> starts{std::numeric_limits<int>::min()};
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(
                QStringLiteral(
                    "SELECT DISTINCT MIN(PRODUIT) FROM (SELECT PRODUIT, ROW_NUMBER() OVER (ORDER BY PRODUIT) "
                    "- 1 "
                    "AS N, COUNT(*) OVER () AS T FROM STOCKINIT WHERE OPDATE = ? AND COALESCE(VALID, 0) = 0) "
                    "GROUP BY N * %1 / T ORDER BY 1")
                    .arg(Parts));
            q.addBindValue(at);
            if (!q.exec())
                throw Exception(q.lastError().text());
            // The first part starts at the smallest code whatever its first product.
            for (bool first = true; q.next(); first = false, counted = true)
                if (const qint64 p = q.value(0).toLongLong(); !first && p > starts.last())
                    starts << p;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("EXECUTE PROCEDURE VALIDER_INVENTAIRE_PRODUITS(?, ?, ?, ?)"));
        for (int part = 0; part < starts.size(); ++part) {
            q.addBindValue(OptTypeGest[Gest::InventoryThirdTeamOnly] ? 1 : 0);
            q.addBindValue(at);
            q.addBindValue(int(starts[part]));
            q.addBindValue(part + 1 < starts.size() ? int(starts[part + 1] - 1)
                                                    : std::numeric_limits<int>::max());
            if (!q.exec())
                throw Exception(
                    dateRefusal(q.lastError(), QStringLiteral("l'inventaire n'a pas été validé.")));
            if (Progress)
                Progress(part + 1, int(starts.size()));
        }
        q.finish();
        action.Commit();
    }
    // Every row may have changed (frozen, its book stock and cost): the rows on screen are read
    // again now, the others as they come into view.
    m_stale = true;
    m_fresh.clear();
    const QPair<int, int> view =
        RowsInView ? RowsInView() : QPair<int, int>{Inventaire->IsEmpty() ? 0 : Inventaire->RecNo() - 1, 1};
    ReadAgain(view.first, view.second);
    return counted;
}

qint64 TInventaireData::keyAt(int Row) const
{
    return rowKey(Inventaire->valueAt(Row, Inventaire->FieldByName(QStringLiteral("PRODUIT"))).toInt(),
                  Inventaire->valueAt(Row, Inventaire->FieldByName(QStringLiteral("LOT"))).toInt());
}

bool TInventaireData::storedValid() const
{
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT VALID FROM STOCKINIT WHERE PRODUIT=? AND OPDATE=? AND LOT=?"));
    q.addBindValue(Inventaire->FieldByName(QStringLiteral("PRODUIT"))->AsInteger());
    q.addBindValue(QDateTime(Date(), QTime(0, 0)));
    q.addBindValue(Inventaire->FieldByName(QStringLiteral("LOT"))->AsInteger());
    if (!q.exec())
        throw Exception(q.lastError().text());
    return q.next() && q.value(0).toInt() == 1;
}

void TInventaireData::ReadAgain(int First, int Count)
{
    if (!m_stale || m_rereading || !Inventaire->Active() || Inventaire->IsEmpty() ||
        Inventaire->State() != dsBrowse)
        return;
    const int rows = Inventaire->RecordCount();
    const int current = Inventaire->RecNo() - 1;
    QList<int> wanted;
    const auto want = [&](int Row) {
        if (Row >= 0 && Row < rows && !wanted.contains(Row) && !m_fresh.contains(keyAt(Row)))
            wanted << Row;
    };
    want(current);
    for (int row = First; row < First + Count; ++row)
        want(row);
    if (wanted.isEmpty())
        return;
    // What the count list's template gives a row that a validation changes: whether its count is
    // validated, the book stock at the end of the count date and the cost. The statement lives for
    // this reading only: a prepared SELECT keeps the snapshot it was prepared in until it goes
    // (see SqlDataSet.h), so one kept by the window would show a later validation the rows of an
    // earlier one and hold back the engine's cleanup of every table while the window is open.
    QSqlQuery reread(QSqlDatabase::database(TDM::SQLConName));
    reread.setForwardOnly(true);
    if (!reread.prepare(QStringLiteral(
            "SELECT B.VALID, CAST(COALESCE(A.STOCK, 0) AS NUMERIC(18, 6)), COALESCE(A.CMUP, C.CMUP) "
            "FROM PRODUITS C "
            "LEFT JOIN STOCKINIT B ON B.PRODUIT = C.CODE AND B.LOT = ? AND B.OPDATE = ? "
            "LEFT JOIN INPUTOUTPUT A ON A.PRODUIT = C.CODE AND A.LOT = ? AND A.OPDATE = "
            "(SELECT FIRST 1 I.OPDATE FROM INPUTOUTPUT I WHERE I.PRODUIT = C.CODE AND I.LOT = ? "
            "AND I.OPDATE <= ? ORDER BY I.OPDATE DESC) "
            "WHERE C.CODE = ?")))
        throw Exception(reread.lastError().text());
    struct Read {
        int Row;
        QVariant Valid, Stock, Cmup;
    };
    QList<Read> read;
    const QDateTime at(Date(), QTime(0, 0));
    TField *const produit = Inventaire->FieldByName(QStringLiteral("PRODUIT"));
    TField *const lot = Inventaire->FieldByName(QStringLiteral("LOT"));
    for (int row : std::as_const(wanted)) {
        const QVariant l = Inventaire->valueAt(row, lot);
        reread.addBindValue(l);
        reread.addBindValue(at);
        reread.addBindValue(l);
        reread.addBindValue(l);
        reread.addBindValue(Date());
        reread.addBindValue(Inventaire->valueAt(row, produit));
        if (!reread.exec())
            throw Exception(reread.lastError().text());
        if (reread.next())
            read << Read{row, reread.value(0), reread.value(1), reread.value(2)};
        reread.finish();
    }
    // Its transaction ends here, before the rows are written into the list.
    reread = QSqlQuery();
    // Written into the rows in place: nothing goes to the database, and the list keeps no change;
    // the window is told once.
    m_rereading = true;
    const auto restored = qScopeGuard([this] { m_rereading = false; });
    TField *const valid = Inventaire->FieldByName(QStringLiteral("VALID"));
    TField *const stock = Inventaire->FieldByName(QStringLiteral("STOCK"));
    TField *const cmup = Inventaire->FieldByName(QStringLiteral("CMUP"));
    for (const Read &r : std::as_const(read)) {
        Inventaire->storeValueAt(r.Row, valid, r.Valid);
        Inventaire->storeValueAt(r.Row, stock, r.Stock);
        Inventaire->storeValueAt(r.Row, cmup, r.Cmup);
    }
    for (int row : std::as_const(wanted))
        m_fresh.insert(keyAt(row));
    if (!read.isEmpty())
        Inventaire->DataEvent(deDataSetChange);
}

void TInventaireData::Unvalidate()
{
    // Committed before the list is read again.
    if (QSqlError error; !Statements::Run(QSqlDatabase::database(TDM::SQLConName),
                                          QStringLiteral("EXECUTE PROCEDURE DEVALIDER_INVENTAIRE(?)"),
                                          {QDateTime(Date(), QTime(0, 0))}, &error))
        throw Exception(
            dateRefusal(error, QStringLiteral("la validation de l'inventaire n'a pas été annulée.")));
    PrepareInventaire();
}

QList<QDate> TInventaireData::CountDates() const
{
    QList<QDate> r;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.prepare(
        QStringLiteral("SELECT DISTINCT OPDATE FROM STOCKINIT WHERE OPDATE BETWEEN ? AND ? ORDER BY 1"));
    q.addBindValue(QDateTime(FiscalYearStart(), QTime(0, 0)));
    q.addBindValue(QDateTime(QDate(CurrentYear, 12, 31), QTime(23, 59, 59)));
    if (q.exec())
        while (q.next())
            r << q.value(0).toDate();
    return r;
}
