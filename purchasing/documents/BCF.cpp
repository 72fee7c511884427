#include "purchasing/documents/BCF.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoRich.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/mainwindow/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/editor/NavigatorActions.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryRow.h"
#include "purchasing/treasury/PaymentsF.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
constexpr int ColumnWidth = 100;

QDateEdit *dateEdit(QWidget *parent, const QString &name)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}
} // namespace

TBCFF::TBCFF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TBCFF"));
    setWindowTitle(QStringLiteral("Bon de Commande fournisseur"));
    Data = new TDM_BCF(this);

    auto *root = new QVBoxLayout(this);
    MP = new QTabWidget(this);
    MP->setObjectName(QStringLiteral("MP"));
    MP->tabBar()->hide();
    root->addWidget(MP);

    // the list of orders
    auto *list = new QWidget(MP);
    auto *ll = new QVBoxLayout(list);
    GC = BoundGrid(list, QStringLiteral("GC"), Data->dsBC,
                   {{QStringLiteral("NUMERO"), QStringLiteral("N°")},
                    {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                    {QStringLiteral("FX"), QStringLiteral("Fournisseur")},
                    {QStringLiteral("TTC"), QStringLiteral("Total TTC")},
                    {QStringLiteral("EtabliPar"), QStringLiteral("Utilisateur")},
                    {QStringLiteral("DT"), QStringLiteral("Date et heure")},
                    {QStringLiteral("eEtat"), QStringLiteral("Etat")}},
                   120);
    GC->setReadOnly(true);
    GC->OnDblClick = [this](QObject *) {
        if (Data->BC->IsEmpty())
            DoNew();
        else
            MP->setCurrentIndex(1);
    };
    ll->addWidget(GC);
    bAnnuler = new QPushButton(QStringLiteral("Annuler cette commande"), list);
    bAnnuler->setObjectName(QStringLiteral("bAnnuler"));
    ll->addWidget(bAnnuler, 0, Qt::AlignLeft);
    MP->addTab(list, QStringLiteral("Liste"));

    // the order
    auto *doc = new QWidget(MP);
    auto *dl = new QVBoxLayout(doc);
    auto *head = new QHBoxLayout;
    FP = new QLineEdit(doc);
    FP->setObjectName(QStringLiteral("FP"));
    FP->setFixedWidth(80);
    eDate = dateEdit(doc, QStringLiteral("eDate"));
    eLivraison = dateEdit(doc, QStringLiteral("eLivraison"));
    Fournisseur = new QComboBox(doc);
    Fournisseur->setObjectName(QStringLiteral("Fournisseur"));
    Fournisseur->setMinimumWidth(220);
    head->addWidget(new QLabel(QStringLiteral("N° :"), doc));
    head->addWidget(FP);
    head->addWidget(new QLabel(QStringLiteral("Date :"), doc));
    head->addWidget(eDate);
    head->addWidget(new QLabel(QStringLiteral("Fournisseur :"), doc));
    head->addWidget(Fournisseur, 1);
    head->addWidget(new QLabel(QStringLiteral("Date de livraison :"), doc));
    head->addWidget(eLivraison);
    dl->addLayout(head);

    auto *tools = new QHBoxLayout;
    auto *newLine = new QToolButton(doc);
    newLine->setObjectName(QStringLiteral("NewLine"));
    newLine->setText(QStringLiteral("Nouvelle ligne (F4)"));
    TTCHT = new QCheckBox(QStringLiteral("Saisie des prix en TTC"), doc);
    TTCHT->setObjectName(QStringLiteral("TTCHT"));
    tools->addWidget(newLine);
    TLineEntryRow::AddLineMoves(doc, tools, [this](bool up) { Data->MoveLine(up); });
    tools->addWidget(TTCHT);
    tools->addStretch(1);
    dl->addLayout(tools);

    auto *linesArea = new QWidget(doc);
    auto *la = new QVBoxLayout(linesArea);
    la->setContentsMargins(0, 0, 0, 0);
    dProfGrid = BoundGrid(linesArea, QStringLiteral("dProfGrid"), Data->dsDBCF,
                          {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                           {QStringLiteral("TEXTE"), QStringLiteral("Désignation")},
                           {QStringLiteral("QTE"), QStringLiteral("Quantité")},
                           {QStringLiteral("PUHT"), QStringLiteral("P.U. HT")},
                           {QStringLiteral("REMISE"), QStringLiteral("Remise")},
                           {QStringLiteral("MPRIX"), QStringLiteral("Mult.")},
                           {QStringLiteral("TVA"), QStringLiteral("TVA")},
                           {QStringLiteral("MHT"), QStringLiteral("Montant HT")}},
                          ColumnWidth);
    dProfGrid->setReadOnly(true);
    la->addWidget(dProfGrid);

    Row = new TLineEntryRow(dProfGrid, Data->Produits, this);
    rxRef = Row->Ref;
    rxRef->setObjectName(QStringLiteral("rxRef"));
    eD = Row->Designation;
    eD->setObjectName(QStringLiteral("eD"));
    Row->SetSearchColumns(QStringLiteral("REF"), QStringLiteral("TEXTE"));
    QteEdit = Row->AddValue(QStringLiteral("QteEdit"), QStringLiteral("QTE"), TLineEntry::Value);
    PUEdit = Row->AddValue(QStringLiteral("PUEdit"), QStringLiteral("PUHT"), TLineEntry::Confirming);
    eRemise = Row->AddValue(QStringLiteral("eRemise"), QStringLiteral("REMISE"), TLineEntry::Confirming);
    Row->AddMinus();
    Minus = Row->Minus;
    Row->AddInfos(QStringLiteral("InfosLine"));
    InfosLine = Row->InfosLine;
    Row->SetProductColumns(Data->dsProduits,
                           {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                            {QStringLiteral("D"), QStringLiteral("Désignation")},
                            {QStringLiteral("STOCK"), QStringLiteral("Stock")},
                            {QStringLiteral("CMUP"), QStringLiteral("PMP")},
                            {QStringLiteral("PRIX_REF"), QStringLiteral("Dernier prix d'achat")},
                            {QStringLiteral("QX"), QStringLiteral("Quantité conditionnée")},
                            {QStringLiteral("QU"), QStringLiteral("Quantité unitaire")}});
    dbProd = Row->ProductList;

    auto *automatic = new QWidget(doc);
    auto *al = new QHBoxLayout(automatic);
    cbFamille = new QComboBox(automatic);
    cbFamille->setObjectName(QStringLiteral("cbFamille"));
    cbFournisseurAuto = new QComboBox(automatic);
    cbFournisseurAuto->setObjectName(QStringLiteral("cbFournisseurAuto"));
    auto *create = new QPushButton(QStringLiteral("Créer maintenant"), automatic);
    create->setObjectName(QStringLiteral("Creer"));
    al->addWidget(new QLabel(QStringLiteral("Famille :"), automatic));
    al->addWidget(cbFamille);
    al->addWidget(new QLabel(QStringLiteral("Fournisseur :"), automatic));
    al->addWidget(cbFournisseurAuto);
    al->addWidget(create);
    al->addStretch(1);

    Details = new QTabWidget(doc);
    Details->setObjectName(QStringLiteral("Details"));
    Details->addTab(linesArea, QStringLiteral("Détails de la commande"));
    Details->addTab(automatic, QStringLiteral("Création automatique"));
    auto *advances = new QWidget(Details);
    Mvt = new TRGFDOCUMENT(advances);
    Mvt->Host = this;
    (new QVBoxLayout(advances))->addWidget(Mvt);
    Details->addTab(advances, QStringLiteral("Avances"));
    auto richPage = [this](const char *Field, const char *Title) {
        auto *r = new TqoRich(Details);
        r->setObjectName(QString::fromLatin1(Field));
        r->setTitle(QString::fromUtf8(Title));
        r->setDataSource(Data->dsBC);
        r->setDataField(QString::fromLatin1(Field));
        Details->addTab(r, QString::fromUtf8(Title));
        return r;
    };
    Entete = richPage("ENTETE", "Entête de page");
    BasDePage = richPage("BASDEPAGE", "Bas de page");
    connect(Details, &QTabWidget::currentChanged, this, GuardSlot([this, advances](int) {
                if (Details->currentWidget() != advances)
                    return;
                TDataSet *H = Data->BC;
                PostHeader();
                if (!Mvt->OpenFromDocument(H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger(), 1,
                                           H->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                                           H->FieldByName(QStringLiteral("TTC"))->AsFloat()))
                    Details->setCurrentIndex(0);
            }));
    dl->addWidget(Details, 1);
    lTotaux = new QLabel(doc);
    lTotaux->setObjectName(QStringLiteral("lTotaux"));
    dl->addWidget(lTotaux);
    MP->addTab(doc, QStringLiteral("Bon de Commande"));

    InfosWindow = new QWidget(this, Qt::Tool);
    InfosWindow->setObjectName(QStringLiteral("InfosWindow"));
    InfosWindow->setWindowTitle(QStringLiteral("Informations complémentaires"));
    auto *iw = new QVBoxLayout(InfosWindow);
    InfosBCF = new TqoRich(InfosWindow);
    InfosBCF->setObjectName(QStringLiteral("InfosBCF"));
    InfosBCF->setDataSource(Data->dsDBCF);
    InfosBCF->setDataField(QStringLiteral("INFOSBCF"));
    iw->addWidget(InfosBCF, 1);
    auto *colour = new QHBoxLayout;
    eCouleur = new QComboBox(InfosWindow);
    eCouleur->setObjectName(QStringLiteral("eCouleur"));
    colour->addWidget(new QLabel(QStringLiteral("Couleur :"), InfosWindow));
    colour->addWidget(eCouleur, 1);
    iw->addLayout(colour);
    InfosWindow->resize(360, 240);
    connect(InfosLine, &QToolButton::clicked, this,
            GuardSlot([this] { ShowInfos(!InfosWindow->isVisible()); }));
    connect(eCouleur, &QComboBox::activated, this, GuardSlot([this] {
                TDataSet *L = Data->DBCF;
                if (Data->IsPlaceholderLine())
                    return;
                if (!Data->Editing(L))
                    L->Edit();
                L->FieldByName(QStringLiteral("COULEUR"))->setValue(eCouleur->currentData());
            }));
    connect(Details, &QTabWidget::currentChanged, this, GuardSlot([this](int) {
                // leaving the lines stores a note being typed
                if (InfosWindow->isVisible() && Details->currentIndex() != 0)
                    ShowInfos(false);
            }));

    Entry = Row->Keys;
    Entry->OnConfirm = [this](bool forward) { return ConfirmBC(forward); };
    Entry->OnClear = [this](QWidget *) { ClearEntry(); };
    Entry->OnSearchEnter = [this](QWidget *) {
        ScrollProduits();
        Row->HideProducts();
        return !Data->Produits->IsEmpty();
    };

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setDataSource(Data->dsBC);
    Navigator->setVisibleBtns(
        {dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxEdit, dxPost, dxCancel, dxSearch, dxPrint});
    Actions = std::make_unique<TDocumentNavigator>();
    Actions->Header = Data->BC;
    Actions->Navigator = Navigator;
    Actions->Pages = MP;
    Actions->DoNew = [this] { DoNew(); };
    Actions->PostHeader = [this] { PostHeader(); };
    Actions->Refresh = [this] { ScrollBC(); };
    Actions->HasLines = [this] { return Data->HasRealLines(); };
    // delivered lines refuse the whole order before its header goes
    Actions->DeleteLines = [this] { Data->DeleteLines(); };
    Actions->AfterQuestion = [this] { Details->setCurrentIndex(0); };
    Actions->EditRuns = false;
    Actions->ReportName = QStringLiteral("BC");
    Actions->ReportFolder = QStringLiteral("Reports/BCF");
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) {
        Actions->Execute(Index, Continue);
    };
    Navigator->OnScroll = [this](QObject *) { ScrollBC(); };

    Data->BC->AfterScroll = [this](TDataSet *) { ScrollBC(); };
    Data->DBCF->AfterScroll = [this](TDataSet *) { ScrollDetails(); };
    Data->Produits->AfterScroll = [this](TDataSet *) { ScrollProduits(); };
    connect(newLine, &QToolButton::clicked, this, GuardSlot([this] { FocusNewLine(); }));
    connect(Minus, &QToolButton::clicked, this, GuardSlot([this] { DeleteLine(); }));
    connect(create, &QPushButton::clicked, this, GuardSlot([this] { CreateNow(); }));
    connect(bAnnuler, &QPushButton::clicked, this, GuardSlot([this] {
                Data->ToggleCanceled();
                ScrollBC();
            }));
    connect(Fournisseur, &QComboBox::activated, this, GuardSlot([this] {
                if (!Data->HasDocument())
                    return;
                Data->EditHeader();
                Data->BC->FieldByName(QStringLiteral("FOURNISSEUR"))->setValue(Fournisseur->currentData());
                ScrollBC();
            }));
    auto dateTo = [this](QDateEdit *e, const char *field) {
        connect(e, &QDateEdit::editingFinished, this, GuardSlot([this, e, field] {
                    if (!Data->HasDocument())
                        return;
                    TField *f = Data->BC->FieldByName(QString::fromLatin1(field));
                    if (f->AsDateTime().date() == e->date())
                        return;
                    Data->EditHeader();
                    f->setValue(QDateTime(e->date(), QTime(0, 0)));
                }));
    };
    dateTo(eDate, "OPDATE");
    dateTo(eLivraison, "DATELIMITE");
    connect(FP, &QLineEdit::returnPressed, this, GuardSlot([this] {
                TDataSet *H = Data->BC;
                if (H->State() == dsInsert) {
                    eDate->setFocus();
                    return;
                }
                if (Data->Editing(H))
                    H->Cancel();
                TDataFrame::GoToNumber(H, FP->text().trimmed().toInt());
            }));
    PrepareData();
    Navigator->Loaded();
}

TBCFF::~TBCFF()
{
    Data->BC->AfterScroll = nullptr;
    Data->DBCF->AfterScroll = nullptr;
    Data->Produits->AfterScroll = nullptr;
    // an order being entered is kept, as on every way out of the window
    Guarded([this] {
        if (Data->BC->Active() && Data->Editing(Data->BC))
            PostHeader();
    });
}

// ---- Orders -------------------------------------------------------------------------------

void TBCFF::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    FillSuppliers(Fournisseur);
    FillSuppliers(cbFournisseurAuto);
    cbFamille->clear();
    cbFamille->addItem(QString(), 0);
    TSQLQuery q;
    q.setConnectionName(TDM::SQLConName);
    q.setSQL(QStringLiteral("SELECT CODE, LIBELLE FROM FAMILLE ORDER BY LIBELLE"));
    Guarded([&] {
        q.Open();
        for (; !q.Eof(); q.Next())
            cbFamille->addItem(q.Fields().at(1)->AsString(), q.Fields().at(0)->AsInteger());
    });
    if (!Data->Produits->Active())
        Data->Produits->Open();
    FindCriteria();
}

void TBCFF::FindCriteria()
{
    m_open = QVariant();
    Data->OpenOrders();
    ScrollBC();
}

void TBCFF::DoNew()
{
    m_open = QVariant();
    MP->setCurrentIndex(1);
    Details->setCurrentIndex(0);
    TDataSet *H = Data->BC;
    if (Data->Editing(H))
        H->Cancel();
    H->Append();
    H->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    H->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
    ScrollBC();
    FP->setText(QString::number(Data->NextBCF()));
    FocusAndSelect(FP);
}

void TBCFF::ScrollBC()
{
    if (m_following)
        return;
    const QScopedValueRollback following(m_following, true);
    TDataSet *H = Data->BC;
    if (!H->Active())
        return;
    const bool inserting = H->State() == dsInsert;
    const bool current = inserting || !H->IsEmpty();
    bAnnuler->setText(H->FieldByName(QStringLiteral("CANCELED"))->AsInteger() == 0
                          ? QStringLiteral("Annuler cette commande")
                          : QStringLiteral("Reprendre cette commande"));
    const QVariant code =
        current && !inserting ? H->FieldByName(QStringLiteral("CODE"))->Value() : QVariant(0);
    if (code != m_open || !Data->DBCF->Active()) {
        m_open = code;
        Data->OpenDetails(code);
    }
    if (!inserting)
        FP->setText(H->IsEmpty() ? QString() : H->FieldByName(QStringLiteral("NUMERO"))->AsString());
    const QDateTime d = H->FieldByName(QStringLiteral("OPDATE"))->AsDateTime();
    eDate->setDate(d.isValid() ? d.date() : WorkingDate());
    const QDateTime limit = H->FieldByName(QStringLiteral("DATELIMITE"))->AsDateTime();
    eLivraison->setDate(limit.isValid() ? limit.date() : eDate->date());
    const int supplier = H->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger();
    Fournisseur->setCurrentIndex(qMax(0, Fournisseur->findData(supplier)));
    for (QWidget *w : {static_cast<QWidget *>(eDate), static_cast<QWidget *>(eLivraison),
                       static_cast<QWidget *>(Fournisseur), static_cast<QWidget *>(dProfGrid)})
        w->setEnabled(current);
    Details->setTabEnabled(1, supplier != 0);
    Details->setTabEnabled(2, !inserting && current && supplier != 0);
    if (supplier == 0 && Details->currentIndex() == 1)
        Details->setCurrentIndex(0);
    if (current) {
        const QLocale fr(QLocale::French);
        lTotaux->setText(QStringLiteral("Total HT : %1    Remise : %2    TVA : %3    Total TTC : %4")
                             .arg(fr.toString(H->FieldByName(QStringLiteral("MHT"))->AsFloat(), 'f', 2),
                                  fr.toString(H->FieldByName(QStringLiteral("REMISE"))->AsFloat(), 'f', 2),
                                  fr.toString(H->FieldByName(QStringLiteral("TVA"))->AsFloat(), 'f', 2),
                                  fr.toString(H->FieldByName(QStringLiteral("TTC"))->AsFloat(), 'f', 2)));
    } else {
        lTotaux->clear();
    }
    ScrollDetails();
}

void TBCFF::PostHeader()
{
    Data->PostBCF(FP->text().trimmed().toInt());
}

TDataSet *TBCFF::HeaderDataSet()
{
    return Data->BC;
}

TDataSet *TBCFF::LinesDataSet()
{
    return Data->DBCF;
}

TDataSet *TBCFF::WindowDataSet(WindowData Role)
{
    return Role == WindowData::Produits ? Data->Produits : nullptr;
}

void TBCFF::NavigatorExecute(int Index)
{
    Actions->Run(Index);
}

// ---- Lines --------------------------------------------------------------------------------

void TBCFF::ShowInfos(bool Show)
{
    TDataSet *L = Data->DBCF;
    if (!Show || Data->IsPlaceholderLine()) {
        InfosWindow->hide();
        if (L->Active() && Data->Editing(L))
            L->Post();
        return;
    }
    // the colours as the company lists them, none first
    eCouleur->clear();
    eCouleur->addItem(QString(), 2147483647);
    if (DM && DM->Couleurs) {
        if (!DM->Couleurs->Active())
            TDM::RefreshDataSet(DM->Couleurs);
        for (DM->Couleurs->First(); !DM->Couleurs->Eof(); DM->Couleurs->Next())
            eCouleur->addItem(DM->Couleurs->FieldByName(QStringLiteral("COULEUR"))->AsString(),
                              DM->Couleurs->FieldByName(QStringLiteral("CODE"))->AsInteger());
    }
    const QVariant c = L->FieldByName(QStringLiteral("COULEUR"))->Value();
    eCouleur->setCurrentIndex(qMax(0, eCouleur->findData(c.isNull() ? 2147483647 : c.toInt())));
    InfosWindow->move(InfosLine->mapToGlobal(QPoint(InfosLine->width(), 0)));
    InfosWindow->show();
    InfosWindow->raise();
    InfosWindow->activateWindow();
    InfosBCF->LoadMemo();
    InfosBCF->setFocus();
}

void TBCFF::ScrollDetails()
{
    TDataSet *L = Data->DBCF;
    const bool placeholder = Data->IsPlaceholderLine();
    // the notes follow their line: a note being typed is stored before another line shows
    if (InfosWindow && InfosWindow->isVisible() && !Data->Editing(L))
        InfosWindow->hide();
    const bool cameBack = Row->Follow(placeholder);
    if (!placeholder && !Data->Editing(L)) {
        const double tva = L->FieldByName(QStringLiteral("TVA"))->AsFloat();
        const double factor = TTCHT->isChecked() ? 1 + tva / 100 : 1.0;
        const bool amount = L->FieldByName(QStringLiteral("TREMISE"))->AsInteger() == 1;
        QteEdit->setText(ShownNumber(L->FieldByName(QStringLiteral("QTE"))->AsFloat()));
        PUEdit->setText(ShownNumber(L->FieldByName(QStringLiteral("PUHT"))->AsFloat() * factor));
        eRemise->setText(
            ShownNumber(L->FieldByName(QStringLiteral("REMISE"))->AsFloat() * (amount ? factor : 1.0)));
    } else if (cameBack) {
        ClearEntry();
    }
}

void TBCFF::ScrollProduits()
{
    if (!Row->ChoosingProduct())
        return;
    TDataSet *P = Data->Produits;
    if (P->IsEmpty())
        return;
    const TPurchaseFrame::TPriceSuggestion p =
        Data->SuggestPrice(P->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                           P->FieldByName(QStringLiteral("PRIX_REF"))->AsFloat(), TTCHT->isChecked(), false);
    PUEdit->setText(ShownNumber(p.Prix));
    QteEdit->setText(ShownNumber(p.Qte));
    eRemise->setText(ShownNumber(p.Remise));
}

void TBCFF::ClearEntry()
{
    Row->Restart({PUEdit, QteEdit}, QteEdit, Data->IsPlaceholderLine());
}

void TBCFF::FocusNewLine()
{
    MP->setCurrentIndex(1);
    Details->setCurrentIndex(0);
    Row->GoToNewLine(Data->DBCF);
}

bool TBCFF::ConfirmBC(bool Forward)
{
    TBCFLineEntry e;
    e.SearchEmpty = rxRef->text().isEmpty() && eD->text().isEmpty();
    e.Qte = TypedNumber(QteEdit);
    e.Prix = TypedNumber(PUEdit);
    e.Remise = TypedNumber(eRemise);
    e.TTC = TTCHT->isChecked();
    e.Number = FP->text().trimmed().toInt();
    const bool placeholder = Data->IsPlaceholderLine();
    if (placeholder && !e.SearchEmpty && Data->Produits->IsEmpty()) {
        FocusAndSelect(Row->StartSearch());
        return false;
    }
    if (!(e.Qte > 0)) {
        QApplication::beep();
        FocusAndSelect(QteEdit);
        return false;
    }
    TDM_BCF::ConfirmResult r;
    try {
        r = Data->ConfirmBC(e);
    } catch (const EEntryRefusal &) {
        FocusAndSelect(PUEdit);
        throw;
    }
    if (r == TDM_BCF::Refused) {
        FocusAndSelect(PUEdit);
        return false;
    }
    TDataSet *L = Data->DBCF;
    if (!placeholder)
        Forward ? L->Next() : L->Prior();
    ScrollBC();
    if (Data->IsPlaceholderLine())
        FocusNewLine();
    return true;
}

void TBCFF::DeleteLine()
{
    if (Data->IsPlaceholderLine())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    Data->DBCF->Delete();
    Data->BC->RefreshRecord();
    ScrollBC();
}

void TBCFF::CreateNow()
{
    Data->CreateAutomatically(cbFamille->currentData().toInt(), cbFournisseurAuto->currentData().toInt());
    ScrollBC();
}

int TBCFF::PaymentThirdParty() const
{
    return Data->HasDocument() ? Data->BC->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger() : 0;
}

qint64 TBCFF::PaymentDocumentKey() const
{
    return Data->HasDocument() ? Data->BC->FieldByName(QStringLiteral("CODE"))->AsInteger() : 0;
}

double TBCFF::PaymentAmount() const
{
    return Data->HasDocument() ? Data->BC->FieldByName(QStringLiteral("TTC"))->AsFloat() : 0;
}

// On the key going down: a control that takes the key-up for itself (a data-aware edit)
// would keep the window from ever seeing it.
void TBCFF::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F4) {
        Guarded([this] { FocusNewLine(); });
        return;
    }
    QWidget::keyPressEvent(e);
}
