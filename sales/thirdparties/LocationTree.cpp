/*
 * Shows a stored place code as a path of names and lets the user change it from a floating tree.
 * Data changes lead to showValue(), which builds the text from m_places, a copy of the list keyed
 * by CODE. ShowTree() refreshes that copy and rebuilds the items; a click or Enter goes through
 * accept() to choose(), which writes the field. Focus stays in the edit, so keyPressEvent() offers
 * each key to treeKey() first while the tree is open.
 */
#include "sales/thirdparties/LocationTree.h"

#include "components/BarButton.h"
#include "components/TitleButton.h"
#include "components/qoDBEdit.h"
#include "components/qoGraphics.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QTreeWidget>

namespace
{
constexpr int CodeRole = Qt::UserRole;
// A parent chain longer than this is a loop in the stored tree: the path stops there.
constexpr int DeepestPlace = 64;
} // namespace

TLocationTree::TLocationTree(QWidget *parent)
    : QLineEdit(parent), m_tree(new QTreeWidget), m_title(qoEditParts::makeTitle(this, m_titleWidth)),
      m_down(qoEditParts::makeButton(this, QStringLiteral("Afficher l'arborescence (F4)"), "DOWNELT"))
{
    setReadOnly(true); // the place is picked, never typed
    m_link.setControl(this);
    m_link.OnDataChange = [this] { showValue(); };
    m_link.OnActiveChange = [this] { showValue(); };
    // The tree floats over the window without taking the focus: the keys stay in the edit.
    m_tree->setParent(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Together with the NoFocus policy below, this keeps keyPressEvent() receiving the keys while
    // the tree is shown.
    m_tree->setAttribute(Qt::WA_ShowWithoutActivating);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setObjectName(QStringLiteral("LocationTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    connect(m_tree, &QTreeWidget::itemClicked, this, GuardSlot([this](QTreeWidgetItem *, int) { accept(); }));
    connect(m_down, &TBarButton::clicked, this, GuardSlot([this] {
                setFocus(Qt::MouseFocusReason);
                TreeVisible() ? HideTree() : ShowTree();
            }));
    m_down->setVisible(true);
    qoEditParts::heightIs(this, true);
    layoutParts();
}

// The link is detached first so that no data change reaches a control being destroyed. The tree is
// also a child widget; deleting it here takes it off Qt's child list, so it is not deleted twice.
TLocationTree::~TLocationTree()
{
    m_link.setDataSource(nullptr);
    delete m_tree;
}

void TLocationTree::setDataSource(TDataSource *Source)
{
    m_link.setDataSource(Source);
    showValue();
}

void TLocationTree::setDataField(const QString &Field)
{
    m_link.setFieldName(Field);
    showValue();
}

void TLocationTree::setTitleCaption(const QString &Caption)
{
    m_caption = Caption;
    layoutParts();
}

void TLocationTree::setTitleWidth(int Width)
{
    m_titleWidth = Width;
    layoutParts();
}

void TLocationTree::layoutParts()
{
    const auto m = qoEditParts::metrics(height());
    const QColor window = clWindow;
    qoEditParts::placeTitle(m_title, {true, m_caption, QImage(), window, 70, m_titleWidth}, m);
    qoEditParts::placeButtons(width(), m, {{m_down, true}});
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    setTextMargins(0, 0, 0, 0);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QRect r =
        qoEditParts::textRect(width(), height(), true, fontMetrics().height() + 8, true, m_titleWidth, 1);
    // Each margin is the gap between the style's contents rectangle and the wanted text rectangle,
    // never below 0: text wanted at x = 82 in contents starting at x = 2 gives a left margin of
    // 80.
    setTextMargins(qMax(0, r.left() - contents.left()), 0, qMax(0, contents.right() - r.right()), 0);
}

// Rebuilds the map from the whole list. The map is emptied even when the list is closed, and of
// two rows with the same CODE the later one wins.
void TLocationTree::readPlaces()
{
    m_places.clear();
    if (!m_list || !m_list->Active())
        return;
    // Read in place: the list is the card's own and no control follows its cursor.
    struct Quiet {
        TDataSet *D;
        ~Quiet() { D->EnableControls(); }
    } quiet{m_list};
    m_list->DisableControls();
    for (m_list->First(); !m_list->Eof(); m_list->Next())
        m_places.insert(m_list->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                        {m_list->FieldByName(QStringLiteral("DECOUPAGE"))->AsString().trimmed(),
                         m_list->FieldByName(QStringLiteral("PARENT"))->AsInteger()});
}

// Climbs from the place to the top, putting each parent's name in front. With 3 under 2 and 2
// under 1, code 3 gives the names of 1, 2 and 3 in that order. An unknown code gives an empty
// text, and a missing parent ends the path at the last known place.
QString TLocationTree::PathOf(int Code) const
{
    QStringList names;
    for (int c = Code, depth = 0; c != 0 && m_places.contains(c) && depth < DeepestPlace; ++depth) {
        const Place &p = m_places[c];
        names.prepend(p.Name);
        c = p.Parent;
    }
    return names.join(QStringLiteral(" / "));
}

void TLocationTree::showValue()
{
    TField *f = Field();
    const int code = f && !f->IsNull() ? f->AsInteger() : 0;
    // The list is read again just for a code the map lacks, so moving between records with known
    // places costs no scan.
    if (code != 0 && !m_places.contains(code))
        readPlaces();
    setText(code == 0 ? QString() : PathOf(code));
    // A path too long for the edit is shown from its beginning.
    setCursorPosition(0);
}

bool TLocationTree::TreeVisible() const
{
    return m_tree->isVisible();
}

void TLocationTree::ShowTree()
{
    // Places added meanwhile (in another window or on another workstation) are offered too.
    if (m_list && m_list->Active())
        m_list->Refresh();
    readPlaces();
    m_tree->clear();
    QHash<int, QTreeWidgetItem *> items;
    // Items are all created before any is attached, because the hash has no useful order and a
    // child may come before its parent.
    for (auto it = m_places.cbegin(); it != m_places.cend(); ++it) {
        auto *item = new QTreeWidgetItem(QStringList{it->Name});
        item->setData(0, CodeRole, it.key());
        items.insert(it.key(), item);
    }
    // A place whose parent is unknown (or is itself, or one of its own places) stands at the top.
    const auto loops = [this](int Code) {
        int c = m_places.value(Code).Parent;
        for (int depth = 0; c != 0 && depth < DeepestPlace; ++depth) {
            if (c == Code || !m_places.contains(c))
                return true;
            c = m_places.value(c).Parent;
        }
        return c != 0;
    };
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const int parent = m_places.value(it.key()).Parent;
        if (parent != 0 && items.contains(parent) && !loops(it.key()))
            items[parent]->addChild(it.value());
        else
            m_tree->addTopLevelItem(it.value());
    }
    // Sorted before the selection below, so that the fallback to item 0 is the first name in
    // order.
    m_tree->sortItems(0, Qt::AscendingOrder);
    TField *f = Field();
    if (QTreeWidgetItem *current = f ? items.value(f->AsInteger()) : nullptr) {
        for (QTreeWidgetItem *p = current->parent(); p; p = p->parent())
            p->setExpanded(true);
        m_tree->setCurrentItem(current);
    } else if (m_tree->topLevelItemCount() > 0) {
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    }
    // Under the edit's text, or above it when the screen ends first.
    const int left = m_titleWidth + 2;
    QPoint at = mapToGlobal(QPoint(left, height()));
    const QSize size(qMax(width() - left, 260), 240);
    // With the edit's top at y = 876 and its bottom at 900, a tree 240 high would end at 1140; if
    // the usable screen ends at 1040, the tree starts at 636 instead.
    if (const QScreen *s = screen(); s && at.y() + size.height() > s->availableGeometry().bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    m_tree->setGeometry(QRect(at, size));
    m_tree->show();
    m_tree->raise();
}

void TLocationTree::HideTree()
{
    m_tree->hide();
}

void TLocationTree::choose(int Code)
{
    TField *f = Field();
    // Taking the place already stored returns before Edit(), so the record is not put into edit
    // mode for nothing. A NULL field does go on, and can receive 0.
    if (!f || (!f->IsNull() && f->AsInteger() == Code))
        return;
    if (!m_link.Edit())
        return; // read-only card: the place is only shown
    f->setAsInteger(Code);
}

void TLocationTree::accept()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    // The tree is closed before the field is written, so an error while writing does not leave it
    // floating.
    HideTree();
    if (item)
        choose(item->data(0, CodeRole).toInt());
}

// Returns true for a key that belongs to the tree even when nothing can move. With false,
// keyPressEvent() closes the tree and treats the key as if it had been closed: Down on the last
// row would then open it again.
bool TLocationTree::treeKey(QKeyEvent *e)
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const bool alt = e->modifiers() & Qt::AltModifier;
    switch (e->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (alt) {
            HideTree();
        } else if (item) {
            QTreeWidgetItem *next =
                e->key() == Qt::Key_Down ? m_tree->itemBelow(item) : m_tree->itemAbove(item);
            if (next)
                m_tree->setCurrentItem(next);
        }
        return true;
    case Qt::Key_Right:
        if (item && item->childCount() > 0) {
            if (!item->isExpanded())
                item->setExpanded(true);
            else
                m_tree->setCurrentItem(item->child(0));
        }
        return true;
    case Qt::Key_Left:
        if (item && item->isExpanded())
            item->setExpanded(false);
        else if (item && item->parent())
            m_tree->setCurrentItem(item->parent());
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_tree->topLevelItemCount() > 0) {
            QTreeWidgetItem *to =
                m_tree->topLevelItem(e->key() == Qt::Key_Home ? 0 : m_tree->topLevelItemCount() - 1);
            // End goes to the last visible row: from the last top-level item down through the last
            // child of each open item.
            while (e->key() == Qt::Key_End && to->isExpanded() && to->childCount() > 0)
                to = to->child(to->childCount() - 1);
            m_tree->setCurrentItem(to);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        HideTree();
        return true;
    default:
        // Delete and Backspace carry no printable text, so they fall through to false;
        // keyPressEvent() then closes the tree and clears the place.
        if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
            m_tree->keyboardSearch(e->text());
            return true;
        }
        return false;
    }
}

void TLocationTree::keyPressEvent(QKeyEvent *e)
{
    if (TreeVisible()) {
        bool handled = false;
        Guarded([&] { handled = treeKey(e); });
        if (handled) {
            e->accept();
            return;
        }
        HideTree();
    }
    const int key = e->key();
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (alt || e->modifiers() == Qt::NoModifier))) {
        Guarded([this] { ShowTree(); });
        e->accept();
        return;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        Guarded([this] { choose(0); });
        e->accept();
        return;
    }
    // Narrower than the test in the open tree: a space or a punctuation mark searches there but
    // does not open a closed tree.
    if (!e->text().isEmpty() && e->text().at(0).isLetterOrNumber() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // A letter opens the tree on the first place of that name.
        Guarded([&] {
            ShowTree();
            m_tree->keyboardSearch(e->text());
        });
        e->accept();
        return;
    }
    // The remaining keys keep their read-only line edit behaviour, such as moving the cursor or
    // copying the path.
    QLineEdit::keyPressEvent(e);
}

// Losing the focus closes the tree, except to a popup such as the context menu, which is a passing
// loss, or to the tree window itself.
void TLocationTree::focusOutEvent(QFocusEvent *e)
{
    if (e->reason() == Qt::ActiveWindowFocusReason && m_tree->isVisible() &&
        QApplication::activeWindow() == m_tree) {
        // A desktop that activates the floating tree all the same: the window takes the
        // activation back, and the keys come back to the edit.
        QTimer::singleShot(0, this, [this] { window()->activateWindow(); });
    } else if (e->reason() != Qt::PopupFocusReason) {
        HideTree();
    }
    QLineEdit::focusOutEvent(e);
}

void TLocationTree::hideEvent(QHideEvent *e)
{
    // The tree is a window of its own, so Qt does not hide it along with the edit, for instance
    // when another tab is chosen.
    HideTree();
    QLineEdit::hideEvent(e);
}

void TLocationTree::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    layoutParts();
}

void TLocationTree::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    qoEditParts::followOwner(e, this, m_title, {m_down});
}
