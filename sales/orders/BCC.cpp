/*
 * Adapts the shared sales document editor to customer orders. Elements describes the fixed parts
 * to the base class, the constructor adds the controls particular to orders, and the base class
 * then calls back as documents and lines are shown. LineEditorsShown copies the record into the
 * extra header controls and setHeaderValue carries changes back, with m_showing keeping the first
 * from setting off the second. Duplicating takes two steps: DupliquerClick opens a new order and
 * remembers the source, and the lines are copied when that order is posted.
 */
#include "sales/orders/BCC.h"
#include "core/session/OptionNames.h"

#include "documents/editor/DocumentWidgets.h"
#include "sales/documents/DocumentPaymentsPage.h"

#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/dialogs/qoMessages.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "core/services/ThirdPartyInfo.h"
#include "components/ProGrid.h"
#include "sales/documents/DocumentTerms.h"
#include "sales/documents/ListCriteria.h"
#include "sales/documents/SalesLists.h"
#include "sales/documents/TariffList.h"
#include "documents/editor/LineOperations.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace
{

// Field, heading and width of each list column. The row of nulls marks the end, so a new column
// goes before it.
const GridColumn OrderColumns[] = {{"N°", "N°", 90},
                                   {"OPDATE", "Date", 90},
                                   {"Dénomination", "Client", 240},
                                   {"TotalTTC", "Total TTC", 100},
                                   {"eEtat", "Etat", 80},
                                   {"EtabliPar", "Etabli par", 110},
                                   {nullptr, nullptr, 0}};

} // namespace

const TSalesEditorElements TBCCF::Elements = {
    .Caption = "Bon de Commande Client",
    .LineGrid = "GrilleBCC",
    .BodyPages = "CorpsBCC",
    .FirstBodyPage = "Détails de la commande",
    .ListTemplate = "BCC.sql",
    .TtcCaption = "Saisie des prix en TTC",
    .NavigatorCaption = "Entête BC",
    .FirstPage = "Bon de Commande",
    .CancelNewQuestion = nullptr,
    .RetailBox = false,
    .NatureChoice = false,
    .ListColumns = OrderColumns,
    .Disbursements = false,
    .OptionsKey = "SOFTWARE/ZQ/QVN/CONFIG/BCC",
    .ReadFromEnd = true,
    // Orders and quotes are not priced from their costs.
    .LineOperations =
        (TLineOperations::Delete | TLineOperations::Move | TLineOperations::Comment | TLineOperations::Rate)
            .toInt(),
    .RateCaption = "+/- les prix ",
    .LineDesignation = true,
    .LastPriceHint = true,
    .TariffExemptions = true,
    .NumberCriterion = "Numéro :",
    .PeriodCaptions = {"Date de début :", "Date de fin :"},
};

TBCCF::TBCCF(QWidget *parent) : TSalesEditor(Elements, new TDataBC, parent)
{
    // The data object is created in the call to the base constructor and fetched back here, so
    // Data can be used only from this point on. The cast holds because the frame is the TDataBC
    // passed above.
    Data = static_cast<TDataBC *>(Frame());
    SortByNumberOrDate(Grille, Data->BC);
    AttachDocumentPayments(this, QStringLiteral("Avances"));
    AddDateCriteria();
    // Here the empty criteria read "Tous".
    ListCriteria = new TDocumentListCriteria(this, Rows(), Criteria(),
                                             {.CustomerCaption = "Client :",
                                              .RemovalVoucher = false,
                                              .AnyCustomer = "Tous",
                                              .AnyProduct = "Tous"});
    buildListChoices();
    buildReservation();
    buildOrderReferences();
    // Has to follow buildOrderReferences, whose row it finds by name.
    buildCustomerTools();
    Terms =
        new TDocumentTerms(this, Rows(), {.ValidityAndGuarantee = false, .Balances = true, .NoteLength = 0});
    Prices = new TTariffPage(this, SalesPricing::TariffRules::Orders, IsTG2());
    // Without prices there are none to raise or lower, total or type.
    Operations->ShowPriceTools(!IsTG2());
    if (IsTG2())
        HidePrices();
    buildLotAction();
    buildInsertButtons();
}

// "Insérer un produit (F4)" and "Insérer un commentaire (F5)" on the line tool bar do what
// their keys do.
void TBCCF::buildInsertButtons()
{
    // After the line up and down, before the price change.
    int at = Operations->Augmenter ? LineTools()->indexOf(Operations->Augmenter) : LineTools()->count() - 1;
    // at moves on with each button, which keeps them in the order of the calls. If the price
    // button stands at 3, the product button goes to 3, the comment button to 4, and the price
    // button ends up at 5.
    const auto button = [this, &at](const char *Name, const char *Caption, std::function<void()> Click) {
        auto *b = new QPushButton(QString::fromUtf8(Caption), this);
        b->setObjectName(QString::fromLatin1(Name));
        // A click must not take the focus away from the line editor being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        LineTools()->insertWidget(at++, b);
        connect(b, &QPushButton::clicked, this, GuardSlot(std::move(Click)));
        return b;
    };
    InsererProduit = button("InsererProduit", "Insérer un produit (F4)", [this] { NewLineKey(); });
    InsererCommentaire =
        button("InsererCommentaire", "Insérer un commentaire (F5)", [this] { AskComment(); });
}

// Over the list: which orders it shows, and cancelling, duplicating or cancelling them all.
void TBCCF::buildListChoices()
{
    QWidget *panel = SelectionPanel();
    auto *h = qobject_cast<QBoxLayout *>(panel->layout());
    h->addWidget(new QLabel(QStringLiteral("Afficher"), panel));
    Modele = new QComboBox(panel);
    Modele->setObjectName(QStringLiteral("Modele"));
    Modele->addItems({QStringLiteral("Toutes les commandes"), QStringLiteral("Commandes annulées"),
                      QStringLiteral("Instances de livraison")});
    h->addWidget(Modele);
    Annuler = new QPushButton(QStringLiteral("Annuler cette commande"), panel);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Dupliquer = new QPushButton(QStringLiteral("Dupliquer"), panel);
    Dupliquer->setObjectName(QStringLiteral("Dupliquer"));
    AnnulerTout = new QPushButton(QStringLiteral("Annuler tout"), panel);
    AnnulerTout->setObjectName(QStringLiteral("AnnulerTout"));
    for (QPushButton *b : {Annuler, Dupliquer, AnnulerTout})
        h->addWidget(b);
    // Connected only after the items are added: filling an empty combo selects its first item,
    // which would otherwise start a search while the window is still being built.
    connect(Modele, &QComboBox::currentIndexChanged, this, GuardSlot([this](int) { FindCriteria(); }));
    connect(Annuler, &QPushButton::clicked, this, GuardSlot([this] { AnnulerClick(); }));
    connect(Dupliquer, &QPushButton::clicked, this, GuardSlot([this] { DupliquerClick(); }));
    connect(AnnulerTout, &QPushButton::clicked, this, GuardSlot([this] { AnnulerToutClick(); }));
}

// "Réservation" at the end of the header.
void TBCCF::buildReservation()
{
    Reservation = new QCheckBox(QStringLiteral("Réservation"), this);
    Reservation->setObjectName(QStringLiteral("Reservation"));
    // Goes in front of the last item of the header row, which stays at the end.
    Rows().HeaderRow->insertWidget(Rows().HeaderRow->count() - 1, Reservation);
    connect(Reservation, &QCheckBox::toggled, this,
            GuardSlot([this](bool on) { setHeaderValue("RESERVATION", on ? 1 : 0); }));
}

// The customer's own order reference, its date, the supplier's order and the deadline, in a
// second header row.
void TBCCF::buildOrderReferences()
{
    QWidget *header = Rows().Header;
    auto *row = new QWidget(header->parentWidget());
    row->setObjectName(QStringLiteral("EnteteBC"));
    auto *h2 = new QHBoxLayout(row);
    h2->setContentsMargins(header->layout()->contentsMargins());
    // The slot and m_texts keep Field as a bare pointer, so callers must pass string literals, as
    // below, and not the data of a temporary string. The same goes for date.
    auto text = [&](const char *Caption, const char *Field) {
        h2->addWidget(new QLabel(QString::fromUtf8(Caption), row));
        auto *e = new QLineEdit(row);
        e->setObjectName(QString::fromLatin1(Field));
        h2->addWidget(e);
        connect(e, &QLineEdit::editingFinished, this, GuardSlot([this, e, Field] {
                    const QString t = e->text().trimmed();
                    // Text that is empty or only spaces is stored as null, not as an empty string.
                    setHeaderValue(Field, t.isEmpty() ? QVariant() : QVariant(t));
                }));
        m_texts.append({e, Field});
    };
    auto date = [&](const char *Caption, const char *Field) {
        h2->addWidget(new QLabel(QString::fromUtf8(Caption), row));
        auto *d = new QDateEdit(row);
        d->setObjectName(QString::fromLatin1(Field));
        d->setCalendarPopup(true);
        // The first day shows blank: no date.
        d->setMinimumDate(QDate(2000, 1, 1));
        d->setSpecialValueText(QStringLiteral(" "));
        h2->addWidget(d);
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this, d, Field](const QDate &day) {
                    // The minimum date stands for no date: 1 January 2000 is stored as null, while
                    // 5 March 2024 is stored as that day at midnight.
                    setHeaderValue(Field, day == d->minimumDate() ? QVariant()
                                                                  : QVariant(QDateTime(day, QTime(0, 0))));
                }));
        m_dates.append({d, Field});
    };
    text("BC N° :", "REFBON");
    date("du :", "DATEBON");
    text("N° BC Fournisseur :", "CF");
    date("Date limite de livraison :", "DATELIMITE");
    h2->addStretch();
    Rows().Page->insertWidget(Rows().Page->indexOf(header) + 1, row);
}

// The customer's information and the default tariff close the second header row.
void TBCCF::buildCustomerTools()
{
    if (auto *header = findChild<QWidget *>(QStringLiteral("EnteteBC")))
        if (auto *row = qobject_cast<QBoxLayout *>(header->layout())) {
            InformationsTiers = new QPushButton(QStringLiteral("Informations sur le tiers"), header);
            InformationsTiers->setObjectName(QStringLiteral("InformationsTiers"));
            // Inserted before the stretch that buildOrderReferences added last, so the button
            // stays next to the fields.
            row->insertWidget(row->count() - 1, InformationsTiers);
            Tarif = new TDefaultTariff(this, row);
            // Without prices there is no tariff to choose.
            Tarif->Label->setVisible(!IsTG2());
            Tarif->Combo->setVisible(!IsTG2());
        }
    connect(InformationsTiers, &QPushButton::clicked, this, GuardSlot([this] { InformationsTiersClick(); }));
}

// "Modifier le lot" in the lines' context menu.
void TBCCF::buildLotAction()
{
    ModifierLeLot = new QAction(QStringLiteral("Modifier le lot"), LineGrid);
    ModifierLeLot->setObjectName(QStringLiteral("ModifierLeLot"));
    LineGrid->addAction(ModifierLeLot);
    LineGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ModifierLeLot, &QAction::triggered, this, GuardSlot([this] { ModifierLot(); }));
}

// The single way from the extra header controls into the record. It does nothing while
// LineEditorsShown is filling the controls, since setting a check box or a date from code raises
// the same signals as the user does.
void TBCCF::setHeaderValue(const char *Field, const QVariant &Value)
{
    if (m_showing || !IsReady())
        return;
    TDataSet *bc = Data->BC;
    TField *f = bc->FieldByName(QString::fromLatin1(Field));
    // Leaving a field without changing it must not put the order in edit.
    if (f->Value() == Value)
        return;
    // An order already being edited or inserted keeps its state; only a browsed one has to be
    // opened for editing.
    if (bc->State() == dsBrowse)
        bc->Edit();
    f->setValue(Value);
}

QString TBCCF::ListTemplate() const
{
    // The cases follow the order of the items added in buildListChoices. Before the combo exists,
    // the list of all orders is used.
    switch (Modele ? Modele->currentIndex() : 0) {
    case 1:
        return QStringLiteral("BCC.CANCEL.sql");
    case 2:
        return QStringLiteral("BCC.RELIQUAT.sql");
    default:
        return QStringLiteral("BCC.sql");
    }
}

void TBCCF::LineEditorsShown(bool NewRow, bool)
{
    const bool present = IsReady();
    // A line that is new, missing or a placeholder has no stored product whose lot could be
    // changed.
    const bool realLine =
        present && !NewRow && Data->Lines->Active() && !Data->Lines->IsEmpty() && !Data->IsPlaceholder();
    ModifierLeLot->setEnabled(realLine && OptTypeGest[Gest::LotOnCustomerOrder] &&
                              Data->ProductOfLine() != 0);
    // An order not saved yet counts as not cancelled, so the button offers to cancel it rather
    // than to take it up again.
    const int etat = present && Data->BC->State() != dsInsert
                         ? Data->BC->FieldByName(QStringLiteral("ETAT"))->AsInteger()
                         : 0;
    Annuler->setText(etat != 0 ? QStringLiteral("Reprendre cette commande")
                               : QStringLiteral("Annuler cette commande"));
    Annuler->setEnabled(present);
    Dupliquer->setEnabled(present);
    // From here until it is cleared, the signals raised by the controls being filled are ignored
    // by setHeaderValue.
    m_showing = true;
    Reservation->setChecked(present &&
                            Data->BC->FieldByName(QStringLiteral("RESERVATION"))->AsInteger() == 1);
    Reservation->setEnabled(present);
    // The first key typed into a reference puts the order in edit and shows it again: the
    // text being typed is not yet in the record and must not be replaced by it.
    const bool editing = present && Data->BC->State() != dsBrowse;
    for (const auto &[e, field] : m_texts) {
        if (!(editing && e->hasFocus()))
            e->setText(present ? Data->BC->FieldByName(QString::fromLatin1(field))->AsString() : QString());
        e->setEnabled(present);
    }
    for (const auto &[d, field] : m_dates) {
        const TField *f = Data->BC->FieldByName(QString::fromLatin1(field));
        // A null date becomes the minimum date, which the edit shows as blank.
        d->setDate(present && !f->IsNull() ? f->AsDateTime().date() : d->minimumDate());
        d->setEnabled(present);
    }
    m_showing = false;
}

void TBCCF::AnnulerClick()
{
    if (!IsReady())
        return;
    // Works both ways: the same button cancels an order and takes a cancelled one up again, and
    // its caption follows ETAT.
    Data->ToggleCancel();
    ScrollDocument();
}

void TBCCF::AnnulerToutClick()
{
    if (!IsReady())
        return;
    if (MsgDlg(QStringLiteral(
                   "Cette opération va annuler toutes les commandes en instance.\rDésirez-vous continuer ?"),
               mtConfirmation, mbYes | mbNo) != 6)
        return;
    Data->CancelAll();
    ScrollDocument();
}

void TBCCF::DupliquerClick()
{
    // An order still being inserted cannot serve as a source, since its lines are fetched later by
    // its stored key.
    if (!IsReady() || Data->BC->State() == dsInsert)
        return;
    // Read before DoNew, which moves away from the order being copied.
    const int origine = Data->DocumentKey().toInt();
    DoNew();
    // If no new order was started, nothing is remembered, and a later post stays an ordinary one.
    if (Data->BC->State() == dsInsert)
        Origine = origine;
}

// Completes a duplication when the new order is posted; returning false leaves the action to the
// base class. After duplicating order 42, Origine is 42 and posting the new header copies from 42.
bool TBCCF::OwnNavigatorAction(int Index)
{
    const int origine = Origine;
    // Used up by whatever action comes first. If the new order is cancelled instead of posted, the
    // next order must not receive the lines of the old source.
    Origine = 0;
    if (Index != dxPost || origine == 0 || Data->BC->State() != dsInsert)
        return false;
    // The header is stored first, so that the copied lines have an order to belong to. The lines
    // held by the editor are then forgotten, so that the copied ones are shown.
    PostHeader();
    Data->Duplicate(origine);
    ForgetLines();
    ScrollDocument();
    MsgDlg(QStringLiteral("Le bon de commande a été dupliqué avec succès"), mtInformation, mbOK);
    return true;
}

// Posts the header so that the printout matches the screen. Exceeding the customer's credit limit
// only brings up a message; the order is printed all the same. The leading :: calls the global
// function, which this method's name would otherwise hide.
void TBCCF::PrintDocument()
{
    PostHeader();
    if (Data->CalcBC())
        ShowMsg(QStringLiteral("Le solde prévisionnel dépasse la créance maximale autorisée"));
    // Without prices the stock variant of the templates is printed.
    ::PrintDocument(Data->BC, IsTG2() ? QStringLiteral("BCC/STOCK") : QStringLiteral("BCC"),
                    QStringLiteral("BC"));
    ScrollDocument();
}

void TBCCF::CustomerBalancesShown()
{
    Terms->ShowBalances(IsReady());
}

void TBCCF::DocumentShown(bool Ready)
{
    Terms->Show(Ready);
    // The tariff and the information button are created only if buildCustomerTools finds its row,
    // hence the two tests.
    if (Tarif)
        Tarif->Show(Ready);
    if (InformationsTiers)
        InformationsTiers->setEnabled(Ready);
}

void TBCCF::CustomerChosen(int)
{
    // The customer's balances, tariff and exemptions.
    DocumentShown(IsReady());
}

bool TBCCF::FormKey(QKeyEvent *Event)
{
    // F3 alone or with Shift switches the price page; with Ctrl or Alt it goes to the base class.
    if (Event->key() == Qt::Key_F3 && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // When Toggle returns true, the product view is shown again and the line editors are put
        // back in place over the grid.
        if (Prices->Toggle()) {
            VueProduit->show();
            PlaceLineEditors();
        }
        return true;
    }
    return TSalesEditor::FormKey(Event);
}

void TBCCF::InformationsTiersClick()
{
    const int client = IsReady() ? Data->BC->FieldByName(QStringLiteral("CLIENT"))->AsInteger() : 0;
    // Neither 0 nor the placeholder is a customer with information to show.
    if (client != 0 && client != TSalesDocumentData::Placeholder)
        Service<IThirdPartyInfo>::Get()->ShowThirdPartyInfo(client, this);
}

void TBCCF::CompleteTypedLine(TSalesDocumentData::TTypedLine &Line)
{
    // A new line of a product managed by lot takes the lot chosen now; a cancelled choice
    // leaves the line untyped. A product merged into its line keeps that line's lot.
    if (!Data->IsNewProductRow() || Line.Quantity <= 0 || Line.Price < 0 || !Data->AsksLot(Line.Product))
        return;
    // A product already on a stored order is merged into its line, so no lot is asked for. The
    // check is skipped when duplicate lines are allowed without a dialog, and for an order still
    // being inserted, which has no stored lines to count.
    if (!SkipDuplicateLineDialog && Data->BC->State() != dsInsert &&
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT COUNT(*) FROM DETAILSBCC WHERE (BC=?) AND (PRODUIT=?)"),
                    {Data->DocumentKey(), Line.Product})
                .toInt() > 0)
        return;
    const std::optional<int> lot = Service<ILotDialog>::Get()->OpenLots(Line.Product, -2, this);
    // Throwing, and not just returning, keeps the caller from going on to store the line without a
    // lot.
    if (!lot)
        throw EAbort();
    Line.Lot = *lot;
}

void TBCCF::ModifierLot()
{
    // Tests the conditions again for itself and does not rely on the menu entry having been
    // disabled.
    if (!IsReady() || !OptTypeGest[Gest::LotOnCustomerOrder])
        return;
    const int product = Data->LotProductOfLine();
    if (product == 0)
        return;
    const std::optional<int> lot = Service<ILotDialog>::Get()->OpenLots(product, -2, this);
    // Closing the dialog without a choice leaves the line's lot as it was.
    if (lot)
        Data->SetLineLot(*lot);
}
