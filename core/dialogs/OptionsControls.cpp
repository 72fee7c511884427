/*
 * Ties widgets to the data layer in both directions. A check box gets a link object whose
 * callbacks read, write and start editing a field, while the link's own notifications refresh the
 * box when the dataset opens, closes or changes. The navigator row passes a click to the
 * navigator's ChData and takes its enabled state back from ActiveButtons, after the click and on
 * buttonSetChanged. Box and navigator are held by guarded pointers and tested before use.
 */
#include "core/dialogs/OptionsControls.h"
#include "platform/Guard.h"

#include "components/GMButtons.h"
#include "components/qoDataLink.h"
#include "components/qoHooks.h"

#include <QHBoxLayout>
#include <QToolButton>

TCheckFieldLink::TCheckFieldLink(TGMCheckBox *Box, TDataSource *Source, const QString &FieldName)
    : QObject(Box), m_box(Box), m_fieldName(FieldName)
{
    // The callbacks look the field up on each call and keep no pointer to it, so closing and
    // reopening the dataset does not leave them with a stale one. Without a field, value gives an
    // invalid QVariant and setValue does nothing.
    TGMCheckBox::FieldLink link;
    link.value = [this]() -> QVariant {
        TField *f = field();
        return f ? f->Value() : QVariant();
    };
    link.setValue = [this](const QVariant &v) {
        if (TField *f = field())
            f->setValue(v);
    };
    link.edit = [this] {
        if (TDataSource *s = DataSource())
            s->Edit();
    };
    link.active = [this] { return Active() && field() != nullptr; };
    Box->setDataField(FieldName);
    setDataSource(Source);
    Box->setFieldLink(link);
}

TCheckFieldLink::~TCheckFieldLink() = default;

TField *TCheckFieldLink::field() const
{
    TDataSet *d = DataSet();
    return d && d->Active() ? d->FindField(m_fieldName) : nullptr;
}

void TCheckFieldLink::ActiveChanged()
{
    if (!m_box)
        return;
    if (Active())
        m_box->DataChange();
    else
        m_box->setChecked(false);
}

void TCheckFieldLink::RecordChanged(TField *f)
{
    // A null field refreshes the box whatever its field is; a change of another field is ignored.
    if (m_box && (!f || f->FieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0))
        m_box->DataChange();
}

void BindCheckBox(TGMCheckBox *Box, TDataSource *Source, const QString &Field)
{
    // The box is the link's parent and deletes it, so no pointer is kept here. A second call for
    // the same box adds a link without removing the first.
    new TCheckFieldLink(Box, Source, Field);
}

// ---- Navigator buttons ------------------------------------------------------------------------------

TNavigatorButtons::TNavigatorButtons(TqoDataLink *Navigator, TqoDBButtonSet Buttons, QWidget *parent)
    : QWidget(parent), m_navigator(Navigator)
{
    static const struct {
        TqoNavBtn action;
        const char *text;
        const char *hint;
    } all[] = {{dxFirst, "|<", "Premier"},    {dxPrior, "<", "Précédent"},   {dxNext, ">", "Suivant"},
               {dxLast, ">|", "Dernier"},     {dxInsert, "+", "Ajouter"},    {dxDelete, "-", "Supprimer"},
               {dxEdit, "...", "Modifier"},   {dxPost, "OK", "Enregistrer"}, {dxCancel, "X", "Annuler"},
               {dxRefresh, "@", "Actualiser"}};
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    for (const auto &b : all) {
        if (!Buttons.contains(b.action))
            continue;
        auto *tb = new QToolButton(this);
        tb->setText(QString::fromUtf8(b.text));
        tb->setToolTip(QString::fromUtf8(b.hint));
        tb->setObjectName(QStringLiteral("Nav") + QString::number(int(b.action)));
        tb->setAutoRaise(true);
        tb->setMinimumWidth(28);
        // A click must not take the focus from the control being edited.
        tb->setFocusPolicy(Qt::NoFocus);
        const TqoNavBtn action = b.action;
        connect(tb, &QToolButton::clicked, this, [this, action] {
            Guarded([this, action] {
                if (m_navigator)
                    m_navigator->ChData(action);
            });
            UpdateButtons();
        });
        lay->addWidget(tb);
        m_buttons.append({b.action, tb});
    }
    lay->addStretch(1);
    if (Navigator)
        connect(Navigator, &TqoDataLink::buttonSetChanged, this, &TNavigatorButtons::UpdateButtons);
    UpdateButtons();
}

// Null for an action that was not in the set given to the constructor.
QToolButton *TNavigatorButtons::Button(TqoNavBtn Action) const
{
    for (const auto &[a, b] : m_buttons)
        if (a == Action)
            return b;
    return nullptr;
}

void TNavigatorButtons::UpdateButtons()
{
    if (!m_navigator)
        return;
    m_navigator->UpdateActiveButtons();
    for (const auto &[a, b] : m_buttons)
        b->setEnabled(m_navigator->ActiveButtons.contains(a));
}
