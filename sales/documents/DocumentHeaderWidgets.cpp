/*
 * Builds the second header row, the footer options and the bottom tabs of a sales editor, and ties
 * them to the header dataset. Data goes two ways: Show fills the widgets from the header, and the
 * operator's input goes back through write, which puts the header in edit when needed. Both raise
 * m_showing, so a re-read set off by a write cannot overwrite what is being typed. Choices that
 * change the document's amounts are saved and read back at once, except on a document still being
 * inserted. Long lists are read late: the choices when the document page first shows, the
 * structures when their box is first used.
 */
#include "sales/documents/DocumentHeaderWidgets.h"
#include "core/session/OptionNames.h"
#include "documents/lineentry/EntryEdits.h"

#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/services/Service.h"
#include "core/services/ThirdPartyInfo.h"
#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"
#include "sales/documents/SalesPricing.h"
#include "sales/documents/TariffList.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>

namespace
{

bool Editing(const TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

// Rebuilds a list from a query giving the code first and the caption second. The code selected
// before is searched again afterwards, so a refill keeps the choice; if it is gone, findData gives
// -1 and qMax turns that into the first entry.
void Fill(QComboBox *Box, const QString &Empty, const QString &Sql)
{
    const QVariant kept = Box->currentData();
    Box->clear();
    if (!Empty.isEmpty())
        Box->addItem(Empty, 0);
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    if (!q.exec(Sql))
        RaiseSqlError(q.lastError());
    while (q.next())
        Box->addItem(q.value(1).toString(), q.value(0).toInt());
    Box->setCurrentIndex(qMax(0, Box->findData(kept)));
}

// A code the list does not hold selects the first entry instead of leaving the box blank.
void Select(QComboBox *Box, int Code)
{
    Box->setCurrentIndex(qMax(0, Box->findData(Code)));
}

// Changing the header shows the document again, which puts the line editors in place: the
// operator stays in the field he was typing in.
struct KeepFocus {
    // A QPointer, because the widget may be destroyed while the document is shown again; it then
    // reads as null and the focus is left alone. A widget that has become hidden is skipped too.
    QPointer<QWidget> Typing = QApplication::focusWidget();
    ~KeepFocus()
    {
        if (Typing && Typing->isVisible())
            Typing->setFocus();
    }
};

} // namespace

// OriginStored decides what Bdot means for the whole life of the object: a delegate kept in the
// header's ORIGINE field, or a choice that is not written and is read through Origin(). The
// widgets belong to the editor's own layouts; this object is a child of the editor.
TDocumentHeaderWidgets::TDocumentHeaderWidgets(TSalesEditor *Editor, const TSalesEditorRows &Rows,
                                               bool OriginStored)
    : QObject(Editor), m_editor(Editor), m_originStored(OriginStored)
{
    auto *second = new QWidget(Rows.Header->parentWidget());
    second->setObjectName(QStringLiteral("Entete2"));
    SecondRow = second;
    auto *h = new QHBoxLayout(second);
    h->setContentsMargins(9, 0, 9, 0);
    Rows.Page->insertWidget(Rows.Page->indexOf(Rows.Header) + 1, second);

    InformationsTiers = new QPushButton(QStringLiteral("Informations sur le tiers"), second);
    InformationsTiers->setObjectName(QStringLiteral("InformationsTiers"));
    h->addWidget(InformationsTiers);
    h->addWidget(new QLabel(QStringLiteral("BC N° :"), second));
    BCN = new QLineEdit(second);
    BCN->setObjectName(QStringLiteral("BCN"));
    BCN->setMaxLength(50);
    BCN->setMaximumWidth(120);
    h->addWidget(BCN);
    h->addWidget(new QLabel(OriginStored ? QStringLiteral("Délégué :") : QStringLiteral("Origine"), second));
    Bdot = new QComboBox(second);
    Bdot->setObjectName(QStringLiteral("Bdot"));
    Bdot->setMinimumWidth(160);
    h->addWidget(Bdot);
    m_tariffLabel = new QLabel(QStringLiteral("Prix"), second);
    h->addWidget(m_tariffLabel);
    eTarif = new QComboBox(second);
    eTarif->setObjectName(QStringLiteral("eTarif"));
    eTarif->setMinimumWidth(140);
    new TTariffChoices(eTarif);
    h->addWidget(eTarif);
    eInfos = new QLineEdit(second);
    eInfos->setObjectName(QStringLiteral("eInfos"));
    eInfos->setMaxLength(100);
    eInfos->setPlaceholderText(QStringLiteral("Informations"));
    h->addWidget(eInfos, 1);

    QWidget *bas = Rows.Footer;
    QBoxLayout *options = Rows.FooterOptions;
    NoTVA = new QCheckBox(QStringLiteral("Exon. TVA"), bas);
    NoTVA->setObjectName(QStringLiteral("NoTVA"));
    options->addWidget(NoTVA);
    TREMISE = new QCheckBox(QStringLiteral("Remise client"), bas);
    TREMISE->setObjectName(QStringLiteral("TREMISE"));
    options->addWidget(TREMISE);

    eBas = new QTabWidget(bas->parentWidget());
    eBas->setObjectName(QStringLiteral("eBas"));
    auto *removal = new QWidget(eBas);
    removal->setObjectName(QStringLiteral("Enlevement"));
    auto *form = new QHBoxLayout(removal);
    // The buddy is what makes a caption's mnemonic work: the "&" in "Mode de &paiement :" lets
    // Alt+P reach the list.
    auto add = [&](const QString &Caption, QWidget *W) {
        auto *l = new QLabel(Caption, removal);
        l->setBuddy(W);
        form->addWidget(l);
        form->addWidget(W);
    };
    ModePaiement = new QComboBox(removal);
    ModePaiement->setObjectName(QStringLiteral("ModePaiement"));
    add(QStringLiteral("Mode de &paiement :"), ModePaiement);
    Chauffeur = new QLineEdit(removal);
    Chauffeur->setObjectName(QStringLiteral("CHAUFFEUR"));
    Chauffeur->setMaxLength(300);
    add(QStringLiteral("Enlevées par :"), Chauffeur);
    Matricule = new QLineEdit(removal);
    Matricule->setObjectName(QStringLiteral("MATRICULE"));
    Matricule->setMaxLength(300);
    add(QStringLiteral("Matricule :"), Matricule);
    BonEnlevement = new QLineEdit(removal);
    BonEnlevement->setObjectName(QStringLiteral("BE"));
    BonEnlevement->setMaxLength(60);
    add(QStringLiteral("N° du bon  d'enlèvement :"), BonEnlevement);
    eBas->addTab(removal, QStringLiteral("Enlèvement"));

    auto *subsidy = new QWidget(eBas);
    subsidy->setObjectName(QStringLiteral("Subventions"));
    auto *sub = new QHBoxLayout(subsidy);
    Structure = new QComboBox(subsidy);
    Structure->setObjectName(QStringLiteral("CENTRE"));
    Structure->setMinimumWidth(220);
    // Thousands of customers: the list is read when the operator comes to choose one.
    Structure->installEventFilter(this);
    auto *structureLabel = new QLabel(QStringLiteral("Structure :"), subsidy);
    structureLabel->setBuddy(Structure);
    sub->addWidget(structureLabel);
    sub->addWidget(Structure);
    Subvention = new QLabel(subsidy);
    Subvention->setObjectName(QStringLiteral("SUBVENTION"));
    Subvention->setMinimumWidth(100);
    Subvention->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sub->addWidget(Subvention);
    TauxSubvention = new QLineEdit(subsidy);
    TauxSubvention->setObjectName(QStringLiteral("TAUXSUBVENTION"));
    TauxSubvention->setMaximumWidth(80);
    TauxSubvention->setAlignment(Qt::AlignRight);
    auto *rateLabel = new QLabel(QStringLiteral("Taux :"), subsidy);
    rateLabel->setBuddy(TauxSubvention);
    sub->addWidget(rateLabel);
    sub->addWidget(TauxSubvention);
    sub->addStretch();
    eBas->addTab(subsidy, QStringLiteral("Subventions et prises en charge"));
    QWidget::setTabOrder(Structure, TauxSubvention);
    // The tabs go at the end of the layout that holds the footer, which has to be a box layout.
    qobject_cast<QBoxLayout *>(bas->parentWidget()->layout())->addWidget(eBas);

    // textEdited fires for the operator's typing but not for setText, so filling the fields in
    // Show writes nothing back. An emptied field is stored as null, not as an empty text. Field is
    // kept as a bare pointer, so pass string literals.
    auto text = [this](QLineEdit *Edit, const char *Field) {
        connect(Edit, &QLineEdit::textEdited, this, GuardSlot([this, Field](const QString &t) {
                    write(Field, t.isEmpty() ? QVariant() : QVariant(t));
                }));
    };
    text(BCN, "NBC");
    text(eInfos, "INFOS");
    text(Chauffeur, "CHAUFFEUR");
    text(Matricule, "MATRICULE");
    text(BonEnlevement, "BE");
    // activated comes only from the operator's choice, not from setCurrentIndex, so Select does
    // not write to the header.
    connect(eTarif, &QComboBox::activated, this, GuardSlot([this](int) {
                const int tariff = eTarif->currentData().toInt();
                write("PRIX", tariff);
                // A document being made takes the VAT exemption of the tariff chosen for it.
                if (header()->State() == dsInsert && DM && DM->TPrix && DM->TPrix->Active() &&
                    DM->TPrix->Locate(QStringLiteral("CODE"), tariff))
                    if (const TField *vat = DM->TPrix->FindField(QStringLiteral("TVA"))) {
                        // The field and the box are set separately: setChecked does not emit
                        // clicked, so the handler of NoTVA does not run here.
                        write("NOTVA", vat->AsInteger());
                        NoTVA->setChecked(vat->AsInteger() == 1);
                    }
            }));
    connect(ModePaiement, &QComboBox::activated, this,
            GuardSlot([this](int) { write("MP", ModePaiement->currentData().toInt()); }));
    connect(Bdot, &QComboBox::activated, this, GuardSlot([this](int) {
                // Without a stored origin the choice simply stays in the box. With one, code 0,
                // the "(Aucun)" entry, is stored as null.
                if (m_originStored) {
                    const int code = Bdot->currentData().toInt();
                    write("ORIGINE", code ? QVariant(code) : QVariant());
                }
            }));
    connect(Structure, &QComboBox::activated, this, GuardSlot([this](int) {
                // write restores the focus itself, but this one lasts until after saveAndReread,
                // which shows the document again. A document being inserted is not saved here; its
                // structure waits in the header for the normal save.
                const KeepFocus keep;
                write("CENTRE", Structure->currentData().toInt());
                if (header()->State() != dsInsert)
                    saveAndReread();
            }));
    // editingFinished also comes when the field is merely left, so storeSubsidyRate has to
    // recognise an unchanged rate.
    connect(TauxSubvention, &QLineEdit::editingFinished, this, GuardSlot([this] { storeSubsidyRate(); }));
    // A list answers F4 by dropping down: the editor's keys (F4 the new line, F7 the payments)
    // are seen first, as from the header's edits.
    for (QComboBox *list : {Bdot, eTarif, ModePaiement, Structure})
        list->installEventFilter(Editor);
    connect(TREMISE, &QCheckBox::clicked, this, GuardSlot([this](bool on) {
                TREMISE->setText(on ? QStringLiteral("Remise") : QStringLiteral("Remise client"));
                write("TREMISE", on ? 1 : 0);
            }));
    // The exemption changes the total at once: the header is saved and read back.
    connect(NoTVA, &QCheckBox::clicked, this, GuardSlot([this](bool on) {
                write("NOTVA", on ? 1 : 0);
                if (header()->State() != dsInsert)
                    saveAndReread();
            }));
    // Page 1 is the document page. A Show that came while another page was in front was only
    // noted, and is carried out here with the same arguments.
    connect(Editor->Pages, &QStackedWidget::currentChanged, this, GuardSlot([this](int Index) {
                if (Index == 1 && m_pending)
                    Show(m_pending->first, m_pending->second);
            }));
    connect(InformationsTiers, &QPushButton::clicked, this, GuardSlot([this] {
                // 0 means that the document has no third party yet, so there is nothing to open.
                const int client = m_editor->PaymentThirdParty();
                if (client)
                    Service<IThirdPartyInfo>::Get()->ShowThirdPartyInfo(client, m_editor);
            }));
}

TDataSet *TDocumentHeaderWidgets::header() const
{
    return m_editor->Frame()->Header;
}

// The way from the widgets to the header: one field is set and nothing is posted. Calls made while
// the widgets are being filled, or before the editor is ready, are dropped.
void TDocumentHeaderWidgets::write(const char *Field, const QVariant &Value)
{
    if (m_showing || !m_editor->IsReady())
        return;
    TDataSet *h = header();
    // Putting the header in edit may re-read it: the widgets keep what is being typed, and the
    // operator the field he is typing in (the line editors are put in place again).
    const KeepFocus keep;
    // Edit() may lead back into Show, which returns at once while this flag is up. The guard is
    // declared after keep and so destroyed before it: the flag is down again when the focus is
    // given back, even if an exception is thrown.
    m_showing = true;
    struct Restore {
        bool &Flag;
        ~Restore() { Flag = false; }
    } restore{m_showing};
    if (!Editing(h))
        h->Edit();
    h->FieldByName(QString::fromLatin1(Field))->setValue(Value);
}

// The order matters: the header is posted first, so that the document read back already reflects
// the change.
void TDocumentHeaderWidgets::saveAndReread()
{
    m_editor->PostHeader();
    m_editor->ForgetLinesAndScroll();
}

// The first focus or click on the structure box fills it, and the event then goes on to the box,
// which opens with the full list. Guarded is needed because an exception must not escape into Qt's
// event delivery.
bool TDocumentHeaderWidgets::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Structure && !m_structuresFilled &&
        (Event->type() == QEvent::FocusIn || Event->type() == QEvent::MouseButtonPress))
        Guarded([this] { fillStructures(); });
    return QObject::eventFilter(Watched, Event);
}

// Runs once per object. Fill searches the code selected before, so the structure that
// showStructure put in the box stays chosen if the full list contains it. CustomerKinds goes into
// the SQL as text and has to be a valid IN list.
void TDocumentHeaderWidgets::fillStructures()
{
    m_structuresFilled = true;
    const bool showing = m_showing;
    m_showing = true;
    Fill(Structure, QStringLiteral("(Aucune)"),
         QStringLiteral("SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT IN (%1) ORDER BY RSOUNOM")
             .arg(QString::fromLatin1(m_editor->Frame()->Kind.CustomerKinds)));
    m_showing = showing;
}

// The structure of the document shown without reading every customer.
void TDocumentHeaderWidgets::showStructure(int Code)
{
    // Until the full list has been read, the box holds "(Aucune)" and at most the document's own
    // structure, rebuilt for each document. Code 0 leaves "(Aucune)" alone. Afterwards only the
    // selection moves.
    if (!m_structuresFilled) {
        Structure->clear();
        Structure->addItem(QStringLiteral("(Aucune)"), 0);
        if (Code)
            Structure->addItem(ThirdPartyName(Code), Code);
    }
    Select(Structure, Code);
}

// Checks the typed rate and stores it only if it differs from the header's. An existing document
// is then saved and read back, since its subsidy is shown from the header; one being inserted just
// keeps the value.
void TDocumentHeaderWidgets::storeSubsidyRate()
{
    if (m_showing || !m_editor->IsReady())
        return;
    const KeepFocus keep;
    const QString typed = TauxSubvention->text().trimmed();
    // An empty field counts as a rate of 0. For other text TypedNumber reports through ok whether
    // it could be read.
    bool ok = typed.isEmpty();
    const double rate = ok ? 0 : TypedNumber(typed, ok);
    const double stored = header()->FieldByName(QStringLiteral("TAUXSUBVENTION"))->AsFloat();
    if (!ok || rate < 0 || rate > 100) {
        // The stored rate is put back before raising, so the refused text does not stay in the
        // field; the message quotes the copy taken earlier.
        TauxSubvention->setText(QLocale().toString(stored, 'g', 12));
        throw Exception(
            QStringLiteral("« %1 » n'est pas un taux correct : il doit être compris entre 0 et 100.")
                .arg(typed));
    }
    // qFuzzyCompare is relative and does not work against 0, hence the + 1 on both sides: 0 and 0
    // are compared as 1 and 1. Without this test, merely leaving the field would put the header in
    // edit and save it.
    if (qFuzzyCompare(rate + 1, stored + 1))
        return;
    write("TAUXSUBVENTION", rate);
    if (header()->State() != dsInsert)
        saveAndReread();
}

// Fills payment modes and origins together. The first origin entry has code 0, captioned "(Aucun)"
// or "Stock" depending on what Bdot stands for. Payment modes have no such entry, so an unknown
// code shows the first mode.
void TDocumentHeaderWidgets::fillChoices()
{
    Fill(ModePaiement, QString(),
         QStringLiteral("SELECT CODE, MPAIEMENT FROM MP WHERE CODE<>2147483647 ORDER BY CODE"));
    Fill(Bdot, m_originStored ? QStringLiteral("(Aucun)") : QStringLiteral("Stock"),
         QStringLiteral("SELECT CODE, RSOUNOM FROM CLIENTS WHERE (FRCLT IN (2, 3, 6)) OR (DELEGUE=1) "
                        "ORDER BY RSOUNOM"));
}

// Shows the current header in the widgets. Ready false empties and disables most of them;
// TariffShown only affects the tariff list and its label. A call made during a write or another
// Show does nothing.
void TDocumentHeaderWidgets::Show(bool Ready, bool TariffShown)
{
    if (m_showing)
        return;
    // The header is on the document page: the list passes by documents without filling its
    // choices (the delegates among every customer), and the page shows the last one.
    m_pending = {Ready, TariffShown};
    if (m_editor->Pages->currentIndex() != 1)
        return;
    m_pending.reset();
    // Up for the whole filling, and lowered by the guard on every way out, including the early
    // return for a document that is not ready.
    m_showing = true;
    struct Restore {
        bool &Flag;
        ~Restore() { Flag = false; }
    } restore{m_showing};
    // An empty payment list is the sign that the choices have not been read yet.
    if (ModePaiement->count() == 0)
        fillChoices();
    const TDataSet *h = header();
    auto value = [&](const char *Field) { return h->FieldByName(QString::fromLatin1(Field))->Value(); };
    eTarif->setVisible(Ready && TariffShown);
    m_tariffLabel->setVisible(Ready && TariffShown);
    // Seeing the tariff and changing it are separate: without the right, a user who is not an
    // administrator still sees the document's tariff, greyed.
    eTarif->setEnabled(Ready && (IsAdmin() || RightBit(Rights::DocumentTariff)));
    NoTVA->setVisible(Ready);
    for (QWidget *w :
         std::initializer_list<QWidget *>{Bdot, eInfos, TREMISE, eBas, ModePaiement, Chauffeur, Matricule,
                                          BonEnlevement, InformationsTiers, Structure, TauxSubvention})
        w->setEnabled(Ready);
    eBas->setVisible(Ready);
    if (!Ready) {
        for (QLineEdit *e : {BCN, eInfos, Chauffeur, Matricule, BonEnlevement, TauxSubvention})
            e->clear();
        Subvention->clear();
        NoTVA->setChecked(false);
        return;
    }
    showStructure(value("CENTRE").toInt());
    // The rate is written with up to 12 significant digits and no trailing zeros, so 12.5 is not
    // shown as 12.50; the subsidy amount below always has two decimals.
    TauxSubvention->setText(QLocale().toString(value("TAUXSUBVENTION").toDouble(), 'g', 12));
    Subvention->setText(QLocale().toString(value("SUBVENTION").toDouble(), 'f', 2));
    Select(eTarif, value("PRIX").toInt());
    Select(ModePaiement, value("MP").toInt());
    if (m_originStored)
        Select(Bdot, value("ORIGINE").toInt());
    BCN->setText(value("NBC").toString());
    eInfos->setText(value("INFOS").toString());
    Chauffeur->setText(value("CHAUFFEUR").toString());
    Matricule->setText(value("MATRICULE").toString());
    BonEnlevement->setText(value("BE").toString());
    NoTVA->setChecked(value("NOTVA").toInt() == 1);
    const bool customerDiscount = value("TREMISE").toInt() == 1;
    TREMISE->setChecked(customerDiscount);
    TREMISE->setText(customerDiscount ? QStringLiteral("Remise") : QStringLiteral("Remise client"));
    // Narrows the enabling done above: with no customer in the header there is no third party to
    // show.
    InformationsTiers->setEnabled(value("CLIENT").toInt() != 0);
}

// Proposes the customer's own delegate as the document's origin. It does nothing where the origin
// is not stored. A customer without a delegate, or not found, gives 0, which is written as null.
void TDocumentHeaderWidgets::TakeDelegateOf(int Client)
{
    if (!m_originStored)
        return;
    const int delegate =
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT COMMERCIAL FROM CLIENTS WHERE CODE=?"), {Client})
            .toInt();
    write("ORIGINE", delegate ? QVariant(delegate) : QVariant());
    // The list may not have been read yet, or may lack this delegate. It is read again before
    // selecting, and the payment list refilled with it keeps its choice.
    if (Bdot->findData(delegate) < 0)
        fillChoices();
    Select(Bdot, delegate);
}

// Gives 0 when the origin is stored, as it is then in the header. Otherwise it is the code chosen
// in the box, 0 for "Stock" and also while the list is still empty.
int TDocumentHeaderWidgets::Origin() const
{
    return m_originStored ? 0 : Bdot->currentData().toInt();
}
