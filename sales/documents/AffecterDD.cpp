/*
 * Ties supplier notes (rows of BED) to one document or unties them, through two tabs: the attached
 * notes and the free ones. OpenDebours has to come first, since it stores the header, document,
 * client and lock value that the later queries and updates read. Attach and Detach each run one
 * conditional UPDATE through the static helpers, then reopen both lists so the grids follow the
 * table. The header's record is refreshed last.
 */
#include "sales/documents/AffecterDD.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// One bound UPDATE of BED; true when exactly one row changed.
bool UpdateOne(const QString &Connection, const QString &Sql, const QVariantList &Values)
{
    // A database error and a row count other than one both give false, so callers can't tell a
    // failed statement from a WHERE that matched nothing.
    try {
        return ExecSql(Connection, Sql, Values) == 1;
    } catch (const EDatabaseError &) {
        return false;
    }
}

// Both tabs share these columns. CODE_TIERS and TIERS are calculated fields, so the dataset passed
// in is expected to define them already.
TProGrid *NotesGrid(QWidget *Parent, TqoDataSet *Notes, const QString &Name)
{
    auto *g = new TProGrid(Parent);
    g->setObjectName(Name);
    auto *ds = new TDataSource(g);
    ds->setDataSet(Notes);
    g->setDataSource(ds);
    const char *columns[][2] = {
        {"NUMERO", "N°"},          {"OPDATE", "Date"},      {"CODE_TIERS", "N° du tiers"},
        {"TIERS", "Fournisseur"},  {"NBC", "N° BC"},        {"DATEBC", "Date BC"},
        {"FACTURE", "N° Facture"}, {"DATEFACTURE", "Date"}, {"TTC", "TTC"}};
    for (const auto &c : columns) {
        TFieldColumn *col = g->AddColumn();
        col->setFieldName(QString::fromUtf8(c[0]));
        col->Title()->setCaption(QString::fromUtf8(c[1]));
        col->setWidth(100);
    }
    return g;
}

} // namespace

bool TAffecterDDF::AttachNote(const QString &Connection, int Document, int Note, const QString &Column)
{
    // Only a note still free: another workstation's attachment is never moved.
    return UpdateOne(
        Connection,
        QStringLiteral("UPDATE BED\rSET %1=?\rWHERE (CODE=?) AND (%1 IS NULL)").arg(QuoteIdentifier(Column)),
        {Document, Note});
}

bool TAffecterDDF::DetachNote(const QString &Connection, int Document, int Note, const QString &Column)
{
    // The second condition requires the note to still belong to this document. If note 40 has
    // moved from document 12 to 15, detaching it from 12 changes no row and returns false. The
    // bound values follow the question marks, note first, the reverse of AttachNote.
    return UpdateOne(
        Connection,
        QStringLiteral("UPDATE BED\rSET %1=NULL\rWHERE (CODE=?) AND (%1=?)").arg(QuoteIdentifier(Column)),
        {Note, Document});
}

TAffecterDDF::TAffecterDDF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AffecterDDF"));
    Data = new TDataFrame(this);
    Data->setObjectName(QStringLiteral("Data"));
    Debours = Data->AddDataSet(QStringLiteral("Debours"),
                               QStringLiteral("SELECT *\r\nFROM BED\r\nWHERE (DOCUMENT=:BL)"),
                               TDM::ppPlainTables, false)
                  .Data;
    // Free notes are those of the client with no document yet and DETTE=1; CLIENT is bound in
    // reopen().
    BED = Data->AddDataSet(
                  QStringLiteral("BED"),
                  QStringLiteral("SELECT *\r\nFROM BED\r\nWHERE (CLIENT=:CLIENT)\r\nAND       (DOCUMENT IS "
                                 "NULL)AND(DETTE=1)"),
                  TDM::ppPlainTables, false)
              .Data;
    // The calculated fields are added before build() creates the grid columns that name them.
    NameSuppliers(Debours);
    NameSuppliers(BED);
    build();
}

void TAffecterDDF::NameSuppliers(TDataSet *Notes)
{
    Notes->AddField(QStringLiteral("CODE_TIERS"), ftString, 100, fkCalculated);
    Notes->AddField(QStringLiteral("TIERS"), ftString, 100, fkCalculated);
    // Code and name are worked out from FOURNISSEUR for each record, so neither is stored in BED.
    Notes->OnCalcFields = [](TDataSet *D) {
        const int supplier = D->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger();
        D->FieldByName(QStringLiteral("CODE_TIERS"))->setAsString(ThirdPartyCode(supplier));
        D->FieldByName(QStringLiteral("TIERS"))->setAsString(ThirdPartyName(supplier));
    };
}

// Works on the caller's datasets: no TDataFrame is created and no supplier fields are added here.
// Column is the BED field holding the link, DocumentParam the parameter of Linked's query. Both
// datasets must wrap a TSQLQuery, and Free's needs a CLIENT parameter.
TAffecterDDF::TAffecterDDF(TqoDataSet *Linked, TqoDataSet *Free, const QString &Column,
                           const QString &DocumentParam, QWidget *parent)
    : QWidget(parent), Debours(Linked), BED(Free), m_column(Column), m_documentParam(DocumentParam)
{
    setObjectName(QStringLiteral("AffecterDDF"));
    build();
}

void TAffecterDDF::build()
{
    auto *v = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    auto *attached = new QWidget(Pages);
    auto *av = new QVBoxLayout(attached);
    av->addWidget(NotesGrid(attached, Debours, QStringLiteral("GDebours")));
    auto *minus = new QPushButton(QStringLiteral("Supprimer"), attached);
    minus->setObjectName(QStringLiteral("MinusDebours"));
    minus->setToolTip(QStringLiteral("Supprime cette ligne"));
    av->addWidget(minus, 0, Qt::AlignRight);
    Pages->addTab(attached, QStringLiteral("Débours"));
    auto *free = new QWidget(Pages);
    auto *fv = new QVBoxLayout(free);
    TProGrid *freeGrid = NotesGrid(free, BED, QStringLiteral("GBED"));
    fv->addWidget(freeGrid);
    auto *add = new QPushButton(QStringLiteral("Ajouter aux débours"), free);
    fv->addWidget(add, 0, Qt::AlignRight);
    Pages->addTab(free, QStringLiteral("Liste des factures"));
    v->addWidget(Pages);
    connect(minus, &QPushButton::clicked, this, GuardSlot([this] { Detach(); }));
    connect(add, &QPushButton::clicked, this, GuardSlot([this] { Attach(); }));
    // OnDblClick is a plain callback, not a signal, so the call is wrapped in Guarded here.
    freeGrid->OnDblClick = [this](QObject *) { Guarded([this] { Attach(); }); };
    // Changing tab rereads both lists, which also picks up attachments made on other workstations.
    connect(Pages, &QTabWidget::currentChanged, this, GuardSlot([this](int) { reopen(); }));
}

void TAffecterDDF::OpenDebours(TDataSet *Header, int CanBL)
{
    // The header is kept as a pointer, but its CODE and CLIENT are copied: if it moves to another
    // record, this widget stays on the old document until OpenDebours is called again.
    m_header = Header;
    m_document = Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    m_client = Header->FieldByName(QStringLiteral("CLIENT"))->AsInteger();
    m_canBL = CanBL;
    reopen();
    show();
}

void TAffecterDDF::reopen()
{
    // Each query is closed before its parameter changes, so that Open runs it with the new value.
    Debours->Close();
    qobject_cast<TSQLQuery *>(Debours->DataSet())->ParamByName(m_documentParam)->setValue(m_document);
    Debours->Open();
    BED->Close();
    qobject_cast<TSQLQuery *>(BED->DataSet())->ParamByName(QStringLiteral("CLIENT"))->setValue(m_client);
    BED->Open();
}

void TAffecterDDF::Attach()
{
    if (!BED->Active() || BED->IsEmpty())
        return;
    // Any value but zero blocks changes; Detach applies the same test.
    if (m_canBL != 0) {
        ShowMsg(QStringLiteral("Modification impossible"));
        return;
    }
    if (!AttachNote(TDM::SQLConName, m_document, BED->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                    m_column)) {
        ShowMsg(QStringLiteral("Impossible d'ajouter ce document aux débours"));
        // The note may have been attached elsewhere since the list was read; rereading drops it
        // from the free notes.
        reopen();
        return;
    }
    reopen();
    if (m_header)
        RefreshRecordSafe(m_header);
}

void TAffecterDDF::Detach()
{
    if (!Debours->Active() || Debours->IsEmpty())
        return;
    if (m_canBL != 0) {
        ShowMsg(QStringLiteral("Modification impossible"));
        return;
    }
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), mtInformation,
               mbYes | mbNo) != 6)
        return;
    // Unlike Attach, a failure doesn't return early: lists and header are reread either way.
    if (!DetachNote(TDM::SQLConName, m_document, Debours->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                    m_column))
        ShowMsg(QStringLiteral("Impossible de supprimer cette ligne"));
    reopen();
    if (m_header)
        RefreshRecordSafe(m_header);
}
