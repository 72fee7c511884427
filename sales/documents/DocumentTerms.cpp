/*
 * Builds the widgets for a document's terms, writes each one to its header field when the operator
 * changes it, and fills them again in Show. The lists m_texts, m_choices and m_boxes pair a widget
 * with its field, and both the connections and Show run over them. A widget therefore has to join
 * its list before the constructor's connecting loops, or it would be shown but not saved. The
 * payment method and the two exemption boxes also post the header, because totals depend on them.
 */
#include "sales/documents/DocumentTerms.h"

#include "components/qoDataSet.h"
#include "components/qoRich.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/session/Rights.h"
#include "documents/editor/DocumentWidgets.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSqlQuery>
#include <QTabWidget>

namespace
{

QString U8(const char *Text)
{
    return QString::fromUtf8(Text);
}

// Adds a caption and its value to Row. The label is the buddy of W, so the letter after "&" in the
// caption moves the focus there. W needs its parent already, since the label is created in the
// same one.
QLabel *Captioned(QBoxLayout *Row, const char *Caption, QWidget *W, QWidget *With = nullptr)
{
    auto *l = new QLabel(U8(Caption), W->parentWidget());
    l->setBuddy(W);
    PutRowValue(Row, Row->count(), {l, W, With});
    return l;
}

} // namespace

TDocumentTerms::TDocumentTerms(TSalesEditor *Editor, const TSalesEditorRows &Rows, TOptions Options)
    : QObject(Editor), m_editor(Editor), m_options(Options)
{
    TDataSource *header = Editor->Frame()->dsHeader;
    Entete = AddRichTextPage(Editor->Corps, header, "ENTETE", "Entête de page");
    BasDePage = AddRichTextPage(Editor->Corps, header, "BASDEPAGE", "Bas de page");

    QWidget *entete = Rows.Header;
    QBoxLayout *headerRow = Rows.HeaderRow;
    InfosComp = new QLineEdit(entete);
    InfosComp->setObjectName(QStringLiteral("INFOSCOMP"));
    InfosComp->setPlaceholderText(QStringLiteral("Informations complémentaires"));
    InfosComp->setMinimumWidth(200);
    // With a length of 0 the edit keeps Qt's own limit.
    if (Options.NoteLength > 0)
        InfosComp->setMaxLength(Options.NoteLength);
    // Goes in just before the row's last item, which stays at the end: in a row of five items the
    // note takes index 4.
    headerRow->insertWidget(headerRow->count() - 1, InfosComp, 1);
    m_texts.append({InfosComp, "INFOSCOMP"});

    QWidget *bas = Rows.Footer;
    QBoxLayout *options = Rows.FooterOptions;
    Editor->AddHeaderTotals(true, false);
    NoTIC = new QCheckBox(QStringLiteral("Exon. TIC/Timbre"), bas);
    NoTIC->setObjectName(QStringLiteral("NOTIC"));
    NoTVA = new QCheckBox(QStringLiteral("Exon. TVA"), bas);
    NoTVA->setObjectName(QStringLiteral("NOTVA"));
    for (QCheckBox *b : {NoTIC, NoTVA}) {
        options->addWidget(b);
        m_boxes.append({b, b == NoTIC ? "NOTIC" : "NOTVA"});
    }

    auto *terms = new QWidget(bas->parentWidget());
    terms->setObjectName(QStringLiteral("Conditions"));
    auto *row = new QHBoxLayout(terms);
    row->setContentsMargins(9, 0, 9, 0);
    EtabliPar = new QLabel(terms);
    EtabliPar->setObjectName(QStringLiteral("EtabliPar"));
    Captioned(row, "Document établi par :", EtabliPar);
    ModePaiement = new QComboBox(terms);
    ModePaiement->setObjectName(QStringLiteral("MP"));
    ModePaiement->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Captioned(row, "Mode de &paiement :", ModePaiement);
    m_choices.append({ModePaiement, "MP"});
    // Terms left out by the options do not enter the lists, so the loops below and Show do not
    // meet a widget that was not built.
    if (Options.ValidityAndGuarantee) {
        addTerm(row, "&Validité :", "VALIDITE", "TVALIDITE", Validite, TValidite);
        addTerm(row, "&Garantié :", "GARANTIE", "TGARANTIE", Garantie, TGarantie);
    }
    addTerm(row, "&Délai de livraison :", "DELAI", "TDELAI", Delai, TDelai);
    if (Options.Balances) {
        AncienSolde = new QLabel(terms);
        AncienSolde->setObjectName(QStringLiteral("AncienSolde"));
        Captioned(row, "Ancien solde :", AncienSolde);
        SoldePrevisionnel = new QLabel(terms);
        SoldePrevisionnel->setObjectName(QStringLiteral("SoldePrevisionnel"));
        Captioned(row, "Solde prévisionnel :", SoldePrevisionnel);
    }
    row->addStretch();
    // The footer's parent must have a box layout, as the result of the cast is used directly.
    qobject_cast<QBoxLayout *>(bas->parentWidget()->layout())->addWidget(terms);

    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    if (!q.exec(QStringLiteral("SELECT CODE, MPAIEMENT FROM MP WHERE CODE<>2147483647 ORDER BY CODE")))
        RaiseSqlError(q.lastError());
    // The blank entry comes first and carries no value: choosing it empties the field, and Show
    // falls back on index 0 when it has nothing to select.
    ModePaiement->addItem(QString(), QVariant());
    while (q.next())
        ModePaiement->addItem(q.value(1).toString(), q.value(0).toInt());

    // textEdited is sent for typing but not for setText, so Show can fill the edits without
    // writing to the header. A validator marks a numeric field: "30" is stored as the integer 30,
    // while the note is stored as typed, outer spaces included. A text that is blank once trimmed
    // stores a null in both cases.
    for (const auto &[edit, field] : m_texts)
        connect(edit, &QLineEdit::textEdited, this, GuardSlot([this, edit, field](const QString &t) {
                    const QString typed = t.trimmed();
                    if (edit->validator())
                        m_editor->WriteHeader(field, typed.isEmpty() ? QVariant() : QVariant(typed.toInt()));
                    else
                        m_editor->WriteHeader(field, typed.isEmpty() ? QVariant() : QVariant(t));
                }));
    // activated comes from the operator's choice and not from setCurrentIndex, so Show does not
    // write here either.
    for (const auto &[combo, field] : m_choices)
        connect(combo, &QComboBox::activated, this, GuardSlot([this, combo, field](int) {
                    m_editor->WriteHeader(field, combo->currentData());
                    // The stamp duty follows the payment method.
                    if (combo == ModePaiement)
                        saveAndReread();
                }));
    // A list answers F4 by dropping down: the editor's keys (F4 the new line) are seen first,
    // as from the header's lists.
    for (const auto &[combo, field] : m_choices)
        combo->installEventFilter(Editor);
    // clicked is not sent by setChecked, which keeps Show from posting the header while it ticks
    // the boxes.
    for (const auto &[box, field] : m_boxes)
        connect(box, &QCheckBox::clicked, this, GuardSlot([this, field](bool on) {
                    m_editor->WriteHeader(field, on ? 1 : 0);
                    saveAndReread();
                }));
}

// Adds one term made of a number and its time unit, and hands both widgets back through the
// reference parameters. It also enters them in m_texts and m_choices, so the constructor connects
// them with the rest.
void TDocumentTerms::addTerm(QBoxLayout *Row, const char *Caption, const char *Field, const char *UnitField,
                             QLineEdit *&Value, QComboBox *&Unit)
{
    QWidget *parent = Row->parentWidget();
    Value = new QLineEdit(parent);
    Value->setObjectName(U8(Field));
    // Besides limiting the value to 0 to 99999, the validator is what tells the typing handler to
    // store an integer.
    Value->setValidator(new QIntValidator(0, 99999, Value));
    Value->setMaximumWidth(50);
    Value->setAlignment(Qt::AlignRight);
    Unit = new QComboBox(parent);
    Unit->setObjectName(U8(UnitField));
    Unit->addItem(QString(), QVariant());
    // The units come from a dataset shared through DM, and the loop leaves it at its end. When it
    // is missing or closed, the list offers just the blank unit.
    if (DM && DM->DBTime && DM->DBTime->Active())
        for (DM->DBTime->First(); !DM->DBTime->Eof(); DM->DBTime->Next())
            Unit->addItem(DM->DBTime->FieldByName(QStringLiteral("LIBELLE"))->AsString(),
                          DM->DBTime->FieldByName(QStringLiteral("CODE"))->AsInteger());
    Captioned(Row, Caption, Value, Unit);
    m_texts.append({Value, Field});
    m_choices.append({Unit, UnitField});
}

void TDocumentTerms::saveAndReread()
{
    // A document still being inserted is not posted for the sake of its totals; the change waits
    // in the header record until the document is saved.
    if (!m_editor->IsReady() || m_editor->Frame()->Header->State() == dsInsert)
        return;
    // Showing the document again lays the line editors out: the operator stays where he was.
    const QPointer<QWidget> typing = QApplication::focusWidget();
    // Posting comes first, so that the document shown again carries the stored values. The pointer
    // taken above turns null if the focused widget is destroyed meanwhile, and a hidden one is not
    // given the focus back.
    m_editor->PostHeader();
    m_editor->ForgetLinesAndScroll();
    if (typing && typing->isVisible())
        typing->setFocus();
}

// Fills and enables the widgets for the current document, or blanks and disables them when there
// is none. Header fields are read only when Ready is true.
void TDocumentTerms::Show(bool Ready)
{
    const TDataSet *h = m_editor->Frame()->Header;
    auto value = [&](const char *Field) { return h->FieldByName(U8(Field))->Value(); };
    for (const auto &[edit, field] : m_texts) {
        edit->setText(Ready ? value(field).toString() : QString());
        edit->setEnabled(Ready);
    }
    for (const auto &[combo, field] : m_choices) {
        const QVariant v = Ready ? value(field) : QVariant();
        // findData gives -1 for a code the list does not hold, and qMax turns that into 0, the
        // blank entry. A code of 2147483647 in MP, which the constructor's query leaves out, is
        // shown as blank in this way.
        combo->setCurrentIndex(v.isNull() ? 0 : qMax(0, combo->findData(v.toInt())));
        combo->setEnabled(Ready);
    }
    for (const auto &[box, field] : m_boxes) {
        box->setChecked(Ready && value(field).toInt() == 1);
        box->setEnabled(Ready);
    }
    Entete->setEnabled(Ready);
    BasDePage->setEnabled(Ready);
    EtabliPar->setText(Ready ? value("EtabliPar").toString() : QString());
    ShowBalances(Ready);
}

void TDocumentTerms::ShowBalances(bool Ready)
{
    // The two balance labels are built only with this option, so nothing below may run without it.
    if (!m_options.Balances)
        return;
    const TDataSet *h = m_editor->Frame()->Header;
    auto value = [&](const char *Field) { return h->FieldByName(U8(Field))->Value(); };
    const int client = Ready ? value("CLIENT").toInt() : 0;
    // Customer 0, customer 2147483647, a customer the editor does not show and an operator without
    // the right to see balances all leave both labels empty. The cheap tests on the code come
    // first and spare the other calls.
    const bool known =
        client != 0 && client != 2147483647 && m_editor->ShowsCustomer(client) && CanSeeCustomerBalance();
    AncienSolde->setText(known ? CustomerBalanceText(client) : QString());
    // Adds the document's total with tax to the customer's balance: a total of 120 and a balance
    // of 80.5 show 200.50, with the separators of the default locale.
    SoldePrevisionnel->setText(
        known ? QLocale().toString(value("TotalTTC").toDouble() + ClientBalance(client), 'f', 2) : QString());
}
