/*
 * Turns the quote editor into one for transport quotes, whose lines live in Data->TPM instead of
 * the product lines. The constructor hides the product page and puts in its place a grid over TPM
 * with a row of seven editors, kept in m_row. Each move in TPM refills that row through
 * showCurrentLine, and Enter walks along it until ConfirmTransportLine writes it. The flag m_new
 * tells whether the row will be added or will change the current line, so anything that refills
 * the row has to keep it right.
 */
#include "sales/orders/DevisTPM.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace
{

// Names are read as Latin-1, so they have to stay plain ASCII; accented captions in this file go
// through fromUtf8 instead.
TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

// A combo over a shared list of codes and names ("(Aucun)" first, code 0).
void FillCombo(QComboBox *Combo, TDataSet *List)
{
    Combo->clear();
    Combo->addItem(QStringLiteral("(Aucun)"), 0);
    if (!List || !List->Active())
        return;
    // The walk moves the list's own cursor. The bookmark puts it back, so that other users of the
    // shared list find their row unchanged.
    const TBookmark b = List->GetBookmark();
    for (List->First(); !List->Eof(); List->Next())
        Combo->addItem(F(List, "LIBELLE")->AsString(), F(List, "CODE")->AsInteger());
    List->GotoBookmark(b);
}

} // namespace

TFDevisTPM::TFDevisTPM(QWidget *parent) : TFDevis(parent, 1)
{
    setWindowTitle(QStringLiteral("Devis transport"));
    TransportPage = new QWidget;
    TransportPage->setObjectName(QStringLiteral("TransportPage"));
    auto *v = new QVBoxLayout(TransportPage);
    TPMGrid = new TProGrid(TransportPage);
    TPMGrid->setObjectName(QStringLiteral("TPMGrid"));
    TPMGrid->setDataSource(Data->dsTPM);
    AddGridColumns(TPMGrid, {{"eITINERAIRE", "Itinéraire", 200},
                             {"eTC", "Type de chargement", 150},
                             {"ePT", "Marchandise", 150},
                             {"DISTANCE", "Distance", 80},
                             {"PUHT", "P.U.H.T", 90},
                             {"TVA", "TVA", 60},
                             {"REMISE", "Remise", 70},
                             {"eHT", "Montant HT", 100}});
    v->addWidget(TPMGrid, 1);
    auto *row = new QHBoxLayout;
    // The row of editors, in the order Enter goes through them.
    struct Cell {
        const char *Caption, *Name;
        bool List;
    };
    // The order here fixes both the path of Enter and the indexes 0 to 6 used below to name the
    // editors. Swapping two cells of the same kind would silently exchange their values; swapping
    // a list with a text field would leave null pointers.
    const Cell cells[] = {{"Itinéraire :", "eItineraire", true}, {"Chargement :", "eTC", true},
                          {"Marchandise :", "ePT", true},        {"Distance :", "eDistance", false},
                          {"P.U.H.T :", "ePUHT", false},         {"TVA :", "eTVATPM", false},
                          {"Remise :", "eRemiseTPM", false}};
    for (const Cell &c : cells) {
        row->addWidget(new QLabel(QString::fromUtf8(c.Caption), TransportPage));
        QWidget *w = nullptr;
        if (c.List) {
            auto *combo = new QComboBox(TransportPage);
            combo->setMinimumWidth(140);
            w = combo;
        } else {
            auto *e = new QLineEdit(TransportPage);
            e->setAlignment(Qt::AlignRight);
            e->setMaximumWidth(90);
            w = e;
        }
        w->setObjectName(QString::fromLatin1(c.Name));
        row->addWidget(w);
        m_row << w;
    }
    eItineraire = qobject_cast<QComboBox *>(m_row[0]);
    eTC = qobject_cast<QComboBox *>(m_row[1]);
    ePT = qobject_cast<QComboBox *>(m_row[2]);
    eDistance = qobject_cast<QLineEdit *>(m_row[3]);
    ePUHT = qobject_cast<QLineEdit *>(m_row[4]);
    eTVATPM = qobject_cast<QLineEdit *>(m_row[5]);
    eRemiseTPM = qobject_cast<QLineEdit *>(m_row[6]);
    SupprimerTPM = new QPushButton(QStringLiteral("Supprimer la ligne"), TransportPage);
    SupprimerTPM->setObjectName(QStringLiteral("SupprimerTPM"));
    row->addWidget(SupprimerTPM);
    v->addLayout(row);
    for (QWidget *w : m_row)
        w->installEventFilter(this);
    // A transport quote has only transport lines.
    Corps->insertTab(0, TransportPage, QStringLiteral("Lignes de transport"));
    // The page is hidden and not removed, because the base class still works with LineGrid.
    Corps->setTabVisible(Corps->indexOf(LineGrid->parentWidget()), false);
    Corps->setCurrentWidget(TransportPage);
    cbSaisieLibre->hide();
    // Selecting a line in the grid is enough to load it for changing. Text typed in the row but
    // not confirmed is replaced by that line.
    Data->TPM->AfterScroll = [this](TDataSet *) { Guarded([this] { showCurrentLine(); }); };
    connect(SupprimerTPM, &QPushButton::clicked, this, GuardSlot([this] { DeleteTransportLine(); }));
}

// Takes the place of the DEVIS.SQL named in Elements, which both kinds of quote share.
QString TFDevisTPM::ListTemplate() const
{
    return QStringLiteral("DEVIS_TPM.SQL");
}

void TFDevisTPM::DocumentShown(bool Ready)
{
    TFDevis::DocumentShown(Ready);
    // The lists are filled before showCurrentLine runs: it finds each choice by its code among the
    // combo's items.
    fillLists();
    for (QWidget *w : m_row)
        w->setEnabled(Ready);
    SupprimerTPM->setEnabled(Ready && Data->TPM->Active() && !Data->TPM->IsEmpty());
    if (Ready && Corps->currentWidget() != TransportPage)
        Corps->setCurrentWidget(TransportPage);
    showCurrentLine();
}

void TFDevisTPM::fillLists()
{
    // The shared lists are read again when the tab comes back: what was added elsewhere shows.
    if (!DM || eItineraire->count() > 1)
        return;
    FillCombo(eItineraire, DM->Itineraires);
    FillCombo(eTC, DM->TC);
    FillCombo(ePT, DM->PT);
}

void TFDevisTPM::showCurrentLine()
{
    const TDataSet *t = Data->TPM;
    // With no line to show, the row stands for a new one, and confirming it adds a line.
    m_new = !t->Active() || t->IsEmpty();
    if (m_new) {
        eItineraire->setCurrentIndex(0);
        eTC->setCurrentIndex(0);
        ePT->setCurrentIndex(0);
        for (QLineEdit *e : {eDistance, ePUHT, eTVATPM, eRemiseTPM})
            e->clear();
        return;
    }
    // findData gives -1 for a code that is not in the list; max turns it into 0, the "(Aucun)"
    // entry.
    auto choose = [](QComboBox *C, const TField *Fld) {
        C->setCurrentIndex(std::max(0, C->findData(Fld->AsInteger())));
    };
    choose(eItineraire, F(t, "ITINERAIRE"));
    choose(eTC, F(t, "TC"));
    choose(ePT, F(t, "PT"));
    eDistance->setText(F(t, "DISTANCE")->AsString());
    ePUHT->setText(F(t, "PUHT")->AsString());
    eTVATPM->setText(F(t, "TVA")->AsString());
    eRemiseTPM->setText(F(t, "REMISE")->AsString());
}

void TFDevisTPM::NewTransportLine()
{
    if (!IsReady())
        return;
    DoEdit();
    Corps->setCurrentWidget(TransportPage);
    fillLists();
    // Set after DoEdit, since a move in TPM would run showCurrentLine and clear the flag. Nothing
    // is inserted in TPM yet: the new line exists only in the editors until it is confirmed.
    m_new = true;
    eItineraire->setCurrentIndex(0);
    eTC->setCurrentIndex(0);
    ePT->setCurrentIndex(0);
    for (QLineEdit *e : {eDistance, ePUHT, eRemiseTPM})
        e->clear();
    // The company's VAT rate until another is typed.
    const TField *vat = DM && DM->Entreprise ? DM->Entreprise->FindField(QStringLiteral("TVA")) : nullptr;
    eTVATPM->setText(vat ? vat->AsString() : QString());
    eItineraire->setFocus();
}

void TFDevisTPM::ConfirmTransportLine()
{
    if (!IsReady())
        return;
    // The values are copied out of the editors before the header is posted, because a move in TPM
    // would overwrite the row with a stored line.
    TDM_DEVIS::TTransportLine l;
    l.Itineraire = eItineraire->currentData().toInt();
    l.Tc = eTC->currentData().toInt();
    l.Pt = ePT->currentData().toInt();
    l.Distance = LineEditValue(eDistance);
    l.Puht = LineEditValue(ePUHT);
    l.Tva = LineEditValue(eTVATPM);
    l.Remise = LineEditValue(eRemiseTPM);
    PostHeader();
    Data->PostTransportLine(l, m_new);
    // NewTransportLine comes after this refresh, so whatever line the refresh shows gives way to
    // an empty row.
    ScrollDocument();
    // The row is ready for the next line.
    NewTransportLine();
}

void TFDevisTPM::DeleteTransportLine()
{
    TDataSet *t = Data->TPM;
    if (!IsReady() || !t->Active() || t->IsEmpty())
        return;
    // Any answer other than 6 keeps the line.
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    t->Delete();
    // Refreshed after the deletion, so the header is read with the line already gone.
    Data->RefreshHeader();
    ScrollDocument();
}

// F3 and F5 are swallowed here before TFDevis can see them, as they would act on product lines.
// Combined with Ctrl or Alt, all three keys take the inherited path.
bool TFDevisTPM::FormKey(QKeyEvent *Event)
{
    if (!(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        switch (Event->key()) {
        case Qt::Key_F4:
            NewTransportLine();
            return true;
        case Qt::Key_F3:
        case Qt::Key_F5:
            return true; // no product lines here
        default:
            break;
        }
    }
    return TFDevis::FormKey(Event);
}

bool TFDevisTPM::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *w = qobject_cast<QWidget *>(Watched);
    // Gives -1 for a widget outside the row, whose events then go to TFDevis.
    const int at = w ? int(m_row.indexOf(w)) : -1;
    if (Event->type() == QEvent::KeyPress && at >= 0) {
        auto *key = static_cast<QKeyEvent *>(Event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            // Enter in eItineraire (0) focuses eTC (1). In eRemiseTPM (6), 7 is not below the size
            // of 7, so the line is confirmed.
            if (at + 1 < m_row.size())
                m_row[at + 1]->setFocus();
            else
                Guarded([this] { ConfirmTransportLine(); });
            return true;
        }
        // Escape does this only from the first editor. If TPM has a current line, m_new becomes
        // false as well, and the next confirmation changes that line instead of adding one.
        if (key->key() == Qt::Key_Escape && w == eItineraire) {
            // The line being typed is dropped: the row shows the current line again.
            showCurrentLine();
            return true;
        }
    }
    return TFDevis::eventFilter(Watched, Event);
}
