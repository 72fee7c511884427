/*
 * Runs a stock document window of stacked pages, the list at index 0 and the document with its
 * entry row at index 1. Navigator buttons, F4, Enter in the number edit and changes in the two
 * data sources lead to steps such as NewDocument, ShowHeader and SyncEntry. NumberEdit and
 * DateEdit create eCODE and eDate, so they have to be called while the pages are built, before a
 * document is started.
 */
#include "stock/documents/DocumentWindow.h"

#include "components/qoDataLink.h"
#include "core/DataFrame.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "stock/documents/DocumentWidgets.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

TDocumentWindow::TDocumentWindow(const QString &Caption, const QString &NavigatorCaption, TDataSource *Header,
                                 TDataSource *Lines, TDataSet *Produits, QWidget *parent)
    : QWidget(parent), m_header(Header), m_lines(Lines), m_produits(Produits)
{
    setWindowTitle(Caption);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(Pages);
    Navigator =
        DocumentNavigator(this, Header, NavigatorCaption, [this](int Index) { NavigatorExecute(Index); });
    // A null field means the change concerns the record rather than one value, so editing a single
    // header field does not redraw the header.
    Header->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F)
            Guarded([this] { ShowHeader(); });
    };
    // The entry row follows the lines while the document page is in front; EditData syncs it on
    // arrival.
    Lines->OnDataChange = [this](TDataSource *, TField *F) {
        if (!F && Pages->currentIndex() == 1)
            Guarded([this] { SyncEntry(); });
    };
}

TDocumentWindow::~TDocumentWindow()
{
    // Both handlers capture this, so a source that outlives the window would otherwise call into a
    // destroyed object.
    m_header->OnDataChange = nullptr;
    m_lines->OnDataChange = nullptr;
}

QLineEdit *TDocumentWindow::NumberEdit(QWidget *Page)
{
    eCODE = new QLineEdit(Page);
    eCODE->setObjectName(QStringLiteral("eCODE"));
    eCODE->setMaximumWidth(90);
    eCODE->installEventFilter(this);
    return eCODE;
}

QDateEdit *TDocumentWindow::DateEdit(QWidget *Page)
{
    eDate = new QDateEdit(Page);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setCalendarPopup(true);
    BindHeaderDate(eDate, m_header->DataSet());
    return eDate;
}

void TDocumentWindow::DoNew()
{
    Pages->setCurrentIndex(1);
    m_shownCode = -1;
    NewDocument();
    ShowHeader();
    // The number goes in after ShowHeader so that it is the last text set, then is selected for
    // overtyping.
    eCODE->setText(QString::number(NextDocumentNumber()));
    SyncEntry();
    eCODE->setFocus();
    eCODE->selectAll();
}

void TDocumentWindow::EditData()
{
    TDataSet *h = m_header->DataSet();
    // A document being inserted can count as empty, so the state is tested to avoid starting
    // another one over it.
    if (h->IsEmpty() && h->State() != dsInsert) {
        DoNew();
        return;
    }
    Pages->setCurrentIndex(1);
    SyncEntry();
}

void TDocumentWindow::ShowList()
{
    Pages->setCurrentIndex(0);
}

void TDocumentWindow::NavigatorExecute(int Index)
{
    switch (Index) {
    case 4:
        DoNew();
        break;
    case 5:
        Pages->setCurrentIndex(1);
        if (DeleteDocument()) {
            m_shownCode = -1;
            ShowHeader();
        }
        break;
    case 6:
        EditData();
        break;
    case 7:
        Pages->setCurrentIndex(1);
        PostHeader();
        break;
    case 10:
        ShowList();
        break;
    case 11:
        PrintDocument();
        break;
    default:
        break;
    }
}

void TDocumentWindow::NumberEntered(int Number)
{
    TDataSet *h = m_header->DataSet();
    // Pending edits are dropped, not posted, before moving to another number.
    if (h->State() == dsEdit)
        h->Cancel();
    TDataFrame::GoToNumber(h, Number);
}

TDataSet *TDocumentWindow::WindowDataSet(WindowData Role)
{
    if (Role == WindowData::Produits)
        return m_produits;
    return Role == WindowData::BE ? m_header->DataSet() : nullptr;
}

TDataSet *TDocumentWindow::HeaderDataSet()
{
    return m_header->DataSet();
}

TDataSet *TDocumentWindow::LinesDataSet()
{
    return m_lines->DataSet();
}

bool TDocumentWindow::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == eCODE && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] {
                // During an insert the text is the new document's number, so Enter moves on to the
                // date. Otherwise it is a number to look for, and text that is not a number gives
                // 0.
                if (m_header->DataSet()->State() == dsInsert)
                    eDate->setFocus();
                else
                    NumberEntered(eCODE->text().toInt());
            });
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TDocumentWindow::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F4 && Event->modifiers() == Qt::NoModifier) {
        Guarded([this] {
            if (Pages->currentIndex() != 1)
                EditData();
            GoToNewLine();
        });
        return;
    }
    QWidget::keyPressEvent(Event);
}
