#include "stock/documents/CRForm.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/Globals.h"
#include "core/SimpleDataSet.h"
#include "core/TDM.h"
#include "core/TDM_Keys.h"
#include "core/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "stock/common/GridRowEditors.h"
#include "stock/documents/CRData.h"
#include "stock/documents/DocumentWidgets.h"
#include "stock/documents/PricedLineEntry.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const QString PlacementKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/CR");
} // namespace

TCRF::TCRF(QWidget *parent) : QWidget(parent), Data(new TCRData(this))
{
    setObjectName(QStringLiteral("TCRF"));
    setWindowTitle(QStringLiteral("Cessions reçues"));
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(Pages);

    Navigator = DocumentNavigator(this, Data->dsCR, QStringLiteral("Cessions reçues"),
                                  [this](int Index) { NavigatorExecute(Index); });
    Data->dsCR->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F)
            Guarded([this] { showHeader(); });
    };
    Data->dsDetailsBE->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F && Pages->currentIndex() == 1)
            Guarded([this] { Entry->Sync(); });
    };

    Registry r;
    int index = TPricedLineEntry::RefIndex;
    if (r.OpenKey(PlacementKey, false) && r.ValueExists(QStringLiteral("Index")))
        index = r.ReadInteger(QStringLiteral("Index"));
    ChangeIndex(index);
    PrepareData();
    Pages->setCurrentIndex(0);
}

TCRF::~TCRF()
{
    Data->dsCR->OnDataChange = nullptr;
    Data->dsDetailsBE->OnDataChange = nullptr;
}

QWidget *TCRF::buildList()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    Grille = new TProGrid(page);
    Grille->setObjectName(QStringLiteral("Grille"));
    Grille->setDataSource(Data->dsCR);
    AddGridColumns(Grille, {{"PRINTED", "", 24},
                            {"NUMERO", "N°", 70},
                            {"OPDATE", "Date", 90},
                            {"Unité", "Unité", 200},
                            {"HT", "Total HT", 100},
                            {"CHAUFFEUR", "Chauffeur", 120},
                            {"MATRICULE", "Matricule", 100},
                            {"DT", "Date et heure", 140},
                            {"EtabliPar", "Utilisateur", 130}});
    Grille->OnDblClick = [this](QObject *) { NavigatorExecute(6); };
    auto *lines = new TProGrid(page);
    lines->setObjectName(QStringLiteral("GrilleDetails"));
    lines->setDataSource(Data->dsDetailsBE);
    lines->setReadOnly(true);
    AddGridColumns(lines, {{"REF", "Référence", 100},
                           {"D", "Désignation", 260},
                           {"QTE", "Quantité", 80},
                           {"PUHT", "P.U. HT", 90},
                           {"MHT", "Total HT", 100}});
    v->addWidget(new QLabel(QStringLiteral("Liste des bons"), page));
    v->addWidget(Grille, 3);
    v->addWidget(lines, 2);
    return page;
}

QWidget *TCRF::buildDocument()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    NumBR = new QLineEdit(page);
    NumBR->setObjectName(QStringLiteral("NumBR"));
    NumBR->setMaximumWidth(90);
    NumBR->installEventFilter(this);
    eDate = new QDateEdit(page);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setCalendarPopup(true);
    BindHeaderDate(eDate, Data->CR);
    eUnit = new QComboBox(page);
    eUnit->setObjectName(QStringLiteral("eUnit"));
    eUnit->setMinimumWidth(200);
    connect(eUnit, &QComboBox::activated, this, GuardSlot([this](int) {
                // Read before the header goes into edit: showing it again resets the list.
                const int chosen = eUnit->currentData().toInt();
                TDataSet *h = Data->CR;
                if (h->State() == dsBrowse && !h->IsEmpty())
                    h->Edit();
                if (h->State() != dsBrowse)
                    h->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(chosen);
            }));
    head->addWidget(new QLabel(QStringLiteral("N°"), page));
    head->addWidget(NumBR);
    head->addWidget(new QLabel(QStringLiteral("Date"), page));
    head->addWidget(eDate);
    head->addWidget(new QLabel(QStringLiteral("Unité :"), page));
    head->addWidget(eUnit);
    head->addWidget(HeaderEdit(page, Data->dsCR, "CF", "CF N° :", 60));
    head->addWidget(HeaderEdit(page, Data->dsCR, "BC", "BC N° :", 60));
    head->addWidget(HeaderEdit(page, Data->dsCR, "BL", "BL N° :", 60));
    v->addLayout(head);

    GrilleCR = new TProGrid(page);
    GrilleCR->setObjectName(QStringLiteral("GrilleCR"));
    GrilleCR->setDataSource(Data->dsDetailsBE);
    AddGridColumns(GrilleCR, {{"REF", "Référence", 110},
                              {"D", "Désignation", 260},
                              {"NUMERO", "N° de lot", 90},
                              {"QTE", "Quantité", 80},
                              {"PUHT", "P.U. HT", 90},
                              {"MQX", "Mult. Qté", 60},
                              {"MHT", "Total HT", 100}});
    v->addWidget(GrilleCR, 1);

    Entry = new TPricedLineEntry(GrilleCR, Data->Produits, QStringLiteral("QTE"), QStringLiteral("PUHT"),
                                 QStringLiteral("D"), this);
    Entry->IsNewRow = [this] { return Data->IsPlaceholder(); };
    Entry->HasDocument = [this] { return !Data->CR->IsEmpty() || Data->CR->State() == dsInsert; };
    Entry->Infos = [this](int Produit) { return Data->InfosBE(Produit); };
    Entry->DeleteLine = [this] { return Data->DeleteLine(); };
    Entry->Confirm = [this](const PricedEntry &E) {
        CRLineEntry e;
        e.Produit = E.Produit;
        e.SearchEmpty = E.SearchEmpty;
        e.Quantity = E.Quantity;
        e.Price = E.Price;
        TCRData::Entry r = TCRData::Entry::Stopped;
        try {
            r = Data->ConfirmLine(e, NumBR->text().toInt(), window());
        } catch (const Exception &x) {
            // The faulty edit takes the focus before the message goes up.
            if (x.Message == QLatin1String("Quantité invalide"))
                Entry->QteEdit->setFocus();
            else if (x.Message == QLatin1String("Erreur ! Prix négatif"))
                Entry->PUEdit->setFocus();
            throw;
        }
        if (r == TCRData::Entry::Stopped) {
            Entry->PUEdit->setFocus();
            return false;
        }
        showHeader();
        return true;
    };

    auto *bar = new QHBoxLayout;
    for (const auto &[name, text, down] :
         {std::tuple{"LineDown", "▼", true}, std::tuple{"LineUp", "▲", false}}) {
        auto *b = new QPushButton(QString::fromUtf8(text), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        const bool d = down;
        connect(b, &QPushButton::clicked, this, GuardSlot([this, d] {
                    Data->MoveLine(d);
                    Entry->Sync();
                }));
        bar->addWidget(b);
    }
    auto *nl = new QPushButton(QStringLiteral("Nouvelle ligne (F4)"), page);
    nl->setFocusPolicy(Qt::NoFocus);
    connect(nl, &QPushButton::clicked, this, GuardSlot([this] { Entry->GoToNewLine(); }));
    bar->addWidget(nl);
    IndexMenu = new QMenu(this);
    auto *group = new QActionGroup(IndexMenu);
    int i = 0;
    for (const char *t : {"Réf.", "Réf. d'origine", "Code à barres"}) {
        QAction *a = IndexMenu->addAction(QString::fromUtf8(t));
        a->setCheckable(true);
        a->setData(i);
        group->addAction(a);
        connect(a, &QAction::triggered, this, GuardSlot([this, i] { ChangeIndex(i); }));
        ++i;
    }
    auto *dots = new QToolButton(page);
    dots->setObjectName(QStringLiteral("IndexButton"));
    dots->setText(QStringLiteral("..."));
    dots->setFocusPolicy(Qt::NoFocus);
    dots->setMenu(IndexMenu);
    dots->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(dots);
    auto *imp = new QPushButton(QStringLiteral("Importer depuis un fichier"), page);
    imp->setObjectName(QStringLiteral("Importer"));
    imp->setFocusPolicy(Qt::NoFocus);
    connect(imp, &QPushButton::clicked, this, GuardSlot([this] { Import(); }));
    bar->addWidget(imp);
    bar->addStretch();
    v->addLayout(bar);
    auto *foot = new QHBoxLayout;
    foot->addWidget(HeaderEdit(page, Data->dsCR, "CHAUFFEUR", "Enlevées par :"));
    foot->addWidget(HeaderEdit(page, Data->dsCR, "MATRICULE", "Matricule :"));
    v->addLayout(foot);
    return page;
}

void TCRF::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    eUnit->clear();
    eUnit->addItem(QString(), 0);
    if (DM && DM->Units) {
        if (!DM->Units->Active())
            DM->Units->Open();
        for (DM->Units->First(); !DM->Units->Eof(); DM->Units->Next())
            eUnit->addItem(DM->Units->FieldByName(QStringLiteral("RSOUNOM"))->AsString(),
                           DM->Units->FieldByName(QStringLiteral("CODE"))->AsInteger());
    }
    m_shownCode = 0;
    Data->OpenList();
    showHeader();
}

void TCRF::showHeader()
{
    TDataSet *h = Data->CR;
    if (!h->Active())
        return;
    const bool any = !h->IsEmpty() || h->State() == dsInsert;
    eDate->setEnabled(any);
    if (!any)
        return;
    if (h->State() != dsInsert)
        NumBR->setText(h->FieldByName(QStringLiteral("NUMERO"))->AsString());
    const QSignalBlocker b(eDate);
    eDate->setDate(h->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date());
    const int i = eUnit->findData(h->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger());
    eUnit->setCurrentIndex(i < 0 ? 0 : i);
    const int code = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (h->State() == dsBrowse && code != m_shownCode) {
        m_shownCode = code;
        Data->OpenDetailsBE();
    }
    // The ceding unit is chosen before the first line, and stays.
    eUnit->setEnabled(Data->DetailsBE->Active() && Data->DetailsBE->RecordCount() < 2);
}

void TCRF::ChangeIndex(int Item)
{
    Entry->SetSearchField(Item);
    const int index = Entry->SearchFieldIndex();
    for (QAction *a : IndexMenu->actions())
        a->setChecked(a->data().toInt() == index);
    GrilleCR->Columns().GetItem(0)->setFieldName(
        index == TPricedLineEntry::RefOIndex ? QStringLiteral("REF_O") : QStringLiteral("REF"));
    Registry r;
    if (r.OpenKey(PlacementKey, true))
        r.WriteInteger(QStringLiteral("Index"), index);
}

void TCRF::Import()
{
    const QString file = ImportFileHook
                             ? ImportFileHook()
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Importer ..."), QString(),
                                                            QStringLiteral("Fichiers Export(*.exp)"));
    if (file.isEmpty())
        return;
    if (Data->CR->IsEmpty() && Data->CR->State() != dsInsert)
        NavigatorExecute(4);
    const TCRData::ImportResult r = Data->ImportFile(file, NumBR->text().toInt());
    Data->Produits->Refresh();
    showHeader();
    Entry->Sync();
    ShowMsg(TCRData::ImportMessage(r));
}

void TCRF::NavigatorExecute(int Index)
{
    Pages->setCurrentIndex(Index == 10 ? 0 : 1);
    switch (Index) {
    case 4:
        Data->NewNote();
        m_shownCode = 0;
        showHeader();
        NumBR->setText(QString::number(Data->MaxCR()));
        Entry->Sync();
        NumBR->setFocus();
        NumBR->selectAll();
        break;
    case 5:
        if (Data->DeleteNote()) {
            m_shownCode = 0;
            showHeader();
        }
        break;
    case 6:
        if (Data->CR->IsEmpty() && Data->CR->State() != dsInsert)
            NavigatorExecute(4);
        else
            Entry->Sync();
        break;
    case 7:
        PostHeader();
        break;
    case 11:
        Data->Print();
        break;
    default:
        break;
    }
}

void TCRF::PostHeader()
{
    Data->PostCR(NumBR->text().toInt());
    showHeader();
}

TDataSet *TCRF::WindowDataSet(WindowData Role)
{
    return Role == WindowData::Produits ? Data->Produits : nullptr;
}

TDataSet *TCRF::HeaderDataSet()
{
    return Data->CR;
}

TDataSet *TCRF::LinesDataSet()
{
    return Data->DetailsBE;
}

bool TCRF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == NumBR && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] {
                TDataSet *h = Data->CR;
                if (h->State() == dsInsert) {
                    eDate->setFocus();
                    return;
                }
                if (h->State() == dsEdit)
                    h->Cancel();
                TDataFrame::GoToNumber(h, NumBR->text().toInt());
            });
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TCRF::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F4 && Event->modifiers() == Qt::NoModifier) {
        Guarded([this] {
            if (Pages->currentIndex() != 1)
                NavigatorExecute(6);
            Entry->GoToNewLine();
        });
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TCRF::closeEvent(QCloseEvent *Event)
{
    if (Data->CR->State() == dsEdit)
        Data->CR->Cancel();
    QWidget::closeEvent(Event);
}
