/*
 * Shows a master list of documents over the lines of the current one, and collects the quantities
 * typed on those lines. A derived picker gives the two statements and the columns, then opens
 * Documents; each scroll there reaches FollowDocument(), which binds the document's CODE and
 * reopens Details. m_open remembers which document is loaded, so a repeated notice does not reload
 * it and lose what was typed. The result is read from memory by TakenLines(), and lines split over
 * lots are added in memory by AppendCopies().
 */
#include "purchasing/documents/LinePicker.h"

#include "components/ProGrid.h"
#include "components/qoExDBEdit.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/lineentry/EntryEdits.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>

TLinePicker::TLinePicker(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    Documents = new TSimpleDataSet(this);
    Documents->setObjectName(QStringLiteral("Documents"));
    Documents->setConnectionName(TDM::SQLConName);
    Details = new TSimpleDataSet(this);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setConnectionName(TDM::SQLConName);
    dsDocuments = new TDataSource(this);
    dsDocuments->setDataSet(Documents);
    dsDetails = new TDataSource(this);
    dsDetails->setDataSet(Details);
    Documents->AfterScroll = [this](TDataSet *) { Guarded([this] { FollowDocument(); }); };
}

TLinePicker::~TLinePicker()
{
    // The datasets are child objects, destroyed by the base class after this class's own members
    // are gone; a scroll raised then must not reach FollowDocument().
    Documents->AfterScroll = nullptr;
}

// Stores the texts and opens nothing. It has to run before Documents is opened, because the first
// scroll already needs the details statement and its parameter name.
void TLinePicker::Build(const QString &DocumentsSql, const QString &DetailsSql, const QString &DetailsParam)
{
    Documents->setCommandText(DocumentsSql);
    Details->setCommandText(DetailsSql);
    m_detailsParam = DetailsParam;
}

void TLinePicker::SetColumns(const QList<QPair<QString, QString>> &DocumentColumns,
                             const QList<QPair<QString, QString>> &DetailColumns)
{
    auto *split = new QSplitter(Qt::Vertical, this);
    GDocuments = BoundGrid(split, QStringLiteral("GDocuments"), dsDocuments, DocumentColumns, 110);
    GDocuments->setReadOnly(true);
    GDetails = BoundGrid(split, QStringLiteral("GDetails"), dsDetails, DetailColumns, 110);
    GDetails->installEventFilter(this);
    Lines = new TGridRowEditor(GDetails, dsDetails);
    // the picker's lines are the documents' own: none is added here
    Lines->AppendAtEnd = false;
    LivEdit = Lines->AddField(QStringLiteral("LIV"), TLineEntry::Confirming,
                              [this] { return Details->Active() && !Details->IsEmpty(); });
    LivEdit->setAlignment(Qt::AlignRight);
    // The filter sits on the grid and on the edit over it, so the divide key works whichever of
    // the two has the focus.
    LivEdit->installEventFilter(this);
    GDetails->setReadOnly(true);
    TypeInRows(Lines);
    split->addWidget(GDocuments);
    split->addWidget(GDetails);
    // A layout already set on the widget is kept and the splitter is added to it.
    if (!layout())
        new QVBoxLayout(this);
    layout()->addWidget(split);
}

void TLinePicker::AllowTaking(bool On)
{
    Lines->setReadOnly(!On);
    // the editor over the row does the typing, never the grid itself
    GDetails->setReadOnly(true);
}

void TLinePicker::CloseDetails()
{
    // Forgetting the code makes the next FollowDocument() read the lines again, even for the same
    // document.
    m_open = QVariant();
    Details->Close();
}

void TLinePicker::FollowDocument()
{
    if (!Documents->Active() || Documents->IsEmpty()) {
        if (m_open.isValid() || Details->Active())
            CloseDetails();
        // The hook also runs when there is no document, so an override must cope with closed
        // details.
        DetailsOpened();
        return;
    }
    const QVariant code = Documents->FieldByName(QStringLiteral("CODE"))->Value();
    // Notices can come without a change of document; reopening then would throw away the
    // quantities typed so far.
    if (m_open.isValid() && m_open == code && Details->Active())
        return;
    // Should the opening below fail, Details stays closed and the test above lets the next call
    // try again.
    m_open = code;
    Details->Close();
    Details->InnerQuery()->ParamByName(m_detailsParam)->setValue(code);
    Details->Open();
    // the quantity taken is the operator's: the statement gives it as a constant
    if (TField *liv = Details->FindField(QStringLiteral("LIV")))
        liv->setReadOnly(false);
    if (TField *lot = Details->FindField(QStringLiteral("LOT")))
        lot->setReadOnly(false);
    Details->First();
    DetailsOpened();
}

void TLinePicker::AppendCopies(const QList<QPair<int, double>> &LotsAndQuantities)
{
    if (!Details->Active() || Details->IsEmpty())
        return;
    // The values are taken before the first Append, which makes the new row the current one; every
    // copy is thus made from the original line.
    QVariantMap values;
    for (TField *f : Details->Fields())
        if (f->FieldKind() == fkData) {
            values.insert(f->FieldName(), f->Value());
            // the picker's lines are its own list, never written back: a line split over
            // lots repeats the key of the line it copies
            f->setProviderFlags(f->ProviderFlags() & ~pfInKey);
        }
    for (const auto &lq : LotsAndQuantities) {
        Details->Append();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // a column the copy cannot take keeps its default
            try {
                TField *f = Details->FieldByName(it.key());
                const bool ro = f->ReadOnly();
                f->setReadOnly(false);
                f->setValue(it.value());
                f->setReadOnly(ro);
            } catch (const Exception &) {
            }
        }
        // Written after the copied values, which include the source line's own LOT and LIV. With
        // (7, 3) and (9, 2) two rows are added: lot 7 with quantity 3, and lot 9 with quantity 2.
        Details->FieldByName(QStringLiteral("LOT"))->setAsInteger(lq.first);
        Details->FieldByName(QStringLiteral("LIV"))->setAsFloat(lq.second);
        Details->Post();
    }
}

QList<QVariantMap> TLinePicker::TakenLines() const
{
    QList<QVariantMap> lines;
    if (!Details->Active())
        return lines;
    // A quantity still being entered is posted first, so that it counts. A refused post raises and
    // no list is returned.
    if (Details->State() == dsEdit || Details->State() == dsInsert)
        Details->Post();
    // The walk moves the real cursor of Details and does not bring it back to the line it started
    // from.
    for (Details->First(); !Details->Eof(); Details->Next()) {
        if (!(Details->FieldByName(QStringLiteral("LIV"))->AsFloat() > 0))
            continue;
        QVariantMap line;
        for (TField *f : Details->Fields())
            line.insert(f->FieldName(), f->Value());
        lines << line;
    }
    return lines;
}

bool TLinePicker::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == GDetails || Watched == LivEdit) && Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        // The keypad modifier tells this key from the slash of the main keyboard, which is passed
        // on.
        if (k->key() == Qt::Key_Slash && (k->modifiers() & Qt::ControlModifier) &&
            (k->modifiers() & Qt::KeypadModifier)) {
            Guarded([this] {
                if (OnDivide)
                    OnDivide(this);
                else
                    DivideWithoutHandler();
            });
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
