/*
 * Edits a page of a report template in a dialog: the canvas, the structure tree, the property
 * editors and the preview all work on the template held by the report. The selection is the index
 * pair m_band and m_object, set through selectBand() and selectObject(), which reload the editors.
 * Edits go straight into the template, then through templateChanged(), which marks it modified and
 * redraws. While editors are being filled, m_loading stops their signals from writing back. A save
 * renews the snapshot in m_original; closing without saving puts that snapshot back.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/Exceptions.h"
#include "platform/report/ReportBarcode.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// A point is 1/72 inch and an inch is 25.4 mm, so a 10 pt font is about 3.53 mm high before the
// canvas scale is applied.
constexpr double kMmPerPoint = 25.4 / 72.0;

QDoubleSpinBox *mmSpin(QWidget *parent, const char *name, double max = 1000)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setDecimals(1);
    s->setRange(0, max);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Printing order of the bands. It drives both the place addBand() gives a new band and the order
// of the band menu, so moving an entry changes both.
const ReportBandType kBandOrder[] = {ReportBandType::ReportTitle,  ReportBandType::PageHeader,
                                     ReportBandType::ColumnHeader, ReportBandType::GroupHeader,
                                     ReportBandType::MasterData,   ReportBandType::DetailData,
                                     ReportBandType::GroupFooter,  ReportBandType::ColumnFooter,
                                     ReportBandType::Summary,      ReportBandType::PageFooter};

int bandRank(ReportBandType t)
{
    for (int i = 0; i < int(std::size(kBandOrder)); ++i)
        if (kBandOrder[i] == t)
            return i;
    // A type absent from the table ranks like ReportTitle and would be inserted among the first
    // bands, so a new band type needs an entry in kBandOrder.
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------

ReportDesignCanvas::ReportDesignCanvas(ReportDesigner *designer) : QWidget(designer), m_designer(designer)
{
    setObjectName(QStringLiteral("designCanvas"));
    // Needed for keyPressEvent() to receive Delete and the arrow keys after a click or a Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Move events must also arrive with no button down, or mouseMoveEvent() could not show the
    // resize cursors.
    setMouseTracking(true);
    // The Window colour set below is painted only with this on; it is the grey around the white
    // sheet.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xd0, 0xd0, 0xd0));
    setPalette(pal);
}

// Stacks the bands from y = 10: each takes a caption strip, its height in pixels, then a gap of 4.
// The result leaves out the caption, which lies just above it. The second band thus starts at 10 +
// CaptionHeight + first height + 4 + CaptionHeight. An index outside the list gives a null
// rectangle.
QRectF ReportDesignCanvas::bandRect(int band) const
{
    const ReportPage &p = m_designer->page();
    double y = 10;
    for (int i = 0; i < p.bands.size(); ++i) {
        y += CaptionHeight;
        const double h = p.bands[i].height * Scale;
        if (i == band)
            return QRectF(10 + p.marginLeft * Scale, y, p.printableWidth() * Scale, h);
        y += h + 4;
    }
    return QRectF();
}

// Object rectangles are stored in millimetres from the top left corner of their band, so moving or
// resizing an earlier band shifts them on screen without touching the template. Both indexes must
// be valid; they are not checked here.
QRectF ReportDesignCanvas::objectRect(int band, int object) const
{
    const QRectF b = bandRect(band);
    const ReportObject &o = m_designer->page().bands[band].objects[object];
    return QRectF(b.left() + o.rect.left() * Scale, b.top() + o.rect.top() * Scale, o.rect.width() * Scale,
                  o.rect.height() * Scale);
}

QSize ReportDesignCanvas::sizeHint() const
{
    const ReportPage &p = m_designer->page();
    // The 20 stands for the 10-pixel margins above and below. The sum must use the same caption,
    // height and gap as bandRect(), or the last bands would fall outside the widget.
    double h = 20;
    for (const ReportBand &b : p.bands)
        h += CaptionHeight + b.height * Scale + 4;
    // At least the paper's own height, so that the page reads as a page.
    return QSize(int(p.size().width() * Scale) + 20, int(qMax(h, p.size().height() * Scale + 20)));
}

void ReportDesignCanvas::refresh()
{
    // The scroll area does not resize the canvas, so the canvas must do it itself for the scroll
    // bars to follow a taller band or another paper.
    resize(sizeHint());
    update();
}

// Looks at y alone, so a point beside a band still finds it. A band owns its caption above and the
// 4-pixel gap below; on a shared edge the earlier band wins. Above the first caption or below the
// last gap the answer is -1.
int ReportDesignCanvas::bandAt(double y) const
{
    const ReportPage &p = m_designer->page();
    for (int i = 0; i < p.bands.size(); ++i) {
        const QRectF r = bandRect(i);
        if (y >= r.top() - CaptionHeight && y <= r.bottom() + 4)
            return i;
    }
    return -1;
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const ReportPage &page = m_designer->page();
    const QSize hint = sizeHint();
    // The sheet has the paper's width but runs the full canvas height, because captions and gaps
    // can make the stacked bands taller than the paper.
    p.fillRect(QRectF(10, 5, page.size().width() * Scale, hint.height() - 10), Qt::white);
    for (int b = 0; b < page.bands.size(); ++b) {
        const ReportBand &band = page.bands[b];
        const QRectF r = bandRect(b);
        const QRectF caption(r.left(), r.top() - CaptionHeight, r.width(), CaptionHeight);
        // With an object selected its band's caption stays plain, so the highlight tells what
        // Delete would remove.
        const bool bandSelected = m_designer->currentBand() == b && m_designer->currentObject() < 0;
        p.fillRect(caption, bandSelected ? QColor(0x9e, 0xc5, 0xf0) : QColor(0xe4, 0xe8, 0xee));
        p.setPen(Qt::black);
        QFont f = font();
        f.setPointSize(8);
        p.setFont(f);
        QString label = reportBandTypeCaption(band.type) + QStringLiteral(" : ") + band.name;
        if (!band.dataset.isEmpty())
            label += QStringLiteral(" [%1]").arg(band.dataset);
        if (!band.condition.isEmpty())
            label += QStringLiteral(" (%1)").arg(band.condition);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DashLine));
        p.drawRect(r);
        // Drawn in list order, so a later object covers an earlier one; mousePressEvent() searches
        // backwards to pick the one on top.
        for (int o = 0; o < band.objects.size(); ++o) {
            const ReportObject &obj = band.objects[o];
            const QRectF orc = objectRect(b, o);
            p.save();
            // Keeps an oversized object from painting over the neighbouring bands. The restore()
            // further down lifts the clip before the selection handles are drawn, since these may
            // stick out of the band.
            p.setClipRect(r.adjusted(-1, -1, 1, 1));
            if (obj.fill.isValid())
                p.fillRect(orc, obj.fill);
            switch (obj.type) {
            case ReportObjectType::Text: {
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DotLine));
                p.drawRect(orc);
                QFont tf(obj.fontFamily);
                // Converts points to millimetres, then to pixels, rounding to the nearest. The
                // floor of 4 keeps small fonts visible and gives setPixelSize() the positive size
                // it requires.
                tf.setPixelSize(qMax(4, int(obj.fontSize * kMmPerPoint * Scale + 0.5)));
                tf.setBold(obj.bold);
                tf.setItalic(obj.italic);
                tf.setUnderline(obj.underline);
                p.setFont(tf);
                p.setPen(obj.textColor);
                int flags = int(obj.align);
                if (obj.wordWrap)
                    flags |= Qt::TextWordWrap;
                p.drawText(orc.adjusted(2, 1, -2, -1), flags, obj.text);
                break;
            }
            case ReportObjectType::Line:
                // Widths scale like everything else but are held at 1 pixel or more, so a thin
                // rule does not vanish on screen. A line object runs from corner to corner of its
                // rectangle: height 0 makes it horizontal.
                p.setPen(QPen(obj.lineColor, qMax(1.0, obj.lineWidth * Scale)));
                p.drawLine(orc.topLeft(), orc.bottomRight());
                break;
            case ReportObjectType::Rectangle:
                p.setPen(QPen(obj.lineColor, qMax(1.0, obj.lineWidth * Scale)));
                p.drawRect(orc);
                break;
            case ReportObjectType::Picture:
                p.setPen(QPen(Qt::darkGray, 0, Qt::DashLine));
                p.drawRect(orc);
                p.drawText(orc, Qt::AlignCenter, QStringLiteral("Image\n%1").arg(obj.picture));
                break;
            case ReportObjectType::Barcode: {
                // A text with '[' holds an expression that has no value yet, so a sample is
                // encoded instead. The sample is a valid EAN-13: its first twelve digits weigh 92,
                // and the final 8 brings that to 100. Auto is drawn as Code 128.
                const ReportBarcodeSymbol sym = ReportBarcode::encode(
                    obj.barType == ReportBarcodeType::Auto ? ReportBarcodeType::Code128 : obj.barType,
                    obj.text.contains(QLatin1Char('[')) ? QStringLiteral("1234567890128") : obj.text);
                // A text the encoder refuses, such as the 13-digit sample under EAN-8, gets a
                // fixed pattern, so the object still looks like a barcode and the division below
                // has modules to divide by.
                const QString modules = sym.valid ? sym.modules : QStringLiteral("1010011010");
                // The modules share the full width: the 95 of an EAN-13 in 190 pixels take 2
                // pixels each. The bars fill the upper 80 % of the height and the text the rest.
                const double mw = orc.width() / modules.size();
                for (int i = 0; i < modules.size(); ++i)
                    if (modules[i] == QLatin1Char('1'))
                        p.fillRect(QRectF(orc.left() + i * mw, orc.top(), mw, orc.height() * 0.8), Qt::black);
                p.setPen(Qt::black);
                p.drawText(orc.adjusted(0, orc.height() * 0.8, 0, 0), Qt::AlignCenter, obj.text);
                break;
            }
            }
            if (obj.frame.any()) {
                p.setPen(QPen(obj.frame.color, qMax(1.0, obj.frame.width * Scale)));
                if (obj.frame.top)
                    p.drawLine(orc.topLeft(), orc.topRight());
                if (obj.frame.bottom)
                    p.drawLine(orc.bottomLeft(), orc.bottomRight());
                if (obj.frame.left)
                    p.drawLine(orc.topLeft(), orc.bottomLeft());
                if (obj.frame.right)
                    p.drawLine(orc.topRight(), orc.bottomRight());
            }
            p.restore();
            // Drawn after restore(), without the clip. All four corners get a handle, but only the
            // bottom right one starts a resize in mousePressEvent().
            if (m_designer->currentBand() == b && m_designer->currentObject() == o) {
                p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(orc);
                p.setBrush(QColor(0x20, 0x60, 0xd0));
                for (const QPointF &c : {orc.topLeft(), orc.topRight(), orc.bottomLeft(), orc.bottomRight()})
                    p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
                // This brush was set outside save()/restore(), so left in place it would fill the
                // next outline drawn, such as the following band's.
                p.setBrush(Qt::NoBrush);
            }
        }
    }
}

// Chooses what the coming drag will do and records the starting geometry that mouseMoveEvent()
// measures from. A press that hits neither an object nor a band leaves the selection as it was.
void ReportDesignCanvas::mousePressEvent(QMouseEvent *e)
{
    setFocus();
    const QPointF pos = e->position();
    const ReportPage &page = m_designer->page();
    m_drag = Drag::None;
    // The selected object's resize corner first, then the topmost object under the mouse.
    if (m_designer->currentObject() >= 0) {
        const QRectF r = objectRect(m_designer->currentBand(), m_designer->currentObject());
        // A 10-pixel square centred on the corner. It is tested before the objects because another
        // object may lie over that corner, and the press would otherwise select that one.
        if (QRectF(r.right() - 5, r.bottom() - 5, 10, 10).contains(pos)) {
            m_drag = Drag::Resize;
            m_start = pos;
            m_startRect = m_designer->selectedObject()->rect;
            return;
        }
    }
    // Backwards through the bands and objects, the reverse of the painting order.
    for (int b = int(page.bands.size()) - 1; b >= 0; --b) {
        for (int o = int(page.bands[b].objects.size()) - 1; o >= 0; --o) {
            // The 2-pixel margin makes a line of height 0 clickable: its target becomes 4 pixels
            // high.
            if (objectRect(b, o).adjusted(-2, -2, 2, 2).contains(pos)) {
                m_designer->selectObject(b, o);
                m_drag = Drag::Move;
                m_start = pos;
                m_startRect = page.bands[b].objects[o].rect;
                return;
            }
        }
    }
    // No object was hit, so the band is selected by y. A press within 3 pixels of its lower edge
    // also starts a height drag.
    const int b = bandAt(pos.y());
    if (b >= 0) {
        m_designer->selectBand(b);
        const QRectF r = bandRect(b);
        if (qAbs(pos.y() - r.bottom()) <= 3) {
            m_drag = Drag::BandHeight;
            m_start = pos;
            m_startHeight = page.bands[b].height;
        }
    }
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    if (m_drag == Drag::None) {
        // The cursor tells what a drag would do.
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (m_designer->currentObject() >= 0) {
            const QRectF r = objectRect(m_designer->currentBand(), m_designer->currentObject());
            if (QRectF(r.right() - 5, r.bottom() - 5, 10, 10).contains(pos))
                shape = Qt::SizeFDiagCursor;
        }
        const int b = bandAt(pos.y());
        if (shape == Qt::ArrowCursor && b >= 0 && qAbs(pos.y() - bandRect(b).bottom()) <= 3)
            shape = Qt::SizeVerCursor;
        setCursor(shape);
        return;
    }
    // Measured from the press point, in millimetres, and added to the starting geometry. Adding up
    // the steps between events would lose each move too small to reach the next half millimetre.
    const QPointF d = (pos - m_start) / Scale;
    // Rounds to half a millimetre: 12.3 gives 24.6, rounded to 25, hence 12.5.
    auto snap = [](double v) { return qRound(v * 2) / 2.0; };
    if (m_drag == Drag::BandHeight) {
        // A height of at least 2 mm leaves the band tall enough to catch its edge again.
        if (ReportBand *band = m_designer->selectedBand())
            band->height = qMax(2.0, snap(m_startHeight + d.y()));
    } else if (ReportObject *o = m_designer->selectedObject()) {
        if (m_drag == Drag::Move) {
            // The left edge stops at 0, but the top may go negative during the drag so the object
            // can be carried into a band above. mouseReleaseEvent() then settles the final top.
            o->rect.moveTo(qMax(0.0, snap(m_startRect.left() + d.x())), snap(m_startRect.top() + d.y()));
        } else {
            o->rect.setWidth(qMax(1.0, snap(m_startRect.width() + d.x())));
            o->rect.setHeight(qMax(1.0, snap(m_startRect.height() + d.y())));
        }
    }
    m_designer->templateChanged(m_drag == Drag::BandHeight);
}

// Finishes a move; resizes and band heights were already written by mouseMoveEvent(). The band
// under the mouse decides where the object lands, whatever part of the object lies over it.
void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_drag == Drag::Move && m_designer->selectedObject()) {
        // Dropped over another band: the object goes there.
        const int target = bandAt(e->position().y());
        const int band = m_designer->currentBand();
        if (target >= 0 && target != band) {
            const QRectF r = objectRect(band, m_designer->currentObject());
            // The top is relative to the old band, so it is turned into canvas pixels and measured
            // again from the target: drawn 20 pixels below the target's top, it becomes 20 / Scale
            // mm. An object starting above the target is put at 0.
            const double top = qMax(0.0, (r.top() - bandRect(target).top()) / Scale);
            m_designer->moveObjectToBand(target, qRound(top * 2) / 2.0);
        } else if (ReportObject *o = m_designer->selectedObject()) {
            // Same band, or no band under the mouse: the object stays where it was dragged, with a
            // negative top brought back to 0.
            o->rect.moveTop(qMax(0.0, o->rect.top()));
            m_designer->templateChanged();
        }
    }
    m_drag = Drag::None;
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *e)
{
    ReportObject *o = m_designer->selectedObject();
    switch (e->key()) {
    case Qt::Key_Delete:
        // Removes the selected object, or the whole band when no object is selected.
        m_designer->deleteSelection();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (o) {
            const double step = 0.5;
            if (e->key() == Qt::Key_Left)
                o->rect.translate(-step, 0);
            else if (e->key() == Qt::Key_Right)
                o->rect.translate(step, 0);
            else if (e->key() == Qt::Key_Up)
                o->rect.translate(0, -step);
            else
                o->rect.translate(0, step);
            // Clamped after the step, so a key press against the left or top edge leaves the
            // object at 0.
            o->rect.moveTo(qMax(0.0, o->rect.left()), qMax(0.0, o->rect.top()));
            m_designer->templateChanged();
            return;
        }
        break;
    default:
        break;
    }
    // Unused keys, and arrows with no object selected, go to the base class, which ignores them so
    // that the parent can use them, for instance to scroll.
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------

ReportDesigner::ReportDesigner(Report *report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // page() indexes the page list without testing for an empty one, so a page must exist before
    // anything below runs.
    if (tpl().pages.isEmpty())
        tpl().pages.append(ReportPage());
    // Taken after the empty page is added, so the state put back by confirmClose() also has a
    // page.
    m_original = tpl();
    // Must come first: the tree builders and the selection use the widgets created here.
    buildUi();
    buildTree();
    buildDataTree();
    // Both branches fill the page editors; without a band, loadProperties() also disables the
    // object and band boxes.
    if (!page().bands.isEmpty())
        selectBand(0);
    else
        loadProperties();
    updateTitle();
    resize(1280, 860);
}

// Clamps m_page to the existing pages, so a number too high gives the last page. The reference
// points into the template's list and must not be kept across a change of the page list.
ReportPage &ReportDesigner::page()
{
    return tpl().pages[qBound(0, m_page, int(tpl().pages.size()) - 1)];
}

// Null when m_band is outside the list, which is how callers detect that nothing is selected. The
// pointer goes stale as soon as a band is inserted or removed, so ask again after such a change.
ReportBand *ReportDesigner::selectedBand()
{
    return m_band >= 0 && m_band < page().bands.size() ? &page().bands[m_band] : nullptr;
}

// Needs a valid band as well as a valid object index, so m_object means nothing on its own.
ReportObject *ReportDesigner::selectedObject()
{
    ReportBand *b = selectedBand();
    return b && m_object >= 0 && m_object < b->objects.size() ? &b->objects[m_object] : nullptr;
}

// The editors are created and given their choices first and connected last, so filling the combo
// boxes here cannot write default values into the template.
void ReportDesigner::buildUi()
{
    auto *bar = new QToolBar(this);
    QAction *saveAction = bar->addAction(QStringLiteral("Enregistrer"), this, [this] { save(); });
    saveAction->setObjectName(QStringLiteral("actionSave"));
    saveAction->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    struct Add {
        const char *name;
        const char *caption;
        ReportObjectType type;
    };
    const Add adds[] = {{"actionAddText", "Texte", ReportObjectType::Text},
                        {"actionAddLine", "Ligne", ReportObjectType::Line},
                        {"actionAddRectangle", "Rectangle", ReportObjectType::Rectangle},
                        {"actionAddPicture", "Image", ReportObjectType::Picture},
                        {"actionAddBarcode", "Code-barres", ReportObjectType::Barcode}};
    for (const Add &a : adds) {
        // Copied out of the local table because the lambda runs long after this method has
        // returned.
        const ReportObjectType type = a.type;
        QAction *act = bar->addAction(QString::fromUtf8(a.caption), this, [this, type] { addObject(type); });
        act->setObjectName(QLatin1String(a.name));
        act->setToolTip(QStringLiteral("Ajouter : %1").arg(QString::fromUtf8(a.caption)));
    }
    auto *bandMenu = new QMenu(this);
    for (ReportBandType t : kBandOrder)
        bandMenu->addAction(reportBandTypeCaption(t), this, [this, t] { addBand(t); });
    auto *bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("buttonAddBand"));
    bandButton->setText(QStringLiteral("Bande"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    bar->addSeparator();
    QAction *del = bar->addAction(QStringLiteral("Supprimer"), this, [this] { deleteSelection(); });
    del->setObjectName(QStringLiteral("actionDelete"));
    bar->addSeparator();
    QAction *closeAction = bar->addAction(QStringLiteral("Fermer"), this, [this] { close(); });
    closeAction->setObjectName(QStringLiteral("actionClose"));

    // Left: structure, data and functions
    auto *left = new QTabWidget(this);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("structureTree"));
    m_tree->setHeaderHidden(true);
    // buildTree() changes the current item too. Without the m_loading test, each selection would
    // rebuild the tree and each rebuild would select again.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item || m_loading)
            return;
        // Both indexes are read before selecting, because selecting rebuilds the tree and deletes
        // this item. The page's root item carries -1 and selects nothing.
        const int b = item->data(0, Qt::UserRole).toInt();
        const int o = item->data(0, Qt::UserRole + 1).toInt();
        if (b < 0)
            return;
        if (o >= 0)
            selectObject(b, o);
        else
            selectBand(b);
    });
    left->addTab(m_tree, QStringLiteral("Structure"));
    m_dataTree = new QTreeWidget(left);
    m_dataTree->setObjectName(QStringLiteral("dataTree"));
    m_dataTree->setHeaderHidden(true);
    connect(m_dataTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only fields, variables and functions carry a text to insert; on a heading or a dataset
        // the string is empty and the double click inserts nothing.
        const QString insert = item->data(0, Qt::UserRole).toString();
        if (!insert.isEmpty())
            insertIntoText(insert);
    });
    left->addTab(m_dataTree, QStringLiteral("Données"));

    // Centre: design and live preview
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("designerTabs"));
    auto *designArea = new QScrollArea(m_tabs);
    m_canvas = new ReportDesignCanvas(this);
    designArea->setWidget(m_canvas);
    designArea->setWidgetResizable(false);
    m_tabs->addTab(designArea, QStringLiteral("Conception"));
    m_previewArea = new QScrollArea(m_tabs);
    m_previewArea->setObjectName(QStringLiteral("previewArea"));
    m_previewPagesWidget = new QWidget(m_previewArea);
    m_previewLayout = new QVBoxLayout(m_previewPagesWidget);
    m_previewArea->setWidget(m_previewPagesWidget);
    m_previewArea->setWidgetResizable(true);
    m_tabs->addTab(m_previewArea, QStringLiteral("Aperçu"));
    // Preparing the report is left until the preview is opened. The index 1 is the order of the
    // addTab() calls above, and templateChanged() tests it too, so the tabs cannot be reordered
    // alone.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            refreshPreview();
    });

    // Right: properties
    auto *props = new QWidget(this);
    auto *propsLayout = new QVBoxLayout(props);

    m_objectBox = new QGroupBox(QStringLiteral("Objet"), props);
    auto *of = new QFormLayout(m_objectBox);
    m_name = new QLineEdit(m_objectBox);
    m_name->setObjectName(QStringLiteral("editName"));
    of->addRow(QStringLiteral("Nom :"), m_name);
    m_text = new QPlainTextEdit(m_objectBox);
    m_text->setObjectName(QStringLiteral("editText"));
    m_text->setToolTip(
        QStringLiteral("Texte ; les expressions s'écrivent entre crochets : [Documents.\"NUMERO\"], "
                       "[Variable], [Fonction(arguments)], [Page#] / [TotalPages#]"));
    m_text->setMaximumHeight(90);
    of->addRow(QStringLiteral("Texte :"), m_text);
    m_left = mmSpin(m_objectBox, "editLeft");
    m_top = mmSpin(m_objectBox, "editTop");
    m_width = mmSpin(m_objectBox, "editWidth");
    m_height = mmSpin(m_objectBox, "editHeight");
    of->addRow(QStringLiteral("Gauche :"), m_left);
    of->addRow(QStringLiteral("Haut :"), m_top);
    of->addRow(QStringLiteral("Largeur :"), m_width);
    of->addRow(QStringLiteral("Hauteur :"), m_height);
    m_font = new QFontComboBox(m_objectBox);
    m_font->setObjectName(QStringLiteral("editFont"));
    of->addRow(QStringLiteral("Police :"), m_font);
    m_fontSize = new QDoubleSpinBox(m_objectBox);
    m_fontSize->setObjectName(QStringLiteral("editFontSize"));
    m_fontSize->setRange(4, 96);
    m_fontSize->setDecimals(1);
    of->addRow(QStringLiteral("Taille :"), m_fontSize);
    auto *styleRow = new QHBoxLayout;
    m_bold = check(m_objectBox, "checkBold", QStringLiteral("Gras"));
    m_italic = check(m_objectBox, "checkItalic", QStringLiteral("Italique"));
    m_underline = check(m_objectBox, "checkUnderline", QStringLiteral("Souligné"));
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    of->addRow(QString(), styleRow);
    m_hAlign = new QComboBox(m_objectBox);
    m_hAlign->setObjectName(QStringLiteral("comboHAlign"));
    // Each entry carries its Qt flag for applyObjectProperties(), but loadProperties() selects by
    // position 0, 1, 2. The order here and there must agree, for the vertical list as well.
    m_hAlign->addItem(QStringLiteral("Gauche"), int(Qt::AlignLeft));
    m_hAlign->addItem(QStringLiteral("Centre"), int(Qt::AlignHCenter));
    m_hAlign->addItem(QStringLiteral("Droite"), int(Qt::AlignRight));
    of->addRow(QStringLiteral("Alignement :"), m_hAlign);
    m_vAlign = new QComboBox(m_objectBox);
    m_vAlign->setObjectName(QStringLiteral("comboVAlign"));
    m_vAlign->addItem(QStringLiteral("Haut"), int(Qt::AlignTop));
    m_vAlign->addItem(QStringLiteral("Milieu"), int(Qt::AlignVCenter));
    m_vAlign->addItem(QStringLiteral("Bas"), int(Qt::AlignBottom));
    of->addRow(QStringLiteral("Vertical :"), m_vAlign);
    m_format = new QComboBox(m_objectBox);
    m_format->setObjectName(QStringLiteral("comboFormat"));
    // Selected again through findData(), so these entries may be reordered freely, unlike the
    // alignments.
    m_format->addItem(QStringLiteral("Aucun"), int(ReportFormat::None));
    m_format->addItem(QStringLiteral("Nombre"), int(ReportFormat::Number));
    m_format->addItem(QStringLiteral("Date"), int(ReportFormat::Date));
    m_format->addItem(QStringLiteral("Texte"), int(ReportFormat::Text));
    of->addRow(QStringLiteral("Format :"), m_format);
    m_formatPattern = new QLineEdit(m_objectBox);
    m_formatPattern->setObjectName(QStringLiteral("editFormatPattern"));
    m_formatPattern->setPlaceholderText(QStringLiteral("#,##0.00   dd/mm/yyyy"));
    of->addRow(QStringLiteral("Motif :"), m_formatPattern);
    m_frame = check(m_objectBox, "checkFrame", QStringLiteral("Cadre"));
    m_wordWrap = check(m_objectBox, "checkWordWrap", QStringLiteral("Retour à la ligne"));
    m_stretch = check(m_objectBox, "checkStretch", QStringLiteral("Hauteur automatique"));
    of->addRow(QString(), m_frame);
    of->addRow(QString(), m_wordWrap);
    of->addRow(QString(), m_stretch);
    m_barType = new QComboBox(m_objectBox);
    m_barType->setObjectName(QStringLiteral("comboBarType"));
    m_barType->addItem(QStringLiteral("Code 128"), int(ReportBarcodeType::Code128));
    m_barType->addItem(QStringLiteral("EAN-13"), int(ReportBarcodeType::Ean13));
    m_barType->addItem(QStringLiteral("EAN-8"), int(ReportBarcodeType::Ean8));
    m_barType->addItem(QStringLiteral("Selon le code"), int(ReportBarcodeType::Auto));
    of->addRow(QStringLiteral("Code-barres :"), m_barType);
    m_picture = new QLineEdit(m_objectBox);
    m_picture->setObjectName(QStringLiteral("editPicture"));
    m_picture->setPlaceholderText(QStringLiteral("fichier ou [Jeu.\"CHAMP\"]"));
    of->addRow(QStringLiteral("Image :"), m_picture);
    propsLayout->addWidget(m_objectBox);

    m_bandBox = new QGroupBox(QStringLiteral("Bande"), props);
    auto *bf = new QFormLayout(m_bandBox);
    m_bandName = new QLineEdit(m_bandBox);
    m_bandName->setObjectName(QStringLiteral("editBandName"));
    bf->addRow(QStringLiteral("Nom :"), m_bandName);
    m_bandHeight = mmSpin(m_bandBox, "editBandHeight");
    bf->addRow(QStringLiteral("Hauteur :"), m_bandHeight);
    m_dataset = new QComboBox(m_bandBox);
    m_dataset->setObjectName(QStringLiteral("comboDataset"));
    // Lets the box show and accept a dataset name the report does not currently offer, as a
    // template may hold one.
    m_dataset->setEditable(true);
    bf->addRow(QStringLiteral("Données :"), m_dataset);
    m_condition = new QLineEdit(m_bandBox);
    m_condition->setObjectName(QStringLiteral("editCondition"));
    bf->addRow(QStringLiteral("Condition :"), m_condition);
    m_columns = new QSpinBox(m_bandBox);
    m_columns->setObjectName(QStringLiteral("spinColumns"));
    m_columns->setRange(1, 20);
    bf->addRow(QStringLiteral("Colonnes :"), m_columns);
    m_keepTogether = check(m_bandBox, "checkKeepTogether", QStringLiteral("Garder ensemble"));
    m_startNewPage = check(m_bandBox, "checkStartNewPage", QStringLiteral("Nouvelle page"));
    m_printIfEmpty = check(m_bandBox, "checkPrintIfEmpty", QStringLiteral("Imprimer si vide"));
    m_autoColumns = check(m_bandBox, "checkAutoColumns", QStringLiteral("Une colonne par champ"));
    bf->addRow(QString(), m_keepTogether);
    bf->addRow(QString(), m_startNewPage);
    bf->addRow(QString(), m_printIfEmpty);
    bf->addRow(QString(), m_autoColumns);
    propsLayout->addWidget(m_bandBox);

    m_pageBox = new QGroupBox(QStringLiteral("Page"), props);
    auto *pf = new QFormLayout(m_pageBox);
    m_paper = new QComboBox(m_pageBox);
    m_paper->setObjectName(QStringLiteral("comboPaper"));
    m_paper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A3"), QStringLiteral("A6"),
                       QStringLiteral("Letter")});
    pf->addRow(QStringLiteral("Papier :"), m_paper);
    m_landscape = check(m_pageBox, "checkLandscape", QStringLiteral("Paysage"));
    pf->addRow(QString(), m_landscape);
    m_marginLeft = mmSpin(m_pageBox, "editMarginLeft", 100);
    m_marginTop = mmSpin(m_pageBox, "editMarginTop", 100);
    m_marginRight = mmSpin(m_pageBox, "editMarginRight", 100);
    m_marginBottom = mmSpin(m_pageBox, "editMarginBottom", 100);
    pf->addRow(QStringLiteral("Marge gauche :"), m_marginLeft);
    pf->addRow(QStringLiteral("Marge haute :"), m_marginTop);
    pf->addRow(QStringLiteral("Marge droite :"), m_marginRight);
    pf->addRow(QStringLiteral("Marge basse :"), m_marginBottom);
    propsLayout->addWidget(m_pageBox);
    propsLayout->addStretch(1);

    auto *propsScroll = new QScrollArea(this);
    propsScroll->setWidget(props);
    propsScroll->setWidgetResizable(true);
    propsScroll->setMinimumWidth(320);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_tabs);
    split->addWidget(propsScroll);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 730, 330});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    // Every editor writes its value back at once.
    const auto objectEdited = [this] { applyObjectProperties(); };
    // textEdited fires only for typing, while textChanged, valueChanged, toggled and the combo
    // signals also fire when the program sets a value. Those depend on the m_loading test in the
    // apply methods.
    connect(m_name, &QLineEdit::textEdited, this, objectEdited);
    connect(m_text, &QPlainTextEdit::textChanged, this, objectEdited);
    for (QDoubleSpinBox *s : {m_left, m_top, m_width, m_height, m_fontSize})
        connect(s, &QDoubleSpinBox::valueChanged, this, objectEdited);
    // Only a font picked here is written: the combo shows the face that stands in for a
    // template's font (Arial), which must stay as the template names it.
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (ReportObject *o = selectedObject(); o && !m_loading) {
            o->fontFamily = f.family();
            templateChanged();
        }
    });
    for (QCheckBox *c : {m_bold, m_italic, m_underline, m_frame, m_wordWrap, m_stretch})
        connect(c, &QCheckBox::toggled, this, objectEdited);
    for (QComboBox *c : {m_hAlign, m_vAlign, m_format, m_barType})
        connect(c, &QComboBox::currentIndexChanged, this, objectEdited);
    connect(m_formatPattern, &QLineEdit::textEdited, this, objectEdited);
    connect(m_picture, &QLineEdit::textEdited, this, objectEdited);

    const auto bandEdited = [this] { applyBandProperties(); };
    connect(m_bandName, &QLineEdit::textEdited, this, bandEdited);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, bandEdited);
    // Fires for a name picked from the list and for each typed character alike.
    connect(m_dataset, &QComboBox::currentTextChanged, this, bandEdited);
    connect(m_condition, &QLineEdit::textEdited, this, bandEdited);
    connect(m_columns, &QSpinBox::valueChanged, this, bandEdited);
    for (QCheckBox *c : {m_keepTogether, m_startNewPage, m_printIfEmpty, m_autoColumns})
        connect(c, &QCheckBox::toggled, this, bandEdited);

    const auto pageEdited = [this] { applyPageProperties(); };
    connect(m_paper, &QComboBox::currentTextChanged, this, pageEdited);
    connect(m_landscape, &QCheckBox::toggled, this, pageEdited);
    for (QDoubleSpinBox *s : {m_marginLeft, m_marginTop, m_marginRight, m_marginBottom})
        connect(s, &QDoubleSpinBox::valueChanged, this, pageEdited);
}

void ReportDesigner::buildTree()
{
    // clear() and setCurrentItem() emit currentItemChanged, which must not count as a user's
    // choice. The flag ends up false rather than restored, so a caller that needs it set must set
    // it again after this call.
    m_loading = true;
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {page().name});
    root->setData(0, Qt::UserRole, -1);
    // The root stays current when m_band and m_object match no item.
    QTreeWidgetItem *current = root;
    for (int b = 0; b < page().bands.size(); ++b) {
        const ReportBand &band = page().bands[b];
        auto *bi = new QTreeWidgetItem(
            root, {QStringLiteral("%1 : %2").arg(reportBandTypeCaption(band.type), band.name)});
        bi->setData(0, Qt::UserRole, b);
        bi->setData(0, Qt::UserRole + 1, -1);
        if (b == m_band && m_object < 0)
            current = bi;
        for (int o = 0; o < band.objects.size(); ++o) {
            const ReportObject &obj = band.objects[o];
            // applyObjectProperties() composes the same label for a single item; change both
            // together.
            QString label = obj.name;
            if (!obj.text.isEmpty())
                label += QStringLiteral(" — ") + obj.text.left(30);
            auto *oi = new QTreeWidgetItem(bi, {label});
            oi->setData(0, Qt::UserRole, b);
            oi->setData(0, Qt::UserRole + 1, o);
            if (b == m_band && o == m_object)
                current = oi;
        }
    }
    m_tree->expandAll();
    m_tree->setCurrentItem(current);
    m_loading = false;
}

void ReportDesigner::buildDataTree()
{
    m_dataTree->clear();
    auto *data = new QTreeWidgetItem(m_dataTree, {QStringLiteral("Jeux de données")});
    for (const QString &ds : m_report->dataSourceNames()) {
        auto *di = new QTreeWidgetItem(data, {ds});
        // A name without a source still gets its node, just with no fields below it.
        if (ReportDataSource *src = m_report->dataSource(ds)) {
            for (const QString &f : src->fieldNames()) {
                auto *fi = new QTreeWidgetItem(di, {f});
                // The text insertIntoText() receives: dataset Documents and field NUMERO give
                // [Documents."NUMERO"].
                fi->setData(0, Qt::UserRole, QStringLiteral("[%1.\"%2\"]").arg(ds, f));
            }
        }
    }
    auto *vars = new QTreeWidgetItem(m_dataTree, {QStringLiteral("Variables")});
    QStringList names;
    for (const ReportVariable &v : tpl().variables)
        names << v.name;
    // The report's own variables are added only when the template does not declare the name
    // already, ignoring case, so a variable known to both appears once.
    for (auto it = m_report->variables().cbegin(); it != m_report->variables().cend(); ++it)
        if (!names.contains(it.key(), Qt::CaseInsensitive))
            names << it.key();
    names << QStringLiteral("Page#") << QStringLiteral("TotalPages#") << QStringLiteral("Line#");
    for (const QString &n : names) {
        auto *vi = new QTreeWidgetItem(vars, {n});
        vi->setData(0, Qt::UserRole, QStringLiteral("[%1]").arg(n));
    }
    auto *fns = new QTreeWidgetItem(m_dataTree, {QStringLiteral("Fonctions")});
    // The report's own functions come before the global ones. Categories are listed in the order
    // they are first met, so local ones lead the list.
    QList<ReportFunction> all = m_report->localFunctions().all() + ReportFunctions::global().all();
    QStringList categories;
    for (const ReportFunction &f : all)
        if (!categories.contains(f.category))
            categories << f.category;
    for (const QString &c : categories) {
        auto *ci = new QTreeWidgetItem(fns, {c});
        for (const ReportFunction &f : all) {
            if (f.category != c)
                continue;
            auto *fi = new QTreeWidgetItem(ci, {f.name});
            fi->setToolTip(0, f.declaration + QLatin1Char('\n') + f.help);
            // Inserted with empty parentheses for the user to fill in.
            fi->setData(0, Qt::UserRole, QStringLiteral("[%1()]").arg(f.name));
        }
    }
    data->setExpanded(true);
    for (int i = 0; i < data->childCount(); ++i)
        data->child(i)->setExpanded(true);
}

void ReportDesigner::insertIntoText(const QString &text)
{
    if (!selectedObject())
        return;
    // Only the editor is changed here. Its textChanged signal runs applyObjectProperties(), which
    // stores the text for text and barcode objects and ignores it for the others.
    m_text->insertPlainText(text);
    m_text->setFocus();
}

void ReportDesigner::loadProperties()
{
    // Each setter below can emit a change. Without the flag, the first one would make
    // applyObjectProperties() copy the other editors, still showing the previous object, into the
    // newly selected one.
    m_loading = true;
    ReportObject *o = selectedObject();
    ReportBand *b = selectedBand();
    m_objectBox->setEnabled(o != nullptr);
    m_bandBox->setEnabled(b != nullptr);
    if (o) {
        m_name->setText(o->name);
        m_text->setPlainText(o->text);
        m_left->setValue(o->rect.left());
        m_top->setValue(o->rect.top());
        m_width->setValue(o->rect.width());
        m_height->setValue(o->rect.height());
        m_font->setCurrentFont(QFont(o->fontFamily));
        m_fontSize->setValue(o->fontSize);
        m_bold->setChecked(o->bold);
        m_italic->setChecked(o->italic);
        m_underline->setChecked(o->underline);
        // Turns flags into list positions: right and vertically centred gives 2 here and 1 below.
        // Without a centre, right or bottom flag, the position is 0, for left or top.
        m_hAlign->setCurrentIndex(o->align & Qt::AlignHCenter ? 1 : o->align & Qt::AlignRight ? 2 : 0);
        m_vAlign->setCurrentIndex(o->align & Qt::AlignVCenter ? 1 : o->align & Qt::AlignBottom ? 2 : 0);
        m_format->setCurrentIndex(m_format->findData(int(o->format.kind)));
        m_formatPattern->setText(o->format.pattern);
        m_frame->setChecked(o->frame.any());
        m_wordWrap->setChecked(o->wordWrap);
        m_stretch->setChecked(o->stretch);
        m_barType->setCurrentIndex(m_barType->findData(int(o->barType)));
        m_picture->setText(o->picture);
        const bool text = o->type == ReportObjectType::Text;
        const bool hasText = text || o->type == ReportObjectType::Barcode;
        // A barcode has a text and a font but no alignment, format or wrapping, so it enables only
        // the first group.
        m_text->setEnabled(hasText);
        for (QWidget *w : std::initializer_list<QWidget *>{m_font, m_fontSize, m_bold, m_italic, m_underline})
            w->setEnabled(hasText);
        for (QWidget *w : std::initializer_list<QWidget *>{m_hAlign, m_vAlign, m_format, m_formatPattern,
                                                           m_wordWrap, m_stretch})
            w->setEnabled(text);
        m_barType->setEnabled(o->type == ReportObjectType::Barcode);
        m_picture->setEnabled(o->type == ReportObjectType::Picture);
    } else {
        // The other editors keep their last values; the disabled box and the test in
        // applyObjectProperties() stop them from being used.
        m_name->clear();
        m_text->clear();
    }
    if (b) {
        m_bandName->setText(b->name);
        m_bandHeight->setValue(b->height);
        // Refilled on each load, so sources registered since the last one appear. The empty first
        // entry stands for a band without dataset.
        m_dataset->clear();
        m_dataset->addItem(QString());
        m_dataset->addItems(m_report->dataSourceNames());
        m_dataset->setCurrentText(b->dataset);
        m_condition->setText(b->condition);
        m_columns->setValue(b->columns);
        m_keepTogether->setChecked(b->keepTogether);
        m_startNewPage->setChecked(b->startNewPage);
        m_printIfEmpty->setChecked(b->printIfEmpty);
        m_autoColumns->setChecked(b->autoColumns);
        // Disabling only blocks typing: the value stays in the editor, and applyBandProperties()
        // writes it back unchanged.
        m_condition->setEnabled(b->type == ReportBandType::GroupHeader);
        m_dataset->setEnabled(b->isData() || b->autoColumns || b->type == ReportBandType::ColumnHeader);
        m_columns->setEnabled(b->isData());
    }
    const ReportPage &p = page();
    // The match ignores case, so "a4" finds A4. An unknown paper gives -1 and leaves the box
    // without a selection.
    const int paper = m_paper->findText(p.paper, Qt::MatchFixedString);
    m_paper->setCurrentIndex(paper);
    m_landscape->setChecked(p.landscape);
    m_marginLeft->setValue(p.marginLeft);
    m_marginTop->setValue(p.marginTop);
    m_marginRight->setValue(p.marginRight);
    m_marginBottom->setValue(p.marginBottom);
    m_loading = false;
}

// Any object editor ends up here, and all values are written together whichever one changed. The
// font family is left out; it has its own handler in buildUi().
void ReportDesigner::applyObjectProperties()
{
    ReportObject *o = selectedObject();
    if (m_loading || !o)
        return;
    // A blank name is not stored, so the object keeps its last name while the user clears the box
    // to type another.
    if (!m_name->text().trimmed().isEmpty())
        o->name = m_name->text().trimmed();
    if (o->type == ReportObjectType::Text || o->type == ReportObjectType::Barcode)
        o->text = m_text->toPlainText();
    o->rect = QRectF(m_left->value(), m_top->value(), m_width->value(), m_height->value());
    o->fontSize = m_fontSize->value();
    o->bold = m_bold->isChecked();
    o->italic = m_italic->isChecked();
    o->underline = m_underline->isChecked();
    // The two lists hold separate horizontal and vertical flags, so OR-ing them gives a full
    // alignment, such as right with top.
    o->align = Qt::Alignment(m_hAlign->currentData().toInt() | m_vAlign->currentData().toInt());
    o->format.kind = ReportFormat::Kind(m_format->currentData().toInt());
    o->format.pattern = m_formatPattern->text();
    // The box is ticked as soon as one side is framed. Writing only on a real change keeps an
    // object framed at the bottom alone from getting four sides whenever another property is
    // edited.
    if (m_frame->isChecked() != o->frame.any())
        o->frame.setAll(m_frame->isChecked());
    o->wordWrap = m_wordWrap->isChecked();
    o->stretch = m_stretch->isChecked();
    o->barType = ReportBarcodeType(m_barType->currentData().toInt());
    o->picture = m_picture->text();
    // Called without the structure flag, so the tree is not rebuilt at each keystroke; the lines
    // below change just the one label.
    templateChanged();
    // The structure tree shows names and texts.
    if (QTreeWidgetItem *item = m_tree->currentItem()) {
        // The current item is the edited object's, because selectObject() has buildTree() make it
        // current.
        QString label = o->name;
        if (!o->text.isEmpty())
            label += QStringLiteral(" — ") + o->text.left(30);
        item->setText(0, label);
    }
}

void ReportDesigner::applyBandProperties()
{
    ReportBand *b = selectedBand();
    if (m_loading || !b)
        return;
    if (!m_bandName->text().trimmed().isEmpty())
        b->name = m_bandName->text().trimmed();
    // The editor goes down to 0, but a band keeps at least 1 mm here.
    b->height = qMax(1.0, m_bandHeight->value());
    b->dataset = m_dataset->currentText().trimmed();
    b->condition = m_condition->text();
    b->columns = m_columns->value();
    b->keepTogether = m_keepTogether->isChecked();
    b->startNewPage = m_startNewPage->isChecked();
    b->printIfEmpty = m_printIfEmpty->isChecked();
    b->autoColumns = m_autoColumns->isChecked();
    // The tree shows band names, so it is rebuilt.
    templateChanged(true);
}

// Needs no selection test, since page() gives a page whatever is selected; only a load in progress
// stops it. Margins and paper move every band on the canvas, hence the refresh through
// templateChanged().
void ReportDesigner::applyPageProperties()
{
    if (m_loading)
        return;
    ReportPage &p = page();
    p.setPaper(m_paper->currentText());
    p.landscape = m_landscape->isChecked();
    p.marginLeft = m_marginLeft->value();
    p.marginTop = m_marginTop->value();
    p.marginRight = m_marginRight->value();
    p.marginBottom = m_marginBottom->value();
    templateChanged(true);
}

// Every edit must end here. Pass true when bands or objects were added, removed, moved to another
// band or renamed, and set m_band and m_object first, because the tree rebuild marks the current
// item from them.
void ReportDesigner::templateChanged(bool structure)
{
    m_modified = true;
    updateTitle();
    m_canvas->refresh();
    if (structure)
        buildTree();
    if (!m_loading) {
        // Keep the editors in step with a drag on the canvas.
        if (ReportObject *o = selectedObject()) {
            // setValue() emits valueChanged, which would run applyObjectProperties() and come back
            // here with only some of the boxes updated.
            m_loading = true;
            // A box with the focus is skipped, so the number being typed is not reformatted under
            // the user's cursor.
            if (!m_left->hasFocus())
                m_left->setValue(o->rect.left());
            if (!m_top->hasFocus())
                m_top->setValue(o->rect.top());
            if (!m_width->hasFocus())
                m_width->setValue(o->rect.width());
            if (!m_height->hasFocus())
                m_height->setValue(o->rect.height());
            m_loading = false;
        }
        if (ReportBand *b = selectedBand(); b && !m_bandHeight->hasFocus()) {
            m_loading = true;
            m_bandHeight->setValue(b->height);
            m_loading = false;
        }
    }
    // The report is prepared again at each change, but only while the preview is in view.
    if (m_tabs->currentIndex() == 1)
        refreshPreview();
}

// The index is not checked: a bad one makes selectedBand() return null, which disables the band
// box. The tree is rebuilt so that its current item follows a selection made on the canvas.
void ReportDesigner::selectBand(int band)
{
    m_band = band;
    m_object = -1;
    loadProperties();
    buildTree();
    m_canvas->update();
}

// Both indexes are set before the reload, so the editors never see the new band paired with the
// old object. A repaint is enough for the canvas, as its size does not change.
void ReportDesigner::selectObject(int band, int object)
{
    m_band = band;
    m_object = object;
    loadProperties();
    buildTree();
    m_canvas->update();
}

ReportBand *ReportDesigner::addBand(ReportBandType type)
{
    ReportPage &p = page();
    ReportBand band;
    band.type = type;
    const QString prefix = reportBandTypeName(type);
    // Only the first letter is raised, so a type name like "pageHeader" would give PageHeader, and
    // the template then makes it unique.
    band.name = tpl().uniqueBandName(prefix.left(1).toUpper() + prefix.mid(1));
    band.height = type == ReportBandType::MasterData || type == ReportBandType::DetailData ? 6 : 10;
    if (band.isData() && !m_report->dataSourceNames().isEmpty())
        band.dataset = m_report->dataSourceNames().first();
    // Bands stay in printing order.
    int at = int(p.bands.size());
    // The new band goes before the first one of higher rank, thus after those of its own type.
    // With title, page header and page footer (0, 1, 9), a MasterData band (4) lands at index 2.
    for (int i = 0; i < p.bands.size(); ++i) {
        if (bandRank(p.bands[i].type) > bandRank(type)) {
            at = i;
            break;
        }
    }
    p.bands.insert(at, band);
    // Selected before templateChanged(), whose tree rebuild reads these indexes.
    m_band = at;
    m_object = -1;
    templateChanged(true);
    selectBand(at);
    // Points into the band list: use it before adding or removing another band.
    return &p.bands[at];
}

ReportObject *ReportDesigner::addObject(ReportObjectType type)
{
    ReportPage &p = page();
    int band = m_band;
    // Without a selected band the object goes into the last MasterData band, and one is created
    // when the page has none. addBand() leaves the new band's index in m_band.
    if (band < 0 || band >= p.bands.size()) {
        band = -1;
        for (int i = 0; i < p.bands.size(); ++i)
            if (p.bands[i].type == ReportBandType::MasterData)
                band = i;
        if (band < 0) {
            addBand(ReportBandType::MasterData);
            band = m_band;
        }
    }
    // Taken only now, because addBand() may insert into the list and so invalidate an earlier
    // reference.
    ReportBand &b = p.bands[band];
    ReportObject o;
    o.type = type;
    // Indexed by the numeric value of the type, so the entries must follow the order of
    // ReportObjectType and a new type needs one here.
    static const char *const prefixes[] = {"Texte", "Image", "Ligne", "Rectangle", "CodeBarres"};
    o.name = tpl().uniqueObjectName(QLatin1String(prefixes[int(type)]));
    // Placed right of the band's last object when there is room.
    double left = 0;
    for (const ReportObject &other : b.objects)
        left = qMax(left, other.rect.right());
    const double width = type == ReportObjectType::Barcode ? 40 : type == ReportObjectType::Line ? 40 : 30;
    // On a printable width of 190 mm with the last right edge at 170, a 30 mm text would end at
    // 200, so it starts at 0 instead and may overlap what is there.
    if (left + width > p.printableWidth())
        left = 0;
    // A line gets height 0, which makes it horizontal. Other objects are no taller than the band:
    // a text in a 4 mm band gets 4 instead of 5.
    const double height =
        type == ReportObjectType::Line ? 0 : qMin(b.height, type == ReportObjectType::Barcode ? 15.0 : 5.0);
    o.rect = QRectF(left, 0, width, height);
    if (type == ReportObjectType::Barcode && b.height < 15)
        b.height = 15;
    if (type == ReportObjectType::Text)
        o.text = QStringLiteral("Texte");
    b.objects.append(o);
    m_band = band;
    m_object = int(b.objects.size()) - 1;
    templateChanged(true);
    selectObject(m_band, m_object);
    return selectedObject();
}

void ReportDesigner::moveObjectToBand(int toBand, double top)
{
    ReportBand *from = selectedBand();
    ReportObject *o = selectedObject();
    if (!from || !o || toBand < 0 || toBand >= page().bands.size())
        return;
    // Copied first, because removeAt() destroys the object that o points to.
    ReportObject moved = *o;
    moved.rect.moveTop(top);
    from->objects.removeAt(m_object);
    ReportBand &to = page().bands[toBand];
    to.objects.append(moved);
    // The band grows to hold the object: top 8 and height 5 in a 10 mm band make it 13 mm. It is
    // not shrunk, nor is the band the object left.
    if (moved.rect.bottom() > to.height)
        to.height = moved.rect.bottom();
    // The object was appended, so it is now the last one of the target band; the selection follows
    // it before the tree is rebuilt.
    m_band = toBand;
    m_object = int(to.objects.size()) - 1;
    templateChanged(true);
    selectObject(m_band, m_object);
}

void ReportDesigner::deleteSelection()
{
    ReportBand *b = selectedBand();
    if (!b)
        return;
    // Deleting an object leaves its band selected, so a second call removes the band itself with
    // the objects left in it.
    if (m_object >= 0 && m_object < b->objects.size()) {
        b->objects.removeAt(m_object);
        m_object = -1;
    } else {
        page().bands.removeAt(m_band);
        // The following band moves into the freed index and becomes selected. When the last one
        // goes, the one before it is taken: removing index 2 of three bands selects 1. An empty
        // page gives -1.
        m_band = page().bands.isEmpty() ? -1 : qMin(m_band, int(page().bands.size()) - 1);
    }
    templateChanged(true);
    // The editors still show what was deleted, so they are loaded again from the new selection.
    loadProperties();
}

// False means nothing was written, because the file dialog was cancelled or the write failed.
// confirmClose() then keeps the window open.
bool ReportDesigner::save()
{
    if (m_report->fileName().isEmpty()) {
        const QString file =
            QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer le modèle"), QString(),
                                         QStringLiteral("Modèles d'impression (*.fr3)"));
        if (file.isEmpty())
            return false;
        return saveAs(file);
    }
    return saveAs(m_report->fileName());
}

bool ReportDesigner::saveAs(const QString &fileName)
{
    QString error;
    if (!m_report->saveToFile(fileName, &error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return false;
    }
    // Renewed only after a successful write. After a failure the modified mark and the older
    // snapshot remain, so closing still asks.
    m_original = tpl();
    m_modified = false;
    updateTitle();
    return true;
}

void ReportDesigner::refreshPreview()
{
    // takeAt() only detaches an entry, so both the widget and its layout item are deleted here.
    // The closing stretch has no widget, and deleting that null pointer does nothing.
    while (QLayoutItem *item = m_previewLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_previewPages = 0;
    m_previewError.clear();
    try {
        const PreparedReport &prepared = m_report->prepare();
        // The count covers the whole report, although at most five pages are drawn below.
        m_previewPages = prepared.pageCount();
        // A few pages are enough to judge the layout.
        for (int i = 0; i < qMin(prepared.pageCount(), 5); ++i) {
            auto *label = new QLabel(m_previewPagesWidget);
            label->setPixmap(QPixmap::fromImage(prepared.pageImage(i, 72)));
            label->setFrameShape(QFrame::Box);
            m_previewLayout->addWidget(label, 0, Qt::AlignHCenter);
        }
    } catch (const Exception &e) {
        // A template in the middle of an edit may fail to prepare at any change, so the message
        // goes into the preview area rather than into a message box.
        m_previewError = e.Message;
        auto *label = new QLabel(e.Message, m_previewPagesWidget);
        label->setObjectName(QStringLiteral("previewError"));
        label->setStyleSheet(QStringLiteral("color: #b00000;"));
        label->setWordWrap(true);
        m_previewLayout->addWidget(label);
    }
    // Keeps the pages at the top of the area; the loop above removes it at the next refresh.
    m_previewLayout->addStretch(1);
}

void ReportDesigner::updateTitle()
{
    QString name = QFileInfo(m_report->fileName()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Nouveau modèle");
    setWindowTitle(
        QStringLiteral("Concepteur d'états - %1%2").arg(name, m_modified ? QStringLiteral(" *") : QString()));
}

// True lets the window close. Yes closes only if the save succeeds, No goes back to the snapshot,
// and Cancel keeps both the window and the edits.
bool ReportDesigner::confirmClose()
{
    if (!m_modified)
        return true;
    const auto answer = QMessageBox::question(this, windowTitle(),
                                              QStringLiteral("Enregistrer les modifications du modèle ?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return save();
    // The edits were made directly in the report's own template, so they have to be undone for
    // whoever uses the report afterwards.
    tpl() = m_original; // what was not saved is not kept
    // Cleared so that a second call during the same closing does not ask again.
    m_modified = false;
    return true;
}

void ReportDesigner::closeEvent(QCloseEvent *e)
{
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    // For a visible dialog the base class calls reject(), which runs confirmClose() again; it
    // returns at once because m_modified is now false.
    QDialog::closeEvent(e);
}

// Escape comes here without a close event, so the question has to be asked on this path too.
void ReportDesigner::reject()
{
    if (confirmClose())
        QDialog::reject();
}
