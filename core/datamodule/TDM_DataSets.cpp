/*
 * Creates the datasets that the program shares, fills them at sign-in and empties them at
 * sign-out. CreateSharedDataSets gives them their connection, SQL and tag and records their order
 * in m_dataSetOrder, which the other methods walk. OpenDataSets reads them in that order, derives
 * the company options, the user's rights and the open year from the rows, then opens the search
 * lists from their templates. CloseDataSets saves pending typing first, then closes the lists in
 * reverse order and the connections last. The tag steers the opening: -1 is skipped by the main
 * loop, -2 is a table in memory.
 */
#include "core/datamodule/TDM.h"
#include "core/session/OptionNames.h"
#include "core/datamodule/TDM_Keys.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/SignIn.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/SessionStatus.h"
#include "components/qoProgressBar.h"
#include "core/datamodule/ProgressLink.h"
#include "core/datamodule/UDataServices.h"
#include "core/contracts/FormRegistry.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/QuitSignals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/SideCounts.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <vector>
#include <QToolButton>

// Once set, it takes over the progress display: ShowSignInProgress and CloseSignInProgress do
// nothing, and SignInProgress passes on its texts whatever Draw says.
std::function<void(const QString &Gras, const QString &Simple)> SignInProgressHook;
// Once set, it receives the sign-in notices in place of the session's notice signal.
std::function<void(const QString &Text)> SignInNoticeHook;

// Pairs a dataset's object name, looked up with FindDataSet, with a file of the LocateQueries
// folder. The datasets named here carry the tag -1, so that the main loop of OpenDataSets leaves
// them to the template loop at its end. Renaming a dataset in CreateSharedDataSets means renaming
// it here too.
const TSignInTemplate SignInTemplates[12] = {
    {"Destinations", "Destinations.sql"},
    {"MH", "MH.sql"},
    {"FC", "FC.sql"},
    {"FM", "FM.sql"},
    {"FX", "FX.sql"},
    {"PX", "PX.sql"},
    {"Transitaires", "Transitaires.sql"},
    {"CX", "CX.sql"},
    {"CaissesBanques", "CB.sql"},
    {"CTX", "CTX.sql"},
    {"ATX", "ATX.sql"},
    {"Depots", "Depots.sql"},
};

void ShowSignInProgress()
{
    if (SignInProgressHook)
        return;
    ProgressBar(-1);
    ProgressShow();
    // Lets the bar be painted while the sign-in holds the main thread. User input stays in the
    // queue, so a click cannot start something on lists that are half open.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CloseSignInProgress()
{
    if (SignInProgressHook)
        return;
    ProgressClose();
}

namespace
{

void homeMessage(const QString &text)
{
    emit TSessionStatus::instance().homeMessage(text);
}

TFieldDef def(const char *name, TFieldType type, int size = 0)
{
    TFieldDef d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    d.Size = size;
    return d;
}

int yearOfField(TField *f)
{
    // A missing or empty date gives 0, which OpenDataSets takes as no first year recorded.
    if (!f || f->IsNull())
        return 0;
    return f->AsDateTime().date().year();
}

// The sign-in opens, and the sign-out closes, some seventy lists, most of them in a few
// milliseconds: drawing each one's name, with the main window's drawing that waited, took
// longer than reading most of the lists. Every name is written; the form is drawn when the
// last drawing has been up a tenth of a second, which the eye follows as well.
class ListsProgress
{
public:
    void Say(const QString &Gras, const QString &Name)
    {
        const bool draw = !m_drawn.isValid() || m_drawn.hasExpired(100);
        SignInProgress(Gras, Name, draw);
        // Started after the drawing, so the tenth of a second counts from its end: a slow drawing
        // does not call for the next one at once.
        if (draw)
            m_drawn.start();
    }

private:
    // Not valid until first started, which makes the first name drawn without waiting.
    QElapsedTimer m_drawn;
};

} // namespace

// With Draw false the text is only handed to the bar and no events are processed, so the call
// costs little between two drawings.
void SignInProgress(const QString &Gras, const QString &Simple, bool Draw)
{
    if (SignInProgressHook) {
        SignInProgressHook(Gras, Simple);
        return;
    }
    ProgressWrite(Gras, Simple, Draw);
    if (Draw)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SignInNotice(const QString &Text)
{
    if (SignInNoticeHook)
        SignInNoticeHook(Text);
    else
        emit TSessionStatus::instance().notice(Text);
}

// Tells a folder whose structure lacks something from one that could not be read for another
// reason. OpenDataSets offers the upgrade command in the first case only.
bool IsStructureError(const QString &ServerText, int SqlCode)
{
    if (SqlCode == -204 || SqlCode == -206)
        return true;
    // The server's text is searched as well, for an error that arrives with another code.
    return ServerText.contains(QStringLiteral("Table unknown"), Qt::CaseInsensitive) ||
           ServerText.contains(QStringLiteral("Column unknown"), Qt::CaseInsensitive) ||
           ServerText.contains(QStringLiteral("Procedure unknown"), Qt::CaseInsensitive);
}

// ---- The shared datasets ------------------------------------------------------------------------

namespace
{
// The shared lists read their rows in packets as they are used (a lookup that misses reads
// on): the sign-in does not load 100,000 products or barcodes before the main window can
// be used. Small tables fit in the first packet.
constexpr int SharedPacketRecords = 200;
} // namespace

bool TDM::CreateSharedDataSets()
{
    // One object holds both the list and its query. The query gets the list's name with a Q in
    // front, so the two can be told apart by object name.
    const auto simple = [this](const char *name, const QString &sql, int tag = 0) {
        auto *d = new TSimpleDataSet(this);
        d->setObjectName(QString::fromLatin1(name));
        d->InnerQuery()->setObjectName(QStringLiteral("Q") + QString::fromLatin1(name));
        d->setConnectionName(SQLConName);
        d->setCommandText(sql);
        d->setTag(tag);
        d->setPacketRecords(SharedPacketRecords);
        // The order of creation is the order of opening at sign-in, and its reverse at sign-out:
        // moving a line below changes both.
        m_dataSetOrder.append(d);
        return d;
    };
    // Here the query and the list are two objects, both owned by the data module. The SQL is given
    // to each, and only the list is entered in m_dataSetOrder; CloseDataSets reaches the query
    // through its search of the module's children.
    const auto qo = [this](const char *name, const QString &sql, int tag = 0) {
        auto *q = new TSQLQuery(this);
        q->setObjectName(QStringLiteral("Q") + QString::fromLatin1(name));
        q->setConnectionName(SQLConName);
        q->setPacketRecords(-1);
        q->setSQL(sql);
        auto *d = new TqoDataSet(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDataSet(q);
        d->setQueryText(sql);
        d->setTag(tag);
        d->setPacketRecords(SharedPacketRecords);
        m_dataSetOrder.append(d);
        return d;
    };
    // No connection and no SQL: the columns must be given here, because the tag -2 makes
    // OpenDataSets build the table from them with CreateDataSet instead of reading a server.
    const auto memory = [this](const char *name, const QList<TFieldDef> &defs) {
        auto *d = new TClientDataSet(this);
        d->setObjectName(QString::fromLatin1(name));
        d->FieldDefs() = defs;
        d->setTag(-2);
        m_dataSetOrder.append(d);
        return d;
    };
    // The order of these two columns matters: fillPickList appends its rows by position, code
    // first and label second.
    const QList<TFieldDef> pickList = {def("CODE", ftInteger), def("LIBELLE", ftString, 100)};

    // Uses the second connection, unlike the lists. The main opening loop takes client datasets
    // only, so OpenDataSets opens this query by name before it.
    Entreprise = new TSQLQuery(this);
    Entreprise->setObjectName(QStringLiteral("Entreprise"));
    Entreprise->setConnectionName(I3CName);
    Entreprise->setSQL(QStringLiteral("select *\nfrom ENTREPRISE"));
    // Names the table to write to, as OpenDataSets edits and posts this row when the barcode
    // prefix is empty.
    Entreprise->setUpdateTableName(QStringLiteral("ENTREPRISE"));
    m_dataSetOrder.append(Entreprise);
    // Not entered in m_dataSetOrder: FindDataSet and the opening and closing loops do not see it.
    MYPROC = new TStoredProc(this);
    MYPROC->setObjectName(QStringLiteral("MYPROC"));
    MYPROC->setConnectionName(SQLConName);

    // The password stays out of the user's shared row: it is read only where it is
    // checked (Passwords.h). The column list is set at sign-in from the table's columns.
    Agents = simple("Agents",
                    QStringLiteral("select CODE, COMMERCIAL\r\nfrom COMMERCIAUX\r\nWHERE CODE=:COMMERCIAL"));
    // Every user, but with code and name only, so no password travels with the list.
    Users = simple("Users", QStringLiteral("select CODE, COMMERCIAL\r\nfrom COMMERCIAUX"));
    Params = qo("Params", QStringLiteral("SELECT * FROM PARAMS"));
    Alertes = qo("Alertes", QStringLiteral("SELECT * FROM ALERTES"));
    A = qo("A", QStringLiteral("SELECT * FROM EVENTS"));
    Paliers =
        qo("Paliers", QStringLiteral("SELECT * FROM PALIERS\r\nWHERE (TIERS=0) AND (PRODUIT=2147483647)"));
    CCE = qo("CCE", QStringLiteral("SELECT * FROM CCE"));
    Produits = simple("Produits", QStringLiteral("SELECT * FROM PX"));
    Emballages = simple(
        "Emballages", QStringLiteral("SELECT CODE, REF, D, STOCK, CMUP\r\nFROM PRODUITS\r\nWHERE NATURE=2"));
    Familles = simple("Familles", QStringLiteral("SELECT CODE, LIBELLE, MASTER\r\nFROM FAMILLE"));
    Couleurs = simple("Couleurs", QStringLiteral("SELECT * FROM COULEURS"));
    Taille = simple("Taille", QStringLiteral("SELECT * FROM TAILLE"));
    Marques = simple("Marques", QStringLiteral("SELECT * FROM MARQUES\r\nWHERE CODE<>0"));
    TPrix = simple("TPrix", QStringLiteral("SELECT * FROM TPRIX"));
    TCasse = simple("TCasse", QStringLiteral("SELECT * FROM TCASSE\r\nWHERE CODE<>2147483647"));
    TIC = simple("TIC", QStringLiteral("SELECT * FROM TIC\r\nWHERE CODE<>0"));
    MP = simple("MP", QStringLiteral("SELECT * FROM MP\r\nWHERE CODE<>2147483647"));
    Devises = simple("Devises", QStringLiteral("SELECT * FROM DEVISES"));
    FJ = simple("FJ", QStringLiteral("SELECT * FROM FJ"));
    Secteurs = simple("Secteurs", QStringLiteral("SELECT * FROM SECTEURS"));
    Regions = simple("Regions", QStringLiteral("SELECT * FROM REGIONS\r\nWHERE CODE<>2147483647"));
    PCX = simple("PCX", QStringLiteral("SELECT * FROM PCX"));
    PFX = simple("PFX", QStringLiteral("SELECT * FROM PFX"));
    Caisses = simple("Caisses", QStringLiteral("SELECT * FROM CAISSES"));
    Lots = simple(
        "Lots",
        QStringLiteral("SELECT LOT, PRODUIT, NUMERO, TAILLE, COULEUR, EXTENSION, EXPDATE, MANUFACTUREDATE\r\n"
                       "FROM LOTS"));
    CB = simple("CB", QStringLiteral("select * from CODEBARRE"));
    Charges =
        simple("Charges", QStringLiteral("SELECT * FROM CHARGES\r\nWHERE (CODE<>2147483647) AND (CODE<>0)"));
    ChargesBE =
        simple("ChargesBE",
               QStringLiteral(
                   "SELECT * FROM CHARGES\r\nWHERE (CODE<>2147483647) AND (CODE<>0) AND (LOT IN (0, 1))"));
    Facture = simple("Facture", QStringLiteral("SELECT CODE, NUMERO, PREFIXE, COMPLEMENT\r\nFROM FACTURE"));
    Itineraires = simple("Itineraires", QStringLiteral("SELECT * FROM ITINERAIRE"));
    PT = simple("PT", QStringLiteral("SELECT * FROM PT"));
    TC = simple("TC", QStringLiteral("SELECT * FROM TC"));
    Chauffeurs = simple("Chauffeurs", QStringLiteral("SELECT * FROM CHAUFFEURS\r\nWHERE CODE<>2147483647"));
    Flotte = simple("Flotte", QStringLiteral("SELECT * FROM FLOTTE"));
    MX = simple("MX", QStringLiteral("SELECT DISTINCT MATRICULE\r\nFROM DOTATIONS"));
    Tables = simple("Tables", QStringLiteral("SELECT * FROM TABLES"));
    Delegates = simple("Delegates", QStringLiteral("SELECT * FROM DELEGATE"));
    DELEGUES = simple("DELEGUES",
                      QStringLiteral("SELECT * FROM CLIENTS\r\nWHERE (FRCLT IN (2, 3, 6)) OR (DELEGUE=1)"));
    Fournisseurs = simple("Fournisseurs", QStringLiteral("SELECT * FROM CLIENTS\r\nWHERE FRCLT IN (0, -1)"));
    Tiers = simple("Tiers", QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM, MOUVEMENT\r\nFROM CLIENTS"));
    Groupes = simple("Groupes", QStringLiteral("SELECT * FROM GROUPES\r\nWHERE CODE<>0"));
    Serveurs = simple("Serveurs", QStringLiteral("SELECT * FROM CLIENTS\r\nWHERE (FRCLT=4) AND (TFX=3)"));
    // The first of the lists with the tag -1. Those named in SignInTemplates are opened at the end
    // of the sign-in, and one that fails there is only reported, where a failure in the main loop
    // refuses the folder.
    Depots = simple("Depots", QStringLiteral("SELECT * FROM DEPOTS"), -1);
    Destinations = simple("Destinations", QStringLiteral("SELECT * FROM DESTINATION\r\nWHERE CODE<>0"), -1);
    // Four lists start from this same text; what tells them apart at sign-in is the template file
    // each is opened with.
    const QString tiersList = QStringLiteral("SELECT CODE, MOUVEMENT, PRINCIPAL, RSOUNOM\r\nFROM CLIENTS");
    CX = qo(
        "CX",
        QStringLiteral("SELECT CODE, MOUVEMENT, PRINCIPAL, RSOUNOM, COMMERCIAL, TCHARGEMENT\r\nFROM CLIENTS"),
        -1);
    FX = qo("FX", tiersList, -1);
    FM = qo("FM", tiersList, -1);
    FC = qo("FC", tiersList, -1);
    Transitaires = qo("Transitaires", tiersList, -1);
    PX = simple("PX", QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM, MOUVEMENT AS SOLDE\r\nFROM CLIENTS"),
                -1);
    ATX = simple("ATX", QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM, MOUVEMENT AS SOLDE\r\nFROM CLIENTS"),
                 -1);
    MH = simple(
        "MH",
        QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM, MOUVEMENT, COMMERCIAL, TCHARGEMENT\r\nFROM CLIENTS"),
        -1);
    CaissesBanques = simple("CaissesBanques", QStringLiteral("SELECT * FROM CAISSES"), -1);
    CTX = simple("CTX", QStringLiteral("SELECT TX FROM CTX"), -1);
    // This list and the next four (Units, Structures, DI and Destination) have the tag -1 and no
    // entry in SignInTemplates: neither loop of OpenDataSets opens them, and its end does not mean
    // that they hold rows.
    TX = simple(
        "TX",
        QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM, FRCLT, MOUVEMENT AS SOLDE, MAJORATION, GRILLE, "
                       "COMMERCIAL AS DC\r\nFROM CLIENTS"),
        -1);
    Units = simple("Units", QStringLiteral("SELECT * FROM CLIENTS\r\nWHERE FRCLT=2"), -1);
    Structures = simple("Structures", QStringLiteral("SELECT * FROM CLIENTS\r\nWHERE FRCLT=8"), -1);
    DI = simple("DI", QStringLiteral("SELECT * FROM DEPOTS_I"), -1);
    Destination = simple("Destination", QStringLiteral("SELECT * FROM DESTINATION"), -1);
    NaturesP = memory("NaturesP", pickList);
    TMarge = memory("TMarge", pickList);
    DocumentsF = memory("DocumentsF", pickList);
    EtatsPaiement = memory("EtatsPaiement", pickList);
    DBTime = memory("DBTime", pickList);
    Exercices = memory("Exercices", {def("EXERCICE", ftInteger)});
    Imprimante = memory("Imprimante", {def("File", ftString, 2000), def("TAG", ftString, 4)});
    // The criteria record mirrors the columns of EVENTS: AppendEvent copies it field by field, by name.
    // AGENT and VERSION are calculated fields added with the data module's handlers.
    {
        QList<TFieldDef> criteria = {def("CODE", ftInteger)};
        // Grouped by type only. As the copy goes by name, the order inside the list is free, but
        // the spelling is not.
        for (const char *n :
             {"GROUPE",     "DELEGUE",   "UNIT",         "CAISSE",      "FOURNISSEUR", "PRODUIT",
              "CHARGE",     "CLIENT",    "FAMILLETIERS", "FAMILLE",     "MARQUE",      "DECOUPAGE",
              "REGION",     "ACTIVITY",  "EMBALLAGE",    "DESTINATION", "QTE",         "MP",
              "STRUCTURE",  "USER",      "TARIF",        "LOT",         "DISPONIBLE",  "DEPOT",
              "ITINERAIRE", "CHAUFFEUR", "MATRICULE",    "PT",          "TC",          "EVACUATION"})
            criteria.append(def(n, ftInteger));
        for (const char *n : {"POIDS", "LARGEUR", "LONGUEUR"})
            criteria.append(def(n, ftFloat));
        for (const char *n : {"ATERME", "COMPTANT", "STOCKDISPONIBLE"})
            criteria.append(def(n, ftSmallint));
        for (const char *n : {"DEBUT", "FIN", "DATEDEBUT", "DATEFIN", "OPDATE"})
            criteria.append(def(n, ftDateTime));
        criteria.append(def("MX", ftString, 300));
        Events = memory("Events", criteria);
    }
    // A server procedure read through a select, with NATURE as its parameter. Like Entreprise it
    // works on the second connection, and CloseDataSets closes it after the lists.
    NextID = new TSQLQuery(this);
    NextID->setObjectName(QStringLiteral("NextID"));
    NextID->setConnectionName(I3CName);
    NextID->setSQL(QStringLiteral("SELECT CODE\nFROM NEXT_ID(:NATURE)"));
    NextID->setTag(-1);
    m_dataSetOrder.append(NextID);
    ForcedID = new TSQLQuery(this);
    ForcedID->setObjectName(QStringLiteral("ForcedID"));
    ForcedID->setConnectionName(I3CName);
    ForcedID->setSQL(QStringLiteral("SELECT CODE\nFROM FORCE_GENERATOR(:NATURE)"));
    m_dataSetOrder.append(ForcedID);

    // Local indexes of the shared lists (ascending on one field, named like it).
    const auto index = [](TDataSet *d, const QString &name, const QString &field, bool select) {
        // Adding an index does not sort the list: it keeps its order until the index is selected,
        // here when select is true, or later by its name.
        d->AddIndex(name, field);
        if (select)
            d->setIndexName(name);
    };
    index(DI, QStringLiteral("DEPOT"), QStringLiteral("DEPOT"), true);
    index(Depots, QStringLiteral("DEPOT"), QStringLiteral("DEPOT"), true);
    index(Charges, QStringLiteral("D"), QStringLiteral("D"), true);
    index(Flotte, QStringLiteral("MATRICULE"), QStringLiteral("MATRICULE"), true);
    index(Chauffeurs, QStringLiteral("NAME"), QStringLiteral("NAME"), true);
    for (TDataSet *d :
         {static_cast<TDataSet *>(Itineraires), static_cast<TDataSet *>(TC), static_cast<TDataSet *>(PT)})
        index(d, QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"), true);
    index(Units, QStringLiteral("PRINCIPAL"), QStringLiteral("PRINCIPAL"), false);
    index(Units, QStringLiteral("RSOUNOM"), QStringLiteral("RSOUNOM"), false);
    // The customers window lists the groups by name.
    index(Groupes, QStringLiteral("RSOUNOM"), QStringLiteral("RSOUNOM"), false);
    index(Taille, QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"), false);
    index(Users, QStringLiteral("COMMERCIAL"), QStringLiteral("COMMERCIAL"), false);
    index(Couleurs, QStringLiteral("COULEUR"), QStringLiteral("COULEUR"), false);
    // The name and the field differ here: the index CAISSE sorts on LIBELLE, and so does
    // DESTINATION below. Code that selects an index must use the index name.
    index(Caisses, QStringLiteral("CAISSE"), QStringLiteral("LIBELLE"), false);
    index(Marques, QStringLiteral("MARQUE"), QStringLiteral("MARQUE"), false);
    index(Destinations, QStringLiteral("DESTINATION"), QStringLiteral("LIBELLE"), false);

    RegisterSignInServices();
    return true;
}

QList<TDataSet *> TDM::DataSetsInOrder() const
{
    return m_dataSetOrder;
}

// Case is ignored, so two names that differ only by case would both give the dataset created
// first. An unknown name gives null.
TDataSet *TDM::FindDataSet(const QString &Name) const
{
    for (TDataSet *d : m_dataSetOrder)
        if (d->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// ---- Opening ----------------------------------------------------------------------------------

namespace
{

// The columns of the user's row that the program shares: every column but the secrets.
QString agentsSql(const QString &connectionName)
{
    QStringList columns;
    // Takes the connection as it is, without opening it: OpenDataSets calls this only once it is
    // connected.
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    q.setForwardOnly(true);
    // The columns are read from Firebird's own description of the table, so a column added to
    // COMMERCIAUX is shared without a change here. A new secret column would be shared as well
    // unless its name is added to the test below.
    if (q.exec(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                              "WHERE RDB$RELATION_NAME='COMMERCIAUX' ORDER BY RDB$FIELD_POSITION"))) {
        while (q.next()) {
            // System names can come padded with spaces, and a padded name would slip past the two
            // comparisons that keep the secrets out.
            const QString c = q.value(0).toString().trimmed();
            if (c.compare(QStringLiteral("MOTDEPASSE"), Qt::CaseInsensitive) != 0 &&
                c.compare(QStringLiteral("P2"), Qt::CaseInsensitive) != 0)
                columns.append(QuoteIdentifier(c));
        }
    }
    // When the description could not be read, the two columns set at creation keep the statement
    // valid.
    if (columns.isEmpty())
        columns = {QStringLiteral("CODE"), QStringLiteral("COMMERCIAL")};
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral("\r\nfrom COMMERCIAUX\r\nWHERE CODE=:COMMERCIAL");
}

void fillPickList(TClientDataSet *d, const QList<QPair<int, const char *>> &rows)
{
    // Emptied first, so that filling the list again does not double its rows.
    d->EmptyDataSet();
    for (const auto &[code, label] : rows)
        d->AppendRecord({code, QString::fromUtf8(label)});
}

int intField(TDataSet *d, const char *name)
{
    // A closed or empty dataset and a missing column all give 0. Settings can thus be read from a
    // folder that lacks them, but the caller cannot tell a missing value from a recorded 0.
    if (!d || !d->Active() || d->IsEmpty())
        return 0;
    TField *f = d->FindField(QString::fromLatin1(name));
    return f ? f->AsInteger() : 0;
}

} // namespace

// Failures end in three ways. Without a connection it returns with DataSetsOpen false and the
// folder's name cleared. When the company's row or a list of the main loop cannot be read,
// everything is closed again and an exception carries SignInError. A search list that fails at the
// end only gives a notice, and the user stays signed in.
void TDM::OpenDataSets()
{
    emit folderCaptionChanged(DbName.toUpper() + QStringLiteral("   "));
    homeMessage(QStringLiteral("Chargement en cours ..."));
    // Also serves as the success mark of the loop below: it stays true until the first failure.
    DataSetsOpen = true;
    LastBLCode = 0;
    LastInvoiceCode = 0;
    LastBCCCode = 0;

    // Two connections already open are used again. When ConnectToDB fails it has told the reason
    // itself, so nothing more is said here.
    if (!Connected() && !ConnectToDB(false)) {
        DbFolder.clear();
        DbName.clear();
        DataSetsOpen = false;
        return;
    }
    ShowSignInProgress();
    ListsProgress progress;

    QString failedName, failedText;
    bool structureFailure = false;
    try {
        // The statement is set before its parameter is given a value, since COMMERCIAL is a
        // parameter of that statement. The list itself is opened in its turn by the loop.
        Agents->setCommandText(agentsSql(SQLConName));
        Agents->InnerQuery()->ParamByName(QStringLiteral("COMMERCIAL"))->setAsInteger(UserCode);
        if (!Entreprise->Active())
            Entreprise->Open();
    } catch (const Exception &e) {
        // Does not leave yet: the loop still runs, because a list with a structure error would
        // change both the message and the remedy offered.
        DataSetsOpen = false;
        failedName = QStringLiteral("Entreprise");
        failedText = e.Message;
    }

    for (TDataSet *d : m_dataSetOrder) {
        if (d->Tag() == -1)
            continue;
        auto *client = qobject_cast<TClientDataSet *>(d);
        if (!client)
            continue;
        if (d->Tag() == -2) {
            // Creates the table empty. One that is still active is kept with its rows.
            if (!client->Active())
                client->CreateDataSet();
            continue;
        }
        progress.Say(QStringLiteral("Ouverture de la table"), d->objectName());
        if (client->Active())
            continue;
        try {
            client->Open();
        } catch (const EDatabaseError &e) {
            // The first failure is the one reported, unless a later one is the first structure
            // error. If Params is locked and Alertes lacks a column, the message names Alertes and
            // the upgrade is offered.
            if (DataSetsOpen || (!structureFailure && IsStructureError(e.Message, e.ErrorCode))) {
                failedName = d->objectName();
                failedText = e.Message;
                structureFailure = IsStructureError(e.Message, e.ErrorCode);
            }
            // The remaining lists are still tried, in search of such a structure error.
            DataSetsOpen = false;
        } catch (const Exception &e) {
            // An exception that is not a database error is kept only if nothing failed before it,
            // and does not count as a structure error.
            if (DataSetsOpen) {
                failedName = d->objectName();
                failedText = e.Message;
            }
            DataSetsOpen = false;
        }
    }

    if (!DataSetsOpen) {
        CloseSignInProgress();
        // Runs the whole sign-out, connections included, so the caller is not left with a folder
        // half open. The message is built afterwards from the texts kept above.
        CloseDataSets();
        if (structureFailure) {
            // An older structure: the upgrade command can repair it.
            emit TSessionStatus::instance().repairOffered(true);
            SignInError = NumberedMessageText(2) + QStringLiteral("\r\r(") + failedName +
                          QStringLiteral(" : ") + failedText + u')';
        } else {
            // A lock, a lost connection, a refused access: the upgrade would not help.
            SignInError = QStringLiteral("Le dossier ne peut pas être ouvert : la table « ") + failedName +
                          QStringLiteral(" » n'a pas pu être lue.\r") + failedText;
        }
        throw Exception(SignInError);
    }

    // A barcode prefix must exist for the automatic barcodes.
    if (!Entreprise->IsEmpty()) {
        // The column may be missing from the folder, in which case nothing is written.
        TField *prefix = Entreprise->FindField(QStringLiteral("PREFIXE"));
        if (prefix && prefix->AsString().isEmpty()) {
            Entreprise->Edit();
            // The filler is not made of digits, so MakeBarcode drops it and draws the digits of an
            // 8 or 13 digit code at random until a real prefix is entered.
            prefix->setAsString(QString(20, u'#'));
            Entreprise->Post();
        }
    }

    CompanyTG = intField(Entreprise, "TG");
    ApplyCompanyNumberFormat();
    // Must come before the offer of the update command below, which reads OptTypeGest. A column
    // the folder lacks counts as 0.
    ExpandCompanyOptions(intField(Entreprise, "TYPEGEST"), intField(Entreprise, "FIELDS"),
                         intField(Params, "LOT"), intField(Entreprise, "MODULES"),
                         intField(Entreprise, "DEFAULTVALUES"));
    QList<int> words;
    // The words V1 to V7 keep their place in the list: a missing column adds a 0 rather than
    // shifting the following ones.
    for (int w = 1; w <= 7; ++w)
        words.append(intField(Agents, QStringLiteral("V%1").arg(w).toLatin1().constData()));
    ExpandUserRights(words);
    DataSetsOpen = true;

    // Comes after both the options and the rights have been expanded from the rows just read.
    ApplyUserRights();
    emit TSessionStatus::instance().repairOffered(IsAdmin() && OptTypeGest[Gest::ShowUpdateCommand]);

    // The column is looked for first because FieldByName expects it to exist; without it the
    // rights are read from an empty text.
    const QString reportRights = Agents->FindField(QStringLiteral("IMPRESSIONS"))
                                     ? Agents->FieldByName(QStringLiteral("IMPRESSIONS"))->AsString()
                                     : QString();
    UserReportRights.Parse(reportRights);
    homeMessage(QString());

    // The fixed lists are filled at each sign-in, after the loop has created their tables, since
    // the sign-out closes them.
    fillPickList(EtatsPaiement, {{0, "Payé"}, {1, "Instance"}, {2, "Impayé"}, {3, "Régularisation"}});
    fillPickList(DocumentsF, {{0, "Ancien solde"},
                              {1, "Bon de commande"},
                              {2, "BL"},
                              {3, "BL-Facture"},
                              {4, "Facture"},
                              {5, "Dossier d'importation"},
                              {6, "Autres factures et bons"}});
    fillPickList(NaturesP, {{0, "Prix TTC - Saisie manuelle"},
                            {1, "Prix HT - Saisie manuelle"},
                            {2, "Marge - PMP"},
                            {3, "Marge - Dernier prix d'achat"},
                            {4, "Marge - Max(PMP, Dernier prix d'achat)"},
                            {5, "Marge - Prix de référence"},
                            {6, "Marge - Prix de revient théorique"}});
    fillPickList(TMarge, {{0, "PMP"},
                          {1, "Dernier prix d'achat (DPA)"},
                          {2, "Max(PMP, DPA)"},
                          {3, "Prix de référence"},
                          {4, "Pas de verrous"}});
    fillPickList(DBTime, {{0, "Jour(s)"}, {1, "Mois"}, {2, "An(s)"}});
    CloseSignInProgress();

    // The fiscal year.
    TField *debut = Entreprise->FindField(QStringLiteral("DEBUT"));
    // DEBUT is a date and only its year is kept, 2000 when there is none; FIN is read as a plain
    // year.
    const int firstYear = yearOfField(debut) ? yearOfField(debut) : 2000;
    const int lastYear = intField(Entreprise, "FIN");
    QString note;
    // A last year before the first, such as the 0 of an empty FIN, is replaced by the first: DEBUT
    // in 2021 and no FIN leave 2021 as the only year.
    const int year = ChooseOpenYear(IsAdmin(), Agents->FieldByName(QStringLiteral("COURANT"))->Value(),
                                    Agents->FieldByName(QStringLiteral("EXERCICE"))->Value(), firstYear,
                                    lastYear < firstYear ? firstYear : lastYear, &note);
    const QString userName = Agents->FieldByName(QStringLiteral("COMMERCIAL"))->AsString();
    emit TSessionStatus::instance().userChanged(userName);
    // The home screen says which company is open.
    emit TSessionStatus::instance().companyChanged();
    // The table holds a single row, added the first time and changed after that.
    if (Exercices->IsEmpty())
        Exercices->Append();
    else
        Exercices->Edit();
    Exercices->FieldByName(QStringLiteral("EXERCICE"))->setAsInteger(year);
    // Set before signedIn is sent, so that whoever listens already finds the year chosen.
    CurrentYear = year;
    Exercices->Post();

    emit TSessionStatus::instance().signedIn(reportRights);

    // The search lists, from their templates with the user's row as criteria. One list
    // that cannot be opened does not undo the sign-in: it is named to the user. They stay
    // on their first packet of rows: moving to the last record would read every customer
    // and supplier before the main window can be used.
    QStringList failedLists;
    for (const TSignInTemplate &t : SignInTemplates) {
        TDataSet *d = FindDataSet(QString::fromLatin1(t.DataSet));
        // The try is inside the loop, so a failing list is noted with its file name and the next
        // one is still opened.
        try {
            OpenTemplate(Agents, d,
                         ExeFolder + QStringLiteral("LocateQueries/") + QString::fromLatin1(t.File), false);
        } catch (const Exception &e) {
            failedLists.append(QString::fromLatin1(t.File) + QStringLiteral(" : ") + e.Message);
        }
    }
    DBVersion = RequiredDBVersion;
    // The first list opened on its end would wait for the attachment of its count.
    SideCounts::Prepare(SQLConName);
    // The notices wait until the lists are open, so that a message does not hold up the rest of
    // the sign-in.
    if (!note.isEmpty())
        SignInNotice(note);
    if (!failedLists.isEmpty())
        SignInNotice(QStringLiteral("Les listes suivantes n'ont pas pu être ouvertes :\r") +
                     failedLists.join(u'\r'));
}

// With a folder from 2019 to 2023: Courant 2021 opens 2021; 2025 opens 2023 and 2015 opens 2019,
// both with a note; nothing recorded opens 2023 without one. Exercice, when neither null nor 0,
// prevails over Courant for a user who is not an administrator. Note may be null.
int TDM::ChooseOpenYear(bool Admin, const QVariant &Courant, const QVariant &Exercice, int FirstYear,
                        int LastYear, QString *Note)
{
    const bool pinned = !Exercice.isNull() && Exercice.toInt() != 0;
    const int pinnedYear = pinned ? Exercice.toInt() : 0;
    int year = Courant.isNull() ? 0 : Courant.toInt();
    // An administrator keeps the current year recorded, even with another one pinned.
    if (!Admin && pinned)
        year = pinnedYear;
    const auto inside = [&](int y) { return y >= FirstYear && y <= LastYear; };
    if (inside(year))
        return year;
    // Kept for the note, which names the year refused beside the one opened.
    const int asked = year;
    // Serves the administrator whose current year is outside the folder: the pinned year is tried
    // next. For other users it is the year that was just refused.
    if (pinned && inside(pinnedYear))
        year = pinnedYear;
    else
        year = (asked == 0 || asked > LastYear) ? LastYear : FirstYear; // nothing recorded: the latest year
    // A user with no year recorded yet (a new folder's first sign-in) simply opens the latest:
    // only a recorded year the folder no longer holds is worth telling.
    if (Note && asked != 0) {
        *Note =
            QStringLiteral("L'exercice %1 est en dehors des exercices du dossier").arg(asked) +
            QStringLiteral(" (%1 à %2) : l'exercice %3 est ouvert.").arg(FirstYear).arg(LastYear).arg(year);
    }
    return year;
}

// ---- Signing out -------------------------------------------------------------------------------

static std::vector<std::function<void()>> &signOutSteps()
{
    // Built at the first call, so a step can be added from static initialisation in any file,
    // whatever the order.
    static std::vector<std::function<void()>> steps;
    return steps;
}

void TDM::AddSignOutStep(std::function<void()> Step)
{
    // Steps are not removed after a sign-out: each runs again at the next one, and a step added
    // twice runs twice.
    signOutSteps().push_back(std::move(Step));
}

// Also called by OpenDataSets after a failed opening, so it must cope with lists that were not
// opened.
void TDM::CloseDataSets()
{
    // A window's unsaved typing is saved before anything closes; a refusal stops the sign-out,
    // unless the program is ending from outside, where nobody is there to read it.
    TSessionStatus &status = TSessionStatus::instance();
    // Comes before any change: when the abort is thrown, the lists, the windows and the
    // connections are as they were and the user goes on working.
    if (status.SavePendingEdits) {
        // When the program is ending, the answer and any exception are ignored, so the closing
        // goes on.
        if (QuitSignals::requested()) {
            try {
                status.SavePendingEdits();
            } catch (...) {
            }
        } else if (!status.SavePendingEdits()) {
            // The window concerned kept itself open: nothing closes.
            throw EAbort();
        }
    }
    // The folder is being let go: a server lost meanwhile was told once already, and opening
    // the folder again says whether it answers.
    QuietServerLoss quiet;
    // The steps run while the windows and the lists are still open, in the order they were added.
    for (const auto &step : signOutSteps())
        step();
    // The windows go before the datasets they show.
    if (status.CloseWindows)
        status.CloseWindows();
    emit status.signingOut();
    emit status.userChanged(QStringLiteral("(Non connecté)"));
    CommittedReads::Release(SQLConName);
    emit folderCaptionChanged(QStringLiteral("Ouvrir un dossier  "));
    // Lowered before the lists close, so code that runs during the closing already sees the folder
    // as shut.
    DataSetsOpen = false;
    ShowSignInProgress();
    ListsProgress progress;
    // Last opened, first closed. Only client datasets are taken here; the plain queries wait for
    // the next loop.
    for (auto it = m_dataSetOrder.crbegin(); it != m_dataSetOrder.crend(); ++it) {
        TDataSet *d = *it;
        if (!qobject_cast<TClientDataSet *>(d))
            continue;
        progress.Say(QStringLiteral("Fermeture de la table"), d->objectName());
        try {
            // An error is swallowed list by list: one that cannot close must not keep the others,
            // or the connections, open.
            d->Close();
        } catch (const std::exception &) {
        }
    }
    CloseSignInProgress();
    // The turn of the entries that are not client datasets: Entreprise, NextID and ForcedID.
    for (TDataSet *d : m_dataSetOrder) {
        if (qobject_cast<TClientDataSet *>(d))
            continue;
        try {
            d->Close();
        } catch (const std::exception &) {
        }
    }
    // Catches the queries that are not in m_dataSetOrder, such as those created by qo under its
    // lists. They must be closed before the connections they use.
    for (TSQLQuery *q : findChildren<TSQLQuery *>())
        try {
            q->Close();
        } catch (const std::exception &) {
        }
    CloseConnections();

    // Applied once the folder is gone, and before signedOut, whose listeners thus find the rights
    // and the connections settled.
    ApplyUserRights();
    homeMessage(QString());
    emit status.signedOut();
    emit status.companyChanged();
}

// UnhookComponents and UnhookFieldLinks: TDM_Services2.cpp.
