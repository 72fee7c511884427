#pragma once

#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;

// The central data module: both connections to the open folder, the shared datasets,
// the services of the core and the posting handlers. One instance, `DM`.
//
// Its methods are spread over several .cpp files by theme (TDM_*.cpp); this header is
// the one place that shows it whole. Each theme has its own section below.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // ---- Connections (TDM_Connection.cpp) ---------------------------------------------
    // Both connections always point at the same database file.
    static inline const QString SQLConName = QStringLiteral("FBConnection");
    static inline const QString I3CName = QStringLiteral("I3C");
    QSqlDatabase SQLCon() const;
    QSqlDatabase I3C() const;
    // (Re)opens both connections on the current folder; false, with both connections closed,
    // when either is refused: ConnectionError then says why in French, and the operator is told
    // (TSessionStatus::notice). The library missing raises instead, before anything is touched.
    bool ConnectToDB(bool WithServer);
    QString ConnectionError;
    void CloseConnections();
    bool Connected() const;
    // The French message when the connections were last closed without the server's answer
    // (dropped on this side past the limit); empty otherwise.
    QString LetGoUnanswered() const;

    // ---- Compressed copies (TDM_Archive.cpp) ------------------------------------------
    // A compressed copy (".QVK") is a password-protected ZIP archive holding a folder's
    // database file under its bare name. The password is a workstation setting
    // (ArchivePasswordSetting, core/datamodule/TDM_Archive.h).
    // Stores the files matching Source (a file name or a mask) in Destination, created
    // anew, and checks it: true when every piece inflates back and the archive opens with
    // every entry's size and CRC; false otherwise,
    // with the reason in LastCopyError. Raises when Destination's folder does not exist.
    bool SaveFile(const QString &Source, const QString &Destination);
    // SaveFile of one file, skipped when Destination already holds it: an archive made
    // from it carries the file's modification time and holds one entry of its size.
    bool SaveFileWhenChanged(const QString &Source, const QString &Destination);
    // The name of the archive's last entry, empty when it holds none. Raises on an
    // unreadable archive, a wrong password, or an entry name that is not a bare file name.
    QString ArchiveName(const QString &ArchiveFileName);
    // Extracts the archive's database file into the folder Destination, replacing the file
    // of that name once the new one is whole. Only an archive holding exactly one ".QVB"
    // entry (named ExpectedEntry when given) is accepted, and only when that entry is a
    // company database this program reads and no other workstation has the file open;
    // anything else raises and leaves the folder as it was.
    void RestoreFile(const QString &Source, const QString &Destination,
                     const QString &ExpectedEntry = QString());
    // The archive's progress (a percentage): moves the progress form's bar.
    void ArchiverProgress(double Progress);
    // Saves the open folder's database into ToWhere. The file is frozen for the time of
    // the copy (Firebird's backup lock), so the copy is whole even while others write.
    bool Enregistre(const QString &ToWhere);
    // Restores FromWhere into DbFolder (its entry must be DbName + ".QVB"), then signs in.
    void LoadFromArchive(const QString &FromWhere);
    QString LastCopyError;
    // Runs the sign-in after a restore (TDM::TestMe) until the sign-in is written.
    std::function<void()> SignInAfterRestore;

    // ---- Sign-in and shared datasets (TDM_SignIn.cpp, TDM_DataSets.cpp) --------------
    // The one road from a known folder to a signed-in user: connects, accepts only
    // structure version 131, signs a user in (removable-drive key, else the password
    // dialog) and opens the shared datasets. Refusals raise Exception: numbered message 2
    // (too old, "&Mettre à jour ..." shown) or 3 (too recent), or the real cause when the
    // folder could not be read at all. SignInError keeps the last refusal's text.
    void TestMe();
    static constexpr int RequiredDBVersion = 131;
    QString SignInError;
    // Opens every shared dataset for UserCode; CloseDataSets signs out.
    void OpenDataSets();
    void CloseDataSets();
    // The main window's commands shown and enabled for the signed-in user (or for nobody).
    static void ApplyUserRights();
    // What a library above core forgets when the user signs out (the documents level's last
    // customer payment); registered once when the modules are registered.
    static void AddSignOutStep(std::function<void()> Step);
    // Numbered message 1 when today's calendar year is not the open fiscal year.
    void CheckCalendarYear();
    // The fiscal year opened at sign-in: COURANT, or the pinned EXERCICE of a user other
    // than the administrator; a year outside FirstYear..LastYear falls back to the pinned
    // year when that one lies inside, else to the nearest bound. Note (when given) gets a
    // French sentence whenever the year had to be moved.
    static int ChooseOpenYear(bool Admin, const QVariant &Courant, const QVariant &Exercice, int FirstYear,
                              int LastYear, QString *Note = nullptr);
    // Clears a closing window's shared handlers and closes its client datasets.
    static void UnhookComponents(QObject *Owner);
    static void UnhookFieldLinks(QObject *Owner);
    // The module's datasets in creation order (the order of the sign-in loop).
    QList<class TDataSet *> DataSetsInOrder() const;
    TDataSet *FindDataSet(const QString &Name) const;

    class TSQLQuery *Entreprise = nullptr; // the company row, on I3C
    // Runs the database's procedures a window asks for by name (the import costs), on the main connection.
    class TStoredProc *MYPROC = nullptr;
    class TSimpleDataSet *Agents = nullptr; // the signed-in user's row (without the password)
    TSimpleDataSet *Users = nullptr, *Produits = nullptr, *Emballages = nullptr, *Familles = nullptr,
                   *Couleurs = nullptr, *Taille = nullptr, *Marques = nullptr, *TPrix = nullptr,
                   *TCasse = nullptr, *TIC = nullptr, *MP = nullptr, *Devises = nullptr, *FJ = nullptr,
                   *Secteurs = nullptr, *Regions = nullptr, *PCX = nullptr, *PFX = nullptr,
                   *Caisses = nullptr, *Lots = nullptr, *CB = nullptr, *Charges = nullptr,
                   *ChargesBE = nullptr, *Facture = nullptr, *Itineraires = nullptr, *PT = nullptr,
                   *TC = nullptr, *Chauffeurs = nullptr, *Flotte = nullptr, *MX = nullptr, *Tables = nullptr,
                   *Delegates = nullptr, *DELEGUES = nullptr, *Fournisseurs = nullptr, *Tiers = nullptr,
                   *Groupes = nullptr, *Serveurs = nullptr;
    // Tag -1: opened from the "LocateQueries" templates at sign-in or on demand.
    TSimpleDataSet *Depots = nullptr, *Destinations = nullptr, *PX = nullptr, *ATX = nullptr, *MH = nullptr,
                   *CaissesBanques = nullptr, *CTX = nullptr, *TX = nullptr, *Units = nullptr,
                   *Structures = nullptr, *DI = nullptr, *Destination = nullptr;
    class TqoDataSet *Params = nullptr, *Alertes = nullptr, *A = nullptr, *Paliers = nullptr, *CCE = nullptr;
    TqoDataSet *CX = nullptr, *FX = nullptr, *FM = nullptr, *FC = nullptr, *Transitaires = nullptr; // Tag -1
    // Tag -2: in-memory tables.
    class TClientDataSet *NaturesP = nullptr, *TMarge = nullptr, *DocumentsF = nullptr,
                         *EtatsPaiement = nullptr, *DBTime = nullptr, *Exercices = nullptr,
                         *Imprimante = nullptr, *Events = nullptr;
    TSQLQuery *NextID = nullptr, *ForcedID = nullptr; // key generators, on I3C

private:
    bool CreateSharedDataSets();
    void RegisterSignInServices();
    bool SignInWithDriveKey(); // true when a key user was found and signed in
    QList<TDataSet *> m_dataSetOrder;
    // The server did not answer the last goodbye: the connections were dropped on this side.
    bool m_closedUnanswered = false;
    // Built with the members above, whichever constructor runs.
    bool m_sharedDataSetsCreated = CreateSharedDataSets();

public:
    // ---- Posting handlers and error translation (TDM_Posting.cpp, TDM_Errors.cpp) ----
    // Applies a posted record at once (AfterPost): repairs key and number clashes, merges a
    // record changed meanwhile on the server, re-reads the record; a refusal comes back as an
    // Exception with a French text (the change undone unless the dataset's Tag is 2).
    // Tag 1 (a code drawn by the program) is back to 0 afterwards.
    void SAUVEGARDE(TDataSet *DataSet);
    // Applies a deletion at once (AfterDelete); a refused one comes back, with its message.
    void AfterDelete(TDataSet *DataSet);
    // Post errors: a record duplicating a key of the cache (DBERR_KEYVIOL).
    void RandomValues(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    void VAUTOERRORS(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    void ChImportPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    void APostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    // Server refusals met by ApplyUpdates.
    void ReconcileError(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                        TReconcileAction &Action);
    void RandomReconcile(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                         TReconcileAction &Action);
    void AUTOERRORS(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                    TReconcileAction &Action);
    void U_Error(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                 TReconcileAction &Action);
    void NoErrors(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                  TReconcileAction &Action);
    void AReconcileError(TClientDataSet *DataSet, EReconcileError &E, TUpdateKind UpdateKind,
                         TReconcileAction &Action);
    // The generic code lists (a live query over GC): post and delete errors.
    void TreatEdited(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    void TreatDeleted(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    // The handler profiles forms attach to their client datasets.
    enum TPostingProfile {
        ppIncrementedKeys,     // SAUVEGARDE, AfterDelete, VAUTOERRORS, AUTOERRORS
        ppMasterData,          // SAUVEGARDE, AfterDelete, RandomValues, ReconcileError
        ppRandomKeys,          // SAUVEGARDE, AfterDelete, RandomValues, RandomReconcile
        ppPlainTables,         // SAUVEGARDE, AfterDelete, NoErrors
        ppDuplicatesSkipped,   // SAUVEGARDE, AfterDelete, ChImportPostError, NoErrors
        ppMaintenanceVouchers, // SAUVEGARDE, AfterDelete, RandomValues, U_Error
        ppReportCriteria       // SAUVEGARDE, AfterDelete, APostError, AReconcileError
    };
    void AttachPostingHandlers(TClientDataSet *DataSet, TPostingProfile Profile, bool WithAfterDelete = true);
    // The generic code lists' profile on their query (post and delete errors only).
    void AttachCodeListHandlers(TDataSet *DataSet);
    // Commission steps: a divisor that is empty or not above 0 becomes 1.
    void PaliersBeforePost(TDataSet *DataSet);

    // ---- Keys, prices, codes and balances (TDM_Keys.cpp, TDM_Codes.cpp) --------------
    // (Free routines of the same services: core/datamodule/TDM_Keys.h.)
    // The next key of a kind of record (NEXT_ID on I3C; natures 2, 71 and 112 fall back to
    // FORCE_GENERATOR beyond the 32-bit range). Database errors propagate.
    int NextSequence(int Nature);
    int ForcedSequence(int Nature);
    // The stamp duty of a payment of TTC by payment mode MPX, in whole units; 0 when the
    // mode bears none. Computed on the amount in exact cents.
    int Timbre(double TTC, int MPX);
    // Automatic codes of the record being created in DataSet, in the company's formats;
    // empty when no free code is left (or no format is set).
    QString CodeTiers(TDataSet *DataSet);
    QString CodeGroupe(TDataSet *DataSet);
    QString CodeProduit(TDataSet *DataSet);
    // A new EAN-8 (ENTREPRISE.CB 0) or EAN-13 (CB 1) barcode after the company's prefix.
    QString CodeABarres();
    // A user's name (empty when unknown); a customer's tariff (1 when none).
    QString NomDuCommercial(int Commercial);
    int PrixClient(int Code);
    // Re-reads the current product of Produits (its average cost and stock).
    void CalcCMUP();
    // Calculated fields and events of the module's own datasets.
    void CaissesCalcFields(TDataSet *DataSet);
    void CaissesBanquesCalcFields(TDataSet *DataSet);
    void FXCalcFields(TDataSet *DataSet);
    void CCECalcFields(TDataSet *DataSet);
    void EntrepriseCalcFields(TDataSet *DataSet);
    void EventsCalcFields(TDataSet *DataSet);
    void EntrepriseBeforePost(TDataSet *DataSet);
    void ExercicesAfterOpen(TDataSet *DataSet);
    void ExercicesAfterPost(TDataSet *DataSet);
    TSQLQuery *QCommercial = nullptr, *QPrixClient = nullptr;

private:
    // Wires the handlers and calculated fields above to the module's datasets, once they
    // are built (declared after them, so it runs after CreateSharedDataSets).
    bool WireDataModuleHandlers();
    bool m_dataModuleHandlersWired = WireDataModuleHandlers();

public:
    // ---- Report criteria (TDM_Reports.cpp) ---------------------------------------------
    // Writes the criteria record Events as a new EVENTS row (through A) and copies the
    // row's CODE back into Events.CODE. Raises when the row cannot be written.
    void AppendEvent();

    // ---- Data-module services (TDM_Services.cpp) ---------------------------------------
    // The program's look on a form, frame or control and everything it owns (fonts,
    // hints, grid columns, the "ESTABLISHEDBY" and "DT" fields).
    static void ApplyFormLook(QObject *C);
    // The same, unless it was already given (the main window gives it as it docks a window).
    static void ApplyFormLookOnce(QObject *C);
    // The look on a part made after its window was given it (a page built when first shown);
    // nothing while the window has not been given it, as the part will be with the window.
    static void ApplyFormLookToPart(QWidget *Part);
    // Brings a shared dataset up to date: filter cleared, pending edit cancelled (and the
    // pending changes of a simple dataset dropped), re-read; a closed one is put on its
    // connection and opened. Database errors propagate.
    static void RefreshDataSet(TDataSet *D);
    // Puts the closed queries and simple datasets owned by C on the main connection.
    static void ReconnectDataSets(QObject *C);
    // Lends a form's record navigator to the main window's bar, or takes it back.
    static void BindNavigatorBar(QObject *L);
    static void UnbindNavigatorBar();
    // Small lookups over the shared datasets (located, refreshed once when missing).
    void LocateProduct(int Code);
    QString CashDeskName(int Code);
    double ClientMajoration(int Code);
    // The GROUPE of a third party; 0 when empty or unknown.
    int Groupe(int Client);

    // (TDM_Services2.cpp)
    // Plain text of a text held as rich text (Qt HTML, or RTF in older folders) or as plain
    // text; Text receives it as well. A text that cannot be read gives "(reason)".
    static QString BlobToPlainText(TField *Field, QString &Text);
    static QString StoredTextToPlainText(const QString &Stored);
    // The company name ENTREPRISE.RSENTREPRISE as plain text; empty while no company row
    // is open.
    QString GetRS();
    // Refuses (Exception, French message) a third party that is a prospect or misses a
    // field the company requires (ENTREPRISE.FIELDS). Query failures propagate.
    static void CheckClientFields(int Code);
    // Whether a product already in the document is changed (4, "Modifier"), added to its
    // quantities (1) or dropped (2, also when the dialog is closed without a choice). The
    // windows' IPostingAnswers asks; while none is registered the entry is dropped (2).
    static int AskDuplicateLine();
    static int YearOfDate(const QDate &Date);
    // The font of the desktop's message boxes.
    static class QFont SystemMessageFont();
    // Grid columns by field name (letter case ignored). A column of a data-aware grid
    // (QTableView over a TDataSetTableModel) is a model column; a hidden one counts as
    // removed.
    static bool IsBoundColumnOf(const class TFieldColumn *Column, const QString &Name);
    static bool IsColumnOf(const TFieldColumn *Column, const QString &Name);
    static bool IsBoundColumnOf(class QTableView *Grid, int Column, const QString &Name);
    static bool IsColumnOf(QTableView *Grid, int Column, const QString &Name);
    static void SetGridColumnTitle(class TProGrid *Grid, const QString &FieldName, const QString &Caption);
    static void SetGridColumnTitle(QTableView *Grid, const QString &FieldName, const QString &Caption);
    // Removes the first column of FieldName; the grid keeps its width.
    static void DeleteGridColumn(TProGrid *Grid, const QString &FieldName);
    static void DeleteGridColumn(QTableView *Grid, const QString &FieldName);

signals:
    // The caption of the main window's folder button follows the connection.
    void folderCaptionChanged(const QString &caption);
};

extern TDM *DM;
