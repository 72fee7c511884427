#include "documents/editor/LineComment.h"

#include "core/datamodule/SimpleDataSet.h"
#include "components/qoRich.h"
#include "core/datamodule/TDM.h"
#include "documents/editor/LineOperations.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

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
    // The note is typed in the program's rich editor, with its formatting toolbar, whose Save
    // and Cancel finish the note as the page's buttons do. It edits a one-row table of its own:
    // the line takes the note only when it is saved.
    m_note = new TClientDataSet(this);
    m_note->FieldDefs() << TFieldDef(QStringLiteral("NOTE"), ftMemo);
    m_note->CreateDataSet();
    m_note->Append();
    m_note->Post();
    auto *source = new TDataSource(this);
    source->setDataSet(m_note);
    auto *rich = new TqoRich(this);
    rich->setDataSource(source);
    rich->setDataField(QStringLiteral("NOTE"));
    rich->setTitle(QStringLiteral("Informations complémentaires"));
    rich->setShowSave(true);
    rich->setShowCancel(true);
    rich->OnSave = [this](QObject *) { Guarded([this] { Save(); }); };
    rich->OnCancel = [this](QObject *) { Guarded([this] { done(); }); };
    Infos = rich;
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
    auto *rich = static_cast<TqoRich *>(Infos);
    rich->setReadOnly(!line);
    Enregistrer->setEnabled(line);
    const auto show = [this](const QString &Text) {
        if (m_note->State() == dsBrowse)
            m_note->Edit();
        m_note->FieldByName(QStringLiteral("NOTE"))->setAsString(Text);
        m_note->Post();
    };
    if (!line) {
        show(QString());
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
    show(note.Text);
    Infos->setFocus();
}

void TLineComment::Save()
{
    if (m_lines->HasLine()) {
        // What was typed reaches the note's table first.
        if (m_note->State() != dsBrowse)
            m_note->Post();
        IDocumentLines::TLineNote note;
        note.Text = Infos->toPlainText().trimmed().isEmpty()
                        ? QString()
                        : m_note->FieldByName(QStringLiteral("NOTE"))->AsString();
        if (Couleur)
            note.Colour = Couleur->currentData();
        m_lines->SetLineNote(note);
    }
    done();
}

void TLineComment::done()
{
    // What was typed and not saved is given up.
    if (m_note->State() != dsBrowse)
        m_note->Cancel();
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
