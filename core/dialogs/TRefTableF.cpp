/*
 * Gives the reference-table editors their common frame: one table's rows in a grid, the current
 * row in an edit panel, and a navigator, all bound to the same data source. The constructor takes
 * the query, rows and source from a data frame; a derived editor then declares its columns, fields
 * and new-row values through the protected helpers. Rows are not opened until the first show, when
 * showEvent runs FormShow once. Inserting through the navigator moves the focus to the edit
 * declared as Label.
 */
#include "core/dialogs/TRefTableF.h"
#include "platform/Guard.h"

#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoHooks.h"
#include "components/qoPanel.h"
#include "core/dialogs/OptionsControls.h"
#include "core/datamodule/DataFrame.h"
#include "platform/data/SqlDataSet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QTimer>

namespace
{
// Makes the frame without a parent, because it runs as an argument of the delegating constructor,
// before the widget exists. The constructor that receives the frame becomes its owner through
// setParent.
TDataFrame *tableFrame(const QString &Table, const QString &Sql, TDM::TPostingProfile Profile)
{
    auto *frame = new TDataFrame;
    frame->setObjectName(QStringLiteral("Data"));
    frame->AddDataSet(Table, Sql, Profile, false);
    return frame;
}
} // namespace

TRefTableF::TRefTableF(const QString &Caption, const QString &Table, const QString &Sql,
                       TDM::TPostingProfile Profile, bool WiredAtCreation, QWidget *parent)
    : TRefTableF(Caption, tableFrame(Table, Sql, Profile), Table, WiredAtCreation, parent)
{
}

// Takes ownership of Frame, whoever built it. Table must be the name under which the frame
// registered its triplet, since Q, X and dsX come from that lookup and everything built below
// binds to dsX.
TRefTableF::TRefTableF(const QString &Caption, TDataFrame *Frame, const QString &Table, bool WiredAtCreation,
                       QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(Caption);

    Data = Frame;
    Data->setParent(this);
    const TDataFrame::Triplet t = Data->Find(Table);
    Q = t.Query;
    X = t.Data;
    dsX = t.Source;

    Grid = new TProGrid(this);
    Grid->setObjectName(QStringLiteral("Grille"));
    Grid->setDataSource(dsX);

    EditPanel = new TqoPanel(this);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    EditPanel->setColorScheme(csSilver);
    EditPanel->setMinimumWidth(360);
    m_panelLayout = new QFormLayout(EditPanel);
    m_panelLayout->setContentsMargins(10, 10, 10, 10);
    m_panelLayout->setSpacing(6);

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(Grid, 3);
    lay->addWidget(EditPanel, 2);

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(Caption);
    Navigator->setDataSource(dsX);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel});
    Navigator->OnExecute = [this](QObject *Sender, int Index, bool &Continue) {
        NavigatorExecute(Sender, Index, Continue);
    };

    // With the flag, the handlers are in place before the window is ever shown; FormShow makes the
    // same call in either case.
    if (WiredAtCreation)
        wireHandlers();
}

TRefTableF::~TRefTableF() = default;

void TRefTableF::wireHandlers()
{
    Data->WirePostingHandlers();
}

// The object name is "e" followed by the field name, and addCheck uses "c" in the same way, so a
// field's control can be found by name. Rows appear in the panel in the order of the calls.
TqoDBEdit *TRefTableF::addEdit(const QString &Field, const QString &Caption, int TitleWidth)
{
    auto *e = new TqoDBEdit(EditPanel);
    e->setObjectName(QStringLiteral("e") + Field);
    e->setTitleCaption(Caption);
    e->setTitleWidth(TitleWidth);
    e->setDataSource(dsX);
    e->setDataField(Field);
    m_panelLayout->addRow(e);
    return e;
}

// The height follows the caption's length: 45 characters still get 20 pixels, 46 get 34.
TGMCheckBox *TRefTableF::addCheck(const QString &Field, const QString &Caption)
{
    auto *c = new TGMCheckBox(Caption, EditPanel);
    c->setObjectName(QStringLiteral("c") + Field);
    // Long captions wrap onto a second line.
    c->setMinimumHeight(Caption.size() > 45 ? 34 : 20);
    BindCheckBox(c, dsX, Field);
    m_panelLayout->addRow(c);
    return c;
}

void TRefTableF::addPanelWidget(QWidget *W)
{
    W->setParent(EditPanel);
    m_panelLayout->addRow(W);
}

TFieldColumn *TRefTableF::addColumn(const QString &Field, const QString &Title, int Width)
{
    TFieldColumn *c = Grid->AddColumn();
    c->setFieldName(Field);
    c->Title()->setCaption(Title);
    c->setWidth(Width);
    return c;
}

// Field names are read as Latin-1, but titles as UTF-8, because they may hold accented letters
// that a Latin-1 reading would garble.
void TRefTableF::addColumns(std::initializer_list<ColumnSpec> Columns)
{
    for (const ColumnSpec &c : Columns)
        addColumn(QString::fromLatin1(c.Field), QString::fromUtf8(c.Title), c.Width);
}

// A Label entry is an ordinary edit that is also remembered in LabelEdit; if several entries are
// marked so, the last one takes the focus on insert.
void TRefTableF::addFields(std::initializer_list<FieldSpec> Fields)
{
    for (const FieldSpec &f : Fields) {
        const QString field = QString::fromLatin1(f.Field);
        const QString caption = QString::fromUtf8(f.Caption);
        if (f.Is == FieldSpec::Check) {
            addCheck(field, caption);
            continue;
        }
        QWidget *edit = addEdit(field, caption);
        if (f.Is == FieldSpec::Label)
            LabelEdit = edit;
    }
}

void TRefTableF::setNewRecordDefaults(std::initializer_list<std::pair<const char *, int>> Defaults)
{
    // The handler outlives this call, but the array behind an initializer_list does not, hence the
    // copy. Only the pointers to the field names are copied, so the names must be string literals
    // or live as long as X.
    const QList<std::pair<const char *, int>> values(Defaults);
    X->OnNewRecord = [values](TDataSet *D) {
        for (const auto &[field, value] : values)
            D->FieldByName(QString::fromLatin1(field))->setAsInteger(value);
    };
}

// Handlers are wired before the rows are opened. A dataset that is already active is left as it
// stands, so rows opened earlier by an editor are not fetched again.
void TRefTableF::FormShow()
{
    wireHandlers();
    TDM::ApplyFormLook(this);
    if (!X->Active())
        X->Open();
    Navigator->Loaded();
}

void TRefTableF::NavigatorExecute(QObject *, int Index, bool &)
{
    if (Index == dxInsert && LabelEdit) {
        // After the insertion itself, which runs once this handler returns.
        QPointer<QWidget> edit(LabelEdit);
        QTimer::singleShot(0, this, [edit] {
            if (edit && edit->isVisible())
                edit->setFocus(Qt::OtherFocusReason);
        });
        LabelEdit->setFocus(Qt::OtherFocusReason);
    }
}

void TRefTableF::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // A widget in a tab gets a show event each time its tab comes back, so the flag limits
    // FormShow to the first. It is set beforehand: if FormShow throws, the next show does not run
    // it again.
    m_shown = true;
    Guarded([this] { FormShow(); });
}
