/*
 * Edits the colour and the attached text of one document line on a tab that stays hidden until it
 * is asked for. Open loads the current line into the editors and shows the tab; Save writes them
 * back and then leaves through Cancel, which hides the tab and returns control to the editor. The
 * page keeps no copy of the line: Save writes to whichever line is current at that moment, so the
 * current line must not change while the page is open.
 */
#include "sales/orders/LineInfoPage.h"

#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "sales/documents/SalesEditor.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

// Only the pointer Field is kept, so the name must outlive the page, as a string literal does.
TLineInfoPage::TLineInfoPage(TSalesEditor *Editor, const char *Field, const QString &Title)
    : m_editor(Editor), m_field(Field)
{
    setObjectName(QStringLiteral("LineInfos"));
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Couleur :"), this));
    Couleur = new QComboBox(this);
    Couleur->setObjectName(QStringLiteral("Couleur"));
    Couleur->setMinimumWidth(160);
    h->addWidget(Couleur);
    h->addStretch();
    Enregistrer = new QPushButton(QStringLiteral("Enregistrer"), this);
    Enregistrer->setObjectName(QStringLiteral("EnregistrerInfos"));
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("AnnulerInfos"));
    h->addWidget(Enregistrer);
    h->addWidget(Annuler);
    v->addLayout(h);
    v->addWidget(new QLabel(Title, this));
    Texte = new QTextEdit(this);
    Texte->setObjectName(QStringLiteral("TexteInfos"));
    v->addWidget(Texte, 1);
    Editor->Corps->addTab(this, Title);
    Editor->Corps->setTabVisible(Editor->Corps->indexOf(this), false);

    // Created without a parent: whoever builds the tool bar places it there.
    Informations = new QPushButton(QStringLiteral("Informations de la ligne"));
    Informations->setObjectName(QStringLiteral("InfosLigne"));
    Informations->setEnabled(false);
    connect(Informations, &QPushButton::clicked, this, GuardSlot([this] { Open(); }));
    connect(Enregistrer, &QPushButton::clicked, this, GuardSlot([this] { Save(); }));
    connect(Annuler, &QPushButton::clicked, this, GuardSlot([this] { Cancel(); }));
}

void TLineInfoPage::LineShown(bool RealLine)
{
    Informations->setEnabled(RealLine);
}

void TLineInfoPage::Open()
{
    TSalesDocumentData *d = m_editor->Frame();
    if (!m_editor->IsReady() || !d->Lines->Active() || d->Lines->IsEmpty() || d->IsPlaceholder())
        return;
    Couleur->clear();
    // The first entry carries an invalid value, which Save turns into a null colour.
    Couleur->addItem(QString(), QVariant());
    if (DM && DM->Couleurs && DM->Couleurs->Active()) {
        TDataSet *c = DM->Couleurs;
        const TBookmark b = c->GetBookmark();
        for (c->First(); !c->Eof(); c->Next())
            Couleur->addItem(c->FieldByName(QStringLiteral("COULEUR"))->AsString(),
                             c->FieldByName(QStringLiteral("CODE"))->AsInteger());
        c->GotoBookmark(b);
    }
    const TField *colour = d->Lines->FieldByName(QStringLiteral("COULEUR"));
    // A null colour, or a code no longer in the list (findData gives -1), selects the empty entry.
    Couleur->setCurrentIndex(colour->IsNull() ? 0 : std::max(0, Couleur->findData(colour->AsInteger())));
    const QString stored = d->Lines->FieldByName(QString::fromLatin1(m_field))->AsString();
    // Text stored without markup is shown as plain text; read as HTML, its line breaks would
    // collapse into spaces.
    if (Qt::mightBeRichText(stored))
        Texte->setHtml(stored);
    else
        Texte->setPlainText(stored);
    m_editor->Corps->setTabVisible(m_editor->Corps->indexOf(this), true);
    m_editor->Corps->setCurrentWidget(this);
    Texte->setFocus();
}

void TLineInfoPage::Save()
{
    TSalesDocumentData *d = m_editor->Frame();
    if (m_editor->IsReady() && d->Lines->Active() && !d->Lines->IsEmpty() && !d->IsPlaceholder()) {
        TDataSet *l = d->Lines;
        if (l->State() != dsEdit)
            l->Edit();
        // Blank information is no information.
        const bool blank = Texte->toPlainText().trimmed().isEmpty();
        // Blankness is judged on the plain text because toHtml returns a whole document even for
        // an empty editor. A text of spaces is stored as null.
        l->FieldByName(QString::fromLatin1(m_field))
            ->setValue(blank ? QVariant() : QVariant(Texte->toHtml()));
        const QVariant colour = Couleur->currentData();
        l->FieldByName(QStringLiteral("COULEUR"))->setValue(colour.isValid() ? colour : QVariant());
        // If this throws, Cancel is not reached and the page stays open with what was typed.
        d->PostLine();
    }
    Cancel();
}

void TLineInfoPage::Cancel()
{
    m_editor->Corps->setTabVisible(m_editor->Corps->indexOf(this), false);
    m_editor->EndInfos();
}
