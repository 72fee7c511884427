#pragma once

#include <QDate>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The import of another company's data into the open folder: products, customers,
// suppliers and the documents of a period. Keys and numbers of documents stay the source's;
// every other reference is translated into the open folder's own records by label (the
// Create... routines), created when missing.
//
// The source is checked whole before the first row is written: a compressed copy must hold
// one database entry with a bare name, and the database must open, be of this program's
// version and hold the tables the import reads. Values reach the statements as bound
// parameters, never inside the SQL text.
class TImportRun : public QObject
{
    Q_OBJECT
public:
    explicit TImportRun(QObject *parent = nullptr);
    ~TImportRun() override;

    struct Options {
        bool Produits = false, Prix = false, PMP = false, Designation = false, OldPrices = false,
             Formules = false, CodeBarre = false;
        bool Clients = false, Fournisseurs = false;
        bool Livraisons = false, Entrees = false, DossiersImport = false, Factures = false,
             Reglements = false;
    };
    Options Opt;
    QDate Debut, Fin;
    // Where a compressed copy is unpacked (default: "qolma/Temp/" of the local application data).
    QString TempFolder;
    // The latest statements sent, in order; SaveLog writes them all ("UI.txt").
    QStringList Log;
    static constexpr int KeptLogLines = 1000;
    // Documents written in one transaction.
    static constexpr int DocumentsPerBatch = 100;
    std::function<void(const QString &Label, int Position, int Maximum)> OnProgress;

    // Checks and opens the source; raises Exception with the French refusal, before any
    // row is written. Returns false for a file of another kind (nothing happens).
    bool OpenSource(const QString &FileName);
    // The whole import (the source open).
    void Execute();
    void CloseSource();
    // Writes every statement of the run to FileName; false when it cannot be written.
    bool SaveLog(const QString &FileName);

    // ---- Matching of references -------------------------------------------------------------
    int CreateTiers(const QVariant &Code);
    int CreateGroupe(const QVariant &Code);
    int CreateREGION(const QVariant &Code);
    int CreateSECTEUR(const QVariant &Code);
    int CreateFT(const QVariant &Code);
    int CreateMarque(const QVariant &Code);
    int CreateCAISSE(const QVariant &Code);
    int CreateMP(const QVariant &Code);
    int CreatePRIX(const QVariant &Code);
    int CreateTIC(const QVariant &Code);
    QVariant CreateCHARGE(const QVariant &Code);
    int CreateTaille(const QVariant &Code);
    int CreateCouleur(const QVariant &Code);
    int CreateFamille(const QVariant &Code);
    int CreateDECOUPAGE(const QVariant &Code);
    int CreateLOT(const QVariant &Product, const QVariant &Lot);
    // The source product Code: found by REF and NATURE or created, then its options.
    int CreatePRODUIT(int Code);
    void CreateAllPrices();
    int MaxRG(int Customer);

    QSqlDatabase Source() const;

private:
    struct Label;
    int findOrCreate(const Label &L, const QVariant &Code);
    int matchLabel(const Label &L, int code);
    int matchTiers(int code);
    // The destination product of a source product, without its options (lots need only the key).
    int productKey(int Code);
    QVariant destProduct(const QVariant &Ref, const QVariant &Nature);
    void run();
    void log(const QString &Line);
    QSqlQuery &statement(bool Destination, const QString &Sql);
    QSqlRecord destRecord(const QString &Table);
    void beginBatch();
    // Ends a document (or product, customer, payment): the batch is committed when full, or
    // when Last.
    void endDocument(bool Last = false);
    void abandonBatch();
    void forEachSourceRow(const QString &Sql, const QVariantList &Binds, const QString &Label,
                          const std::function<void(const QSqlRecord &Row)> &Each);
    QSqlRecord sourceRow(const QString &Sql, const QVariantList &Binds = {});
    QList<QSqlRecord> sourceRows(const QString &Sql, const QVariantList &Binds = {});
    QVariant destValue(const QString &Sql, const QVariantList &Binds = {});
    void destExec(const QString &Sql, const QVariantList &Binds = {});
    // Appends a destination row: the non-null same-named columns of Src, then Set; Skip
    // never copied. Computed columns are left out.
    void insertRow(const QString &Table, const QSqlRecord &Src, const QHash<QString, QVariant> &Set,
                   const QSet<QString> &Skip = {});
    int newKey(const QString &Table, const QString &KeyColumn = QStringLiteral("CODE"));
    QSet<QString> computedColumns(const QString &Table);
    void importDocuments(int Kind);
    void importPayments();
    void importFileSatellites(int Code);
    void progress(const QString &Label, int Position, int Maximum);

    QString m_connection;
    QString m_unpacked;
    bool m_pricesCreated = false;
    QHash<int, int> m_products, m_tiers;
    QHash<QString, QHash<int, int>> m_labels;
    QSet<int> m_productsInProgress;
    QHash<QString, QSet<QString>> m_computed;
    QHash<QString, QSqlRecord> m_records;
    QHash<QString, QSqlQuery> m_sourceStatements, m_destStatements;
    QFile m_logFile;
    bool m_inBatch = false;
    int m_batchDocuments = 0;
};
