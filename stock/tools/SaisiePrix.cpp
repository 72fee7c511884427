/*
 * Shows sale prices in a grid and lets them be changed in place, by edits floating over the
 * current row. A search or a barcode makes a price row current, showRow() copies it into the
 * edits, and ConfirmPrice() writes the edits back, posts and moves on. These steps share the
 * current row of Data->Prix. Since scrolling the grid refills the edits, m_typing names the search
 * edit that must keep the operator's letters meanwhile.
 */
#include "stock/production/FrameSets.h"
#include "stock/documents/HiddenCosts.h"
#include "stock/tools/SaisiePrix.h"
#include "stock/tools/TreeCodeListData.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/mainwindow/WindowPlacement.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "core/services/ProductCard.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "stock/production/ProductionWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace production;

namespace
{
// Accepts a comma or a point as decimal mark and spaces between digits: "1 250,5" becomes "1250.5"
// and gives 1250.5. A point for thousands does not work: "1.250,5" becomes "1.250.5" and sets Ok
// to false. Empty text fails too, so ConfirmPrice() deals with it before calling.
double numberOf(const QString &Text, bool *Ok)
{
    QString t = Text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    return t.toDouble(Ok);
}

const QString PlacementKey = QStringLiteral("SOFTWARE/ZQ/QVK/CONFIG/SAISIERAPIDE");
} // namespace

TSaisiePrixF::TSaisiePrixF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SaisiePrixF"));
    setWindowTitle(QStringLiteral("Saisie rapide des prix de vente"));
    Data = new TSaisiePrixData(this);
    auto *v = new QVBoxLayout(this);
    v->addLayout(buildTariffBand());
    v->addWidget(buildPriceGrid(), 1);
    buildRowEditors();

    v->addWidget(new QLabel(QStringLiteral("Codes à barres"), this));
    GCB = grid(this, "GCB", Data->dsCB, {{"CODEBARRE", "Code à barres", 200}});
    GCB->setMaximumHeight(90);
    v->addWidget(GCB);
    buildNavigator();
    wireSearches();
    TDM::ApplyFormLook(this);
    RestoreWindowPlacement(this, PlacementKey, true);
    // Grille must exist by now, as its column layout is restored from the key that CanCloseTab()
    // stores it under.
    RestoreGridColumns(Grille, PlacementKey);
    Guarded([this] {
        Data->OpenPrix(0);
        showRow();
    });
    // The sale prices are typed here; their costs are not the clerk's to see.
    HideCosts(this, {QStringLiteral("CMUP"), QStringLiteral("DPA")});
}

QHBoxLayout *TSaisiePrixF::buildTariffBand()
{
    auto *band = new QHBoxLayout;
    band->addWidget(new QLabel(QStringLiteral("Catégorie :"), this));
    cbTarif = new QComboBox(this);
    cbTarif->setObjectName(QStringLiteral("cbTarif"));
    // Code 0 stands for all categories, the same value the constructor gives OpenPrix() at the
    // start.
    cbTarif->addItem(QStringLiteral("Toutes les catégories"), 0);
    for (const TTreeCodeListData::Choice &tariff : TSelectionCriteriaData::Tariffs())
        cbTarif->addItem(tariff.Label, tariff.Code);
    band->addWidget(cbTarif);
    band->addStretch(1);
    return band;
}

TProGrid *TSaisiePrixF::buildPriceGrid()
{
    Grille = grid(this, "Grille", Data->dsPrix,
                  {{"REF", "Réf.", 90},
                   {"REF_O", "Réf. d'origine", 90},
                   {"CB", "Code à barres", 110},
                   {"D", "Désignation", 240},
                   {"CMUP", "PMP", 80},
                   {"LIBELLE", "Catégorie", 110},
                   {"eNature", "Nature", 170},
                   {"VALEUR", "Valeur", 80},
                   {"REMISE", "Remise", 70},
                   {"HT", "Prix HT", 80},
                   {"TTC", "PU TTC", 80},
                   {"STOCK", "Stock", 70},
                   {"DPA", "Dernier prix d'achat", 100}});
    return Grille;
}

void TSaisiePrixF::buildRowEditors()
{
    // The row being priced is typed in place: search edits over the references, the barcode and
    // the designation, the nature, value and discount over their cells.
    QWidget *vp = Grille->viewport();
    auto edit = [vp](const char *name) {
        auto *e = new QLineEdit(vp);
        e->setObjectName(QString::fromLatin1(name));
        e->setFrame(false);
        return e;
    };
    eREF = edit("eREF");
    eREF_O = edit("eREF_O");
    qoCB = edit("qoCB");
    eD = edit("eD");
    cbNature = new QComboBox(vp);
    cbNature->setObjectName(QStringLiteral("cbNature"));
    // Each item's index equals its data. showRow() selects by index and ConfirmPrice() reads the
    // data, so the two must stay equal, and the limit of 5 must match the one in showRow().
    for (int i = 0; i <= 5; ++i)
        cbNature->addItem(TSaisiePrixData::NatureText(i), i);
    eValeur = edit("eValeur");
    eRemise = edit("eRemise");
    m_overlay = new TLineEntryOverlay(Grille);
    m_keys = new TLineEntry(vp, this);
    for (const auto &[w, field, role] :
         {std::tuple<QWidget *, const char *, TLineEntry::Role>{eREF, "REF", TLineEntry::Search},
          {eREF_O, "REF_O", TLineEntry::Search},
          {qoCB, "CB", TLineEntry::Search},
          {eD, "D", TLineEntry::Search},
          {cbNature, "eNature", TLineEntry::Value},
          {eValeur, "VALEUR", TLineEntry::Value},
          {eRemise, "REMISE", TLineEntry::Confirming}}) {
        m_overlay->AddEditor(w, QString::fromLatin1(field));
        m_keys->AddEdit(w, role);
    }
    m_keys->OnSearchEnter = [this](QWidget *Search) {
        Guarded([this, Search] {
            // A barcode that leads to no product stops here, with its text still in qoCB. The
            // other searches have already moved the row while being typed, so Enter just goes on
            // to the value.
            if (Search == qoCB && !findBarcode())
                return;
            showRow();
            FocusAndSelect(eValeur);
        });
        return false;
    };
    m_keys->OnConfirm = [this](bool Forward) {
        Guarded([this, Forward] {
            // When ConfirmPrice() throws, the focus line is skipped and the typed values stay.
            // Otherwise Forward starts a new search in eREF, and going back lands on the value of
            // the row before.
            ConfirmPrice(Forward);
            FocusAndSelect(Forward ? static_cast<QWidget *>(eREF) : eValeur);
        });
        return true;
    };
    m_keys->OnClear = [this](QWidget *Edit) {
        showRow();
        FocusAndSelect(Edit);
    };
}

void TSaisiePrixF::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Liste des prix"));
    Navigator->setDataSource(Data->dsPrix);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast});
    Navigator->OnScroll = [this](QObject *) {
        Guarded([this] {
            Data->OpenCB();
            // During a search m_typing is the edit being typed in, and showRow() leaves it alone;
            // at other times it is null and all the edits follow the row.
            showRow(m_typing);
        });
    };
}

void TSaisiePrixF::wireSearches()
{
    connect(cbTarif, &QComboBox::activated, this, GuardSlot([this](int) {
                Data->OpenPrix(cbTarif->currentData().toInt());
                showRow();
            }));
    for (const auto &[search, field] :
         {std::pair{eREF, "REF"}, std::pair{eREF_O, "REF_O"}, std::pair{eD, "D"}}) {
        QLineEdit *e = search;
        const QString f = QString::fromLatin1(field);
        // textEdited is sent for typing, not for setText(), so showRow() filling the edits starts
        // no search.
        connect(e, &QLineEdit::textEdited, this, GuardSlot([this, e, f](const QString &t) {
                    // The row found is shown at once, but not over the letters being typed.
                    m_typing = e;
                    // Clears m_typing even when Locate() throws; left set, it would keep that edit
                    // from following the row afterwards.
                    const QScopeGuard typed([this] { m_typing = nullptr; });
                    if (!t.isEmpty())
                        Data->Prix->Locate(f, t, loCaseInsensitive | loPartialKey);
                    showRow(e);
                }));
    }
}

bool TSaisiePrixF::CanCloseTab()
{
    // Closing is never refused; the call is used to save the placement and columns that the
    // constructor restores.
    StoreWindowPlacement(this, PlacementKey, true);
    StoreGridColumns(Grille, PlacementKey);
    return true;
}

bool TSaisiePrixF::findBarcode()
{
    const QString text = qoCB->text().trimmed();
    if (text.isEmpty())
        return false;
    // A result of 0 means no product has this barcode, and the offer to create one follows. A
    // known product returns at once with the answer of GoToProduct().
    if (const int produit = ProductOfBarcode(text))
        return Data->GoToProduct(produit);
    if (MsgDlg(
            QStringLiteral("Le code à barres que vous avez introduit n'existe pas.\rDésirez-vous le créer ?"),
            mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    const std::optional<int> made = Service<IQuickProduct>::Get()->CreateProduct(text, this);
    // No value and a product number of 0 both count as nothing created, and the search then goes
    // no further.
    return made && *made != 0 && Data->GoToProduct(*made, true);
}

void TSaisiePrixF::MAJ(int Produit)
{
    // The window's refresh passes the product shown before, or 0 when there was none.
    Data->MAJ(Produit);
    showRow();
}

TDataSet *TSaisiePrixF::WindowDataSet(WindowData Role)
{
    return Role == WindowData::Prix ? Data->Prix : nullptr;
}

void TSaisiePrixF::showRow(QLineEdit *Typing)
{
    m_syncing = true;
    TDataSet *p = Data->Prix;
    const bool row = p->Active() && !p->IsEmpty();
    for (QWidget *w :
         {static_cast<QWidget *>(eREF), static_cast<QWidget *>(eREF_O), static_cast<QWidget *>(qoCB),
          static_cast<QWidget *>(eD), static_cast<QWidget *>(cbNature), static_cast<QWidget *>(eValeur),
          static_cast<QWidget *>(eRemise)})
        w->setVisible(row);
    for (const auto &[e, field] : {std::pair{eREF, "REF"}, std::pair{eREF_O, "REF_O"}, std::pair{eD, "D"}})
        if (e != Typing)
            e->setText(row ? p->FieldByName(QString::fromLatin1(field))->AsString() : QString());
    // qoCB only takes a code to search for, so it is emptied rather than filled from the row.
    if (qoCB != Typing)
        qoCB->clear();
    // qBound keeps the index within the six items: a NATURE of 7 shows item 5, and -1 shows item
    // 0.
    cbNature->setCurrentIndex(row ? qBound(0, p->FieldByName(QStringLiteral("NATURE"))->AsInteger(), 5) : 0);
    eValeur->setText(row ? p->FieldByName(QStringLiteral("VALEUR"))->AsString() : QString());
    eRemise->setText(row ? p->FieldByName(QStringLiteral("REMISE"))->AsString() : QString());
    m_syncing = false;
}

void TSaisiePrixF::ConfirmPrice(bool Forward)
{
    TDataSet *p = Data->Prix;
    if (!p->Active() || p->IsEmpty())
        return;
    // Stays true for an empty text, as numberOf() is not called for it.
    bool ok = true;
    const QString valueText = eValeur->text().trimmed();
    const double valeur = valueText.isEmpty() ? 0 : numberOf(valueText, &ok);
    if (!ok)
        throw Exception(QStringLiteral("La valeur doit être un nombre."));
    const double remise = eRemise->text().trimmed().isEmpty() ? 0 : numberOf(eRemise->text(), &ok);
    if (!ok)
        throw Exception(QStringLiteral("La remise doit être un nombre."));
    const int nature = cbNature->currentData().toInt();
    // Everything typed is read before the row is edited: editing it shows the row again.
    p->Edit();
    p->FieldByName(QStringLiteral("NATURE"))->setAsInteger(nature);
    // An empty value is stored as null, which differs from a typed 0; an empty discount is stored
    // as 0.
    if (valueText.isEmpty())
        p->FieldByName(QStringLiteral("VALEUR"))->Clear();
    else
        p->FieldByName(QStringLiteral("VALEUR"))->setAsFloat(valeur);
    p->FieldByName(QStringLiteral("REMISE"))->setAsFloat(remise);
    // A refused price is shown with the typed value kept on screen.
    Data->PostPrice();
    // Reached once PostPrice() has returned. If it throws, the move is skipped and the showRow()
    // below does not overwrite the edits.
    if (Forward)
        p->Next();
    else
        p->Prior();
    showRow();
}
