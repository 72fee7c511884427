/*
 * Provides two code-list windows, one for charges kept in PRODUITS and one for legal forms kept in
 * FJ, each described by a static CodeListKind handed to the shared TCodeListF base. Both add a
 * rename button, enable the reference edit according to the state of the row, and take over the
 * insert command to place the focus. The charges window also has two combos that write straight
 * into the dataset X, and a BeforePost handler that completes and checks the row. On closing, each
 * window settles a pending row before the base handles the event.
 */
#include "stock/tools/Charges.h"
#include "stock/tools/CodeListData.h"

#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "stock/production/FrameSets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace
{
// Built on the first call and kept for the life of the program, so the reference stays valid. The
// NATURE value 10 is the one beforePost writes again at each post; the two must agree.
const CodeListKind &chargesKind()
{
    static const CodeListKind k{"Charges et prestations",
                                "Charges et prestations",
                                "PRODUITS",
                                "REF",
                                {{"REF", "Réf.", 120}, {"D", "Désignation", 320}},
                                {{"REF", "Référence :", false},
                                 {"D", "Désignation :", true},
                                 {"ABREVUM", "Unité de mesure :", false},
                                 {"TVA", "TVA :", false},
                                 {"TIC", "Taxe/Unité :", false},
                                 {"UTIC", "Contenance :", false}},
                                {{"CODE", 1}, {"NATURE", 10}, {"LOT", 0}, {"UTIC", 1}, {"TTIC", 0}},
                                false,
                                {{"rxRef", "REF"}, {"rxD", "D"}}};
    return k;
}

const CodeListKind &formesKind()
{
    static const CodeListKind k{"Formes juridiques",
                                "Formes juridiques",
                                "FJ",
                                "REF",
                                {{"REF", "Réf.", 120}, {"LIBELLE", "Forme juridique", 320}},
                                {{"REF", "Réf. :", true}, {"LIBELLE", "Forme juridique :", false}},
                                {{"CODE", 1}},
                                false,
                                {{"rxRef", "REF"}, {"rxD", "LIBELLE"}}};
    return k;
}

// A pending row goes to the database when the window closes; a refusal is shown before the
// row is dropped, so nothing typed disappears without a word.
void postOrShowThenDrop(TDataSet *X)
{
    if (X->State() != dsEdit && X->State() != dsInsert)
        return;
    StockFrames::postOrDrop(X);
}

// Null and -3 both become 0, while 2.5 is left as typed.
void zeroWhenEmptyOrNegative(TDataSet *D, const char *Field)
{
    TField *f = D->FieldByName(QString::fromLatin1(Field));
    if (f->IsNull() || f->AsFloat() < 0)
        f->setAsFloat(0);
}
} // namespace

TChargesF::TChargesF(QWidget *parent) : TCodeListF(chargesKind(), parent)
{
    setObjectName(QStringLiteral("ChargesF"));
    // Builds a captioned combo in a row of its own, adds that row to the panel and returns the
    // combo; Qt's parent chain owns all three widgets.
    auto labelled = [this](const QString &Caption, const char *Name) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(Caption, row);
        label->setMinimumWidth(110);
        auto *c = new QComboBox(row);
        c->setObjectName(QString::fromLatin1(Name));
        h->addWidget(label);
        h->addWidget(c, 1);
        addPanelWidget(row);
        return c;
    };
    eTTIC = labelled(QStringLiteral("Autres taxes :"), "eTTIC");
    eLot = labelled(QStringLiteral("Nature :"), "eLot");
    eLot->addItems(
        {QStringLiteral("Charge mixte"), QStringLiteral("Charge"), QStringLiteral("Charge d'imporation")});
    addPanelWidget(eLot);
    auto *rename = new QPushButton(QStringLiteral("Modifier le code"), this);
    rename->setObjectName(QStringLiteral("EditerCODE"));
    addPanelWidget(rename);
    connect(rename, &QPushButton::clicked, this, GuardSlot([this] { EditerCODE(); }));
    // Opens the current row for editing if it is merely browsed. On an empty list the dataset
    // stays in browse state and nothing is written; a row already in edit or insert takes the
    // value directly.
    auto edit = [this](const char *Field, int Value) {
        if (X->State() == dsBrowse && !X->IsEmpty())
            X->Edit();
        if (X->State() != dsBrowse)
            X->FieldByName(QString::fromLatin1(Field))->setAsInteger(Value);
    };
    // activated follows a choice by the user, not setCurrentIndex, so syncRow can move the combos
    // without writing to the row. TTIC takes the code stored with the item, whereas LOT takes the
    // item's position.
    connect(eTTIC, &QComboBox::activated, this,
            GuardSlot([this, edit](int) { edit("TTIC", eTTIC->currentData().toInt()); }));
    connect(eLot, &QComboBox::activated, this, GuardSlot([edit](int i) { edit("LOT", i); }));
    X->BeforePost = [this](TDataSet *D) { beforePost(D); };
    // A change to a single field is ignored; the combos are reloaded when the notice names no
    // field.
    dsX->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F)
            syncRow();
    };
}

void TChargesF::FormShow()
{
    // Cleared first so that showing the window again does not double the entries. The TIC entry
    // must stay first, as syncRow falls back on index 0.
    eTTIC->clear();
    eTTIC->addItem(QStringLiteral("TIC"), 0);
    for (const auto &[code, label] : TCodeListData::OtherTaxes())
        eTTIC->addItem(label, code);
    TCodeListF::FormShow();
    X->FieldByName(QStringLiteral("D"))->setRequired(true);
    // The company's rate becomes the default of new rows, for example 20 as the text "20"; when
    // the company has none, no default is set.
    const QVariant tva = CompanyValue(QStringLiteral("TVA"));
    if (!tva.isNull())
        X->FieldByName(QStringLiteral("TVA"))->setDefaultExpression(QString::number(tva.toDouble()));
    syncRow();
}

// Brings the combos into line with the row. An unknown TTIC gives -1 from findData, raised to 0; a
// LOT of 5 shows entry 2. With no row, both show their first entry.
void TChargesF::syncRow()
{
    const bool row = X->Active() && !X->IsEmpty();
    eTTIC->setCurrentIndex(row ? qMax(0, eTTIC->findData(X->FieldByName(QStringLiteral("TTIC"))->AsInteger()))
                               : 0);
    eLot->setCurrentIndex(row ? qBound(0, X->FieldByName(QStringLiteral("LOT"))->AsInteger(), 2) : 0);
    // The code is typed on a new charge only; afterwards the rename button changes it.
    if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eREF")))
        e->setEnabled(!row || X->State() == dsInsert);
}

// Runs before each post, and an exception here stops it. An empty VAT rate is filled before it is
// checked, so the company's rate goes through the same check as a typed one.
void TChargesF::beforePost(TDataSet *D)
{
    zeroWhenEmptyOrNegative(D, "UTIC");
    zeroWhenEmptyOrNegative(D, "TIC");
    TField *tva = D->FieldByName(QStringLiteral("TVA"));
    if (tva->IsNull())
        tva->setValue(CompanyValue(QStringLiteral("TVA")));
    CheckVatRate(tva->AsFloat());
    if (D->FieldByName(QStringLiteral("CODE"))->IsNull())
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(1);
    D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(10);
    // A reference is generated for new rows alone, and when FORMAT_CHARGE is not 0; an edited row
    // must keep a reference. A typed one is kept as it is.
    const bool automatic = D->State() == dsInsert && CompanyInt(QStringLiteral("FORMAT_CHARGE")) != 0;
    TField *ref = D->FieldByName(QStringLiteral("REF"));
    if (!automatic) {
        if (ref->AsString().trimmed().isEmpty())
            throw Exception(QStringLiteral("Le champ « Référence » doit avoir une valeur."));
        return;
    }
    if (!ref->AsString().trimmed().isEmpty())
        return;
    // Tells the server-refusal handler to make another code rather than ask for one.
    D->setTag(1);
    const QString code = CodeCharge(D);
    // The row is cancelled before the exception, so the list is not left holding an insert that
    // cannot get a code.
    if (code.isEmpty()) {
        D->Cancel();
        throw Exception(
            QStringLiteral("Le programme ne peut pas affecter un code automatique à cette chareg\rLa "
                           "création de la charge est abandonnée"));
    }
    ref->setAsString(code);
}

void TChargesF::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    if (Index == dxInsert) {
        Continue = false;
        X->Append();
        // Must come before setFocus: it enables the reference edit for the new row, and a disabled
        // widget cannot take the focus. With automatic codes, typing starts at the designation
        // instead.
        syncRow();
        const bool automatic = CompanyInt(QStringLiteral("FORMAT_CHARGE")) != 0;
        if (auto *e = findChild<TqoDBEdit *>(automatic ? QStringLiteral("eD") : QStringLiteral("eREF")))
            e->setFocus();
        return;
    }
    TCodeListF::NavigatorExecute(Sender, Index, Continue);
}

bool TChargesF::EditerCODE()
{
    return RenameCode(QStringLiteral("REF"),
                      QStringLiteral("Modifier le code de la charge\rNouveau code de la charge"));
}

void TChargesF::LeavePending()
{
    postOrShowThenDrop(X);
}

void TChargesF::closeEvent(QCloseEvent *Event)
{
    Guarded([this] { LeavePending(); });
    TCodeListF::closeEvent(Event);
}

void TChargesF::keyPressEvent(QKeyEvent *Event)
{
    const bool plain = !(Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    // F2 works with any modifier, Insert only without Shift, Ctrl or Alt. While a row is being
    // inserted neither starts another, and the key goes on to the base.
    if ((Event->key() == Qt::Key_F2 || (Event->key() == Qt::Key_Insert && plain)) && X->State() != dsInsert) {
        bool go = true;
        Guarded([this, &go] { NavigatorExecute(Navigator, dxInsert, go); });
        return;
    }
    if (Event->key() == Qt::Key_F4) {
        if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eREF")))
            e->setFocus();
        return;
    }
    TCodeListF::keyPressEvent(Event);
}

// ---- Legal forms ----------------------------------------------------------------------------

TFormesF::TFormesF(QWidget *parent) : TCodeListF(formesKind(), parent)
{
    setObjectName(QStringLiteral("FormesF"));
    auto *rename = new QPushButton(QStringLiteral("Modifier la réf."), this);
    rename->setObjectName(QStringLiteral("EditerCODE"));
    addPanelWidget(rename);
    connect(rename, &QPushButton::clicked, this, GuardSlot([this] { EditerCODE(); }));
    // The reference can be typed on a new row or an empty list; on a stored row it is changed
    // through the rename button.
    dsX->OnDataChange = [this](TDataSource *, TField *F) {
        if (F)
            return;
        if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eREF")))
            e->setEnabled(!X->Active() || X->IsEmpty() || X->State() == dsInsert);
    };
}

void TFormesF::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    if (Index == dxInsert) {
        Continue = false;
        X->Append();
        // Enabled here explicitly, ahead of the focus, so that typing can start in the reference
        // at once.
        if (auto *e = findChild<TqoDBEdit *>(QStringLiteral("eREF"))) {
            e->setEnabled(true);
            e->setFocus();
        }
        return;
    }
    TCodeListF::NavigatorExecute(Sender, Index, Continue);
}

bool TFormesF::EditerCODE()
{
    return RenameCode(QStringLiteral("REF"), QStringLiteral("Modifier la réf. de la forme\rNouvelle réf."));
}

void TFormesF::LeavePending()
{
    postOrShowThenDrop(X);
}

void TFormesF::closeEvent(QCloseEvent *Event)
{
    // The pending row is settled first, while the window and its dataset are still in use.
    Guarded([this] { LeavePending(); });
    TCodeListF::closeEvent(Event);
}
