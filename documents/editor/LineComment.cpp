#include "documents/editor/LineComment.h"

#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "documents/editor/LineOperations.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

TLineComment::TLineComment(IDocumentLines *Lines, QWidget *parent) : QWidget(parent), m_lines(Lines)
{
    setObjectName(QStringLiteral("InfosPage"));
    auto *v = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Informations complémentaires"), this), 1);
    if (m_lines->NotesHaveColour()) {
        h->addWidget(new QLabel(QStringLiteral("Couleur :"), this));
        Couleur = new QComboBox(this);
        Couleur->setObjectName(QStringLiteral("Couleur"));
        Couleur->setMinimumWidth(160);
        h->addWidget(Couleur);
    }
    for (QPushButton **b : {&Enregistrer, &Annuler}) {
        const bool save = b == &Enregistrer;
        *b = new QPushButton(save ? QStringLiteral("Enregistrer") : QStringLiteral("Annuler"), this);
        (*b)->setObjectName(save ? QStringLiteral("EnregistrerInfos") : QStringLiteral("AnnulerInfos"));
        // A refused save leaves the typing where it was, in the editor.
        (*b)->setFocusPolicy(Qt::NoFocus);
        h->addWidget(*b);
    }
    v->addLayout(h);
    Infos = new QTextEdit(this);
    Infos->setObjectName(QStringLiteral("Infos"));
    Infos->installEventFilter(this);
    v->addWidget(Infos, 1);
    connect(Enregistrer, &QPushButton::clicked, this, GuardSlot([this] { Save(); }));
    connect(Annuler, &QPushButton::clicked, this, GuardSlot([this] { done(); }));
}

void TLineComment::Load()
{
    // The insert row is no line yet: it takes no comment.
    const bool line = m_lines->HasLine();
    Infos->setReadOnly(!line);
    Enregistrer->setEnabled(line);
    if (!line) {
        Infos->clear();
        return;
    }
    const IDocumentLines::TLineNote note = m_lines->LineNote();
    if (Couleur) {
        Couleur->clear();
        Couleur->addItem(QString(), QVariant());
        if (DM && DM->Couleurs) {
            // The colours as the company lists them now (one added meanwhile is offered),
            // unless a colour is being typed elsewhere.
            TDataSet *c = DM->Couleurs;
            if (!c->Active() || c->State() == dsBrowse)
                TDM::RefreshDataSet(c);
            const TBookmark b = c->GetBookmark();
            for (c->First(); !c->Eof(); c->Next())
                Couleur->addItem(c->FieldByName(QStringLiteral("COULEUR"))->AsString(),
                                 c->FieldByName(QStringLiteral("CODE"))->AsInteger());
            c->GotoBookmark(b);
        }
        Couleur->setCurrentIndex(note.Colour.isNull() ? 0
                                                      : std::max(0, Couleur->findData(note.Colour.toInt())));
    }
    if (Qt::mightBeRichText(note.Text))
        Infos->setHtml(note.Text);
    else
        Infos->setPlainText(note.Text);
    Infos->setFocus();
}

void TLineComment::Save()
{
    if (m_lines->HasLine()) {
        IDocumentLines::TLineNote note;
        note.Text = Infos->toPlainText().trimmed().isEmpty() ? QString() : Infos->toHtml();
        if (Couleur)
            note.Colour = Couleur->currentData();
        m_lines->SetLineNote(note);
    }
    done();
}

void TLineComment::done()
{
    if (OnDone)
        OnDone();
}

void TLineComment::keyPressEvent(QKeyEvent *Event)
{
    // Escape from anywhere on the page (the colour ...) gives the typing up as well.
    if (Event->key() == Qt::Key_Escape) {
        Guarded([this] { done(); });
        return;
    }
    QWidget::keyPressEvent(Event);
}

bool TLineComment::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Infos && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
        Guarded([this] { done(); });
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
