/*
 * Turns the stored rows of rooms, tables, menus and tiles into buttons and pages, and lets them be
 * created, dragged and edited on screen. Build walks the datasets and calls a create method that
 * reads the dataset's current row, so the cursor must stand on the right row before such a call. A
 * button keeps its row's CODE in the Tag property, and editing, recolouring and dragging use it to
 * get from row to button or back. Design mode decides whether mouse presses on pages, tables,
 * menus and tiles change the layout or act as ordinary clicks.
 */
#include "sales/till/TillLayout.h"

#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/SqlDataSet.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillLayoutDialogs.h"
#include "sales/till/TillRules.h"

#include <QCheckBox>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

const QColor LineDefault = QColor(255, 128, 0);

// Caption and colours of a run-time button: the background fills the face in every state,
// the border and the focus rectangle take the line colour.
void SetColors(TqoButton *B, const QColor &Back, const QString &Caption, const QColor &Text,
               const QColor &Line)
{
    B->setCaption(Caption);
    B->setColorFace(Back);
    B->setColorGrad(Back);
    B->setOverColorFace(Back);
    B->setOverColorGrad(Back);
    B->setDownColorFace(Back);
    B->setDownColorGrad(Back);
    B->setColorBorder(Line);
    B->setOverColorBorder(Line);
    B->setDownColorBorder(Line);
    B->setColorText(Text);
    B->setOverColorText(Text);
    B->setDownColorText(Text);
    B->setColorFocusRect(Line);
    B->update();
}

// Reads the row's CODE back from the Tag property. A widget without that property gives 0, because
// an invalid QVariant converts to 0.
int Code(QObject *O)
{
    return O->property("Tag").toInt();
}
} // namespace

TTillLayout::TTillLayout(TVACData *Data, const TTillLayoutPages &Pages, QWidget *DialogParent)
    : QObject(DialogParent), m_data(Data), m_pages(Pages), m_dialogParent(DialogParent)
{
    QWidget *page = Pages.TablesPage;
    // The page must come without a layout of its own, since Qt does not replace a layout already
    // installed on a widget.
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    RoomBand = new QWidget(page);
    RoomBand->setObjectName(QStringLiteral("RoomBand"));
    RoomBand->setFixedHeight(97);
    auto *newRoom = new TqoButton(QStringLiteral("Nouvelle\nsalle"), RoomBand);
    newRoom->setObjectName(QStringLiteral("NouvelleSalle"));
    newRoom->setGeometry(5, 6, 60, 85);
    connect(newRoom, &TqoButton::clicked, this, GuardSlot([this] { NouvelleSalleClick(); }));
    auto *back = m_back = new TqoButton(QStringLiteral("Revenir\nà la caisse"), RoomBand);
    back->setObjectName(QStringLiteral("qoCart"));
    back->setGeometry(70, 6, 90, 85);
    connect(back, &TqoButton::clicked, this, [this] { emit BackToTill(); });
    Rooms = new QStackedWidget(page);
    Rooms->setObjectName(QStringLiteral("Salles"));
    v->addWidget(RoomBand);
    v->addWidget(Rooms, 1);
    // ParentMenus already exists, so it is watched from here; room pages, menu pages and their
    // buttons get the same event filter when they are created.
    Pages.ParentMenus->installEventFilter(this);
}

bool TTillLayout::DesignMode() const
{
    return m_design;
}

void TTillLayout::SetDesignMode(bool On)
{
    m_design = On;
}

// Throws instead of returning a result, so a caller has to run it before it changes a row or a
// widget, as NouvelleSalleClick and DeleteSalle do.
void TTillLayout::requireAdmin() const
{
    // The layout every cashier works on is the administrator's to change.
    if (!IsAdmin())
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à modifier la disposition des salles."));
}

// Searches children at every depth and needs both the name prefix and the code to match. In
// RoomBand, for example, "NouvelleSalle" does not begin with "Salle", so it can't be taken for a
// room. Returns null when the row has no button, which callers must expect.
TqoButton *TTillLayout::find(QWidget *Root, const QString &Prefix, int Code) const
{
    for (TqoButton *b : Root->findChildren<TqoButton *>())
        if (b->objectName().startsWith(Prefix) && b->property("Tag").toInt() == Code)
            return b;
    return nullptr;
}

TqoButton *TTillLayout::TableButton(int C) const
{
    return find(Rooms, QStringLiteral("Table"), C);
}
TqoButton *TTillLayout::MenuButton(int C) const
{
    return find(m_pages.ParentMenus, QStringLiteral("PlatesMenu"), C);
}
TqoButton *TTillLayout::TileButton(int C) const
{
    return find(m_pages.MenuPages, QStringLiteral("ETIQUETTESXYZ"), C);
}
TqoButton *TTillLayout::RoomButton(int C) const
{
    return find(RoomBand, QStringLiteral("Salle"), C);
}

QWidget *TTillLayout::RoomPage(int Room) const
{
    for (int i = 0; i < Rooms->count(); ++i)
        if (Code(Rooms->widget(i)) == Room)
            return Rooms->widget(i);
    return nullptr;
}

QWidget *TTillLayout::MenuPage(int Menu) const
{
    // Pages without a MenuTag, such as the ticket grid's, have to be ruled out first: their
    // missing property would convert to 0 and match a menu whose code is 0.
    for (int i = 0; i < m_pages.MenuPages->count(); ++i)
        if (m_pages.MenuPages->widget(i)->property("MenuTag").isValid() &&
            m_pages.MenuPages->widget(i)->property("MenuTag").toInt() == Menu)
            return m_pages.MenuPages->widget(i);
    return nullptr;
}

TDataSet *TTillLayout::dataSetOf(Kind K) const
{
    TVACData *d = m_data;
    switch (K) {
    case Room:
        return d->Salles;
    case Table:
        return d->Tables;
    case MenuPageButton:
        return d->Menu;
    case Tile:
        return d->Etiquettes;
    }
    return nullptr;
}

// Pages must exist before what stands on them: menus are created before tiles and rooms before
// tables, because MenuPage and RoomPage search the pages already added. Nothing is cleared first,
// so a second call would add a second set of buttons and pages.
void TTillLayout::Build()
{
    TVACData *data = m_data;
    for (TDataSet *d : {dataSetOf(MenuPageButton), dataSetOf(Tile), dataSetOf(Room), dataSetOf(Table)})
        if (!d->Active())
            d->Open();
    data->Menu->setIndexFieldNames(QStringLiteral("ITEM"));
    for (data->Menu->First(); !data->Menu->Eof(); data->Menu->Next())
        createParentMenu();
    // A tile whose MENU is -1, or whose menu has no page, is passed over and gets no button.
    for (data->Etiquettes->First(); !data->Etiquettes->Eof(); data->Etiquettes->Next())
        if (QWidget *page = F(data->Etiquettes, "MENU")->AsInteger() == -1
                                ? nullptr
                                : MenuPage(F(data->Etiquettes, "MENU")->AsInteger()))
            createMenuElement(page);
    // The order of LINE becomes the order of the pages in Rooms, and layoutRoomButtons follows
    // that order from left to right.
    data->Salles->setIndexFieldNames(QStringLiteral("LINE"));
    for (data->Salles->First(); !data->Salles->Eof(); data->Salles->Next())
        createSalle();
    if (Rooms->count() > 0)
        Rooms->setCurrentIndex(0);
    for (data->Tables->First(); !data->Tables->Eof(); data->Tables->Next()) {
        TField *room = F(data->Tables, "SALLE");
        if (room->IsNull() || room->AsInteger() == -1)
            continue;
        if (QWidget *page = RoomPage(room->AsInteger()))
            createTable(page);
    }
}

// Common base of the four kinds of button. MaxJ grows by one per button whatever its kind, so
// object names stay distinct, while the row's CODE goes into Tag. Kind is stored as well, because
// ControlMouseUp gets only the button and must find the dataset it belongs to.
TqoButton *TTillLayout::newButton(QWidget *Parent, const QString &Prefix, Kind K, int C)
{
    ++MaxJ;
    auto *b = new TqoButton(Parent);
    b->setObjectName(Prefix + QString::number(MaxJ));
    b->setProperty("Tag", C);
    b->setProperty("Kind", int(K));
    b->setFlat(true);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b, &QWidget::customContextMenuRequested, this,
            [this, b, K](const QPoint &p) { contextMenu(b, K, p); });
    // Room buttons are not watched, so they can't be dragged and still switch pages in design
    // mode. The other kinds have their left presses taken by eventFilter there.
    if (K != Room)
        b->installEventFilter(this);
    // Qt does not show a child by itself when it is added to a parent that is already visible, as
    // happens when a button is created in design mode.
    b->show();
    return b;
}

// Works from the dataset's current row. A table with a TICKET takes its background from OCCUPIED
// and a free one from COLOR; text and border columns also have other names for tables. A tile has
// its product's D as caption, the other kinds their own LIBELLE.
void TTillLayout::colourFromRow(TqoButton *B, Kind K)
{
    TDataSet *d = dataSetOf(K);
    const bool occupied = K == Table && !F(d, "TICKET")->IsNull();
    const char *back = K == Table ? (occupied ? "OCCUPIED" : "COLOR") : "COLOR";
    const char *text = K == Table ? "FONTCOLOR" : "TEXTCOLOR";
    const char *line = K == Table ? "BOUNDCOLOR" : "LINECOLOR";
    const QString caption =
        K == Tile ? m_data->Product(F(d, "PRODUIT")->AsInteger()).D : F(d, "LIBELLE")->AsString().trimmed();
    SetColors(B, StoredColor(F(d, back)->Value(), Qt::black), caption,
              StoredColor(F(d, text)->Value(), Qt::white), StoredColor(F(d, line)->Value(), LineDefault));
}

void TTillLayout::placeFromRow(TqoButton *B, Kind K)
{
    TDataSet *d = dataSetOf(K);
    const QPoint at = CellOrigin(F(d, "XY")->AsInteger());
    // A width or height below 1 counts as 1; otherwise a 0 would give 35 * 0 - 5 = -5 pixels.
    const int w = std::max(1, F(d, "WIDTH")->AsInteger()), h = std::max(1, F(d, "HEIGHT")->AsInteger());
    // Tables come in two lengths per side, 65 for a value of 2 and 30 for the rest. Menus and
    // tiles grow with the value: 1 gives 30, 2 gives 65 and 3 gives 100, the missing 5 being the
    // gap to the next button.
    if (K == Table)
        B->setGeometry(at.x(), at.y(), w == 2 ? 65 : 30, h == 2 ? 65 : 30);
    else
        B->setGeometry(at.x(), at.y(), 35 * w - 5, 35 * h - 5);
}

void TTillLayout::layoutRoomButtons()
{
    // Room buttons stand in a row right of "Nouvelle salle", "Revenir à la caisse" after them.
    int left = 70;
    for (int i = 0; i < Rooms->count(); ++i)
        if (TqoButton *b = RoomButton(Code(Rooms->widget(i)))) {
            b->move(left, 6);
            // QRect::right() is the last pixel inside, hence the + 1, and 5 is the gap. A 90 pixel
            // button at 70 ends at 159, so the next one starts at 165; with a single room the back
            // button then goes to 180.
            left = b->geometry().right() + 1 + 5;
        }
    m_back->move(left + 15, 6);
}

// Makes the button in the band and the page it opens from the current room row. Both are numbered
// from the same MaxJ, so "Salle7" goes with "P_7" and its caption "Pane_7".
void TTillLayout::createSalle()
{
    TDataSet *s = dataSetOf(Room);
    const int code = F(s, "CODE")->AsInteger();
    TqoButton *b = newButton(RoomBand, QStringLiteral("Salle"), Room, code);
    b->resize(90, 85);
    colourFromRow(b, Room);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("P_") + QString::number(MaxJ));
    page->setProperty("Tag", code);
    page->installEventFilter(this);
    auto *caption = new QLabel(F(s, "LIBELLE")->AsString(), page);
    caption->setObjectName(QStringLiteral("Pane_") + QString::number(MaxJ));
    caption->setStyleSheet(QStringLiteral("background: black; color: yellow; padding-left: 4px;"));
    caption->setFixedHeight(20);
    auto *pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addStretch();
    pl->addWidget(caption);
    // The stack takes ownership of the page. This has to come before layoutRoomButtons, which
    // finds the buttons by walking the pages in Rooms.
    Rooms->addWidget(page);
    connect(b, &TqoButton::clicked, this, [this, page] { Rooms->setCurrentWidget(page); });
    layoutRoomButtons();
}

void TTillLayout::createTable(QWidget *Page)
{
    const int code = F(dataSetOf(Table), "CODE")->AsInteger();
    TqoButton *b = newButton(Page, QStringLiteral("Table"), Table, code);
    placeFromRow(b, Table);
    colourFromRow(b, Table);
    // The code is captured by value because the cursor of the tables dataset will have moved on by
    // the time the button is clicked.
    connect(b, &TqoButton::clicked, this, GuardSlot([this, code] { emit TableChosen(code); }));
}

// Creates the menu's button and an empty page for its tiles. MenuTag on the page is what MenuPage
// searches for and what tells eventFilter that a click there creates a tile.
void TTillLayout::createParentMenu()
{
    const int code = F(dataSetOf(MenuPageButton), "CODE")->AsInteger();
    TqoButton *b = newButton(m_pages.ParentMenus, QStringLiteral("PlatesMenu"), MenuPageButton, code);
    placeFromRow(b, MenuPageButton);
    colourFromRow(b, MenuPageButton);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Pp_") + QString::number(MaxJ));
    page->setProperty("MenuTag", code);
    page->installEventFilter(this);
    m_pages.MenuPages->addWidget(page);
    connect(b, &TqoButton::clicked, this, [this, page] {
        if (!DesignMode())
            m_pages.MenuPages->setCurrentWidget(page);
    });
}

void TTillLayout::createMenuElement(QWidget *Page)
{
    TDataSet *e = dataSetOf(Tile);
    const int code = F(e, "CODE")->AsInteger();
    const int produit = F(e, "PRODUIT")->AsInteger();
    TqoButton *b = newButton(Page, QStringLiteral("ETIQUETTESXYZ"), Tile, code);
    placeFromRow(b, Tile);
    colourFromRow(b, Tile);
    // AFFICHAGE 1 is a text tile, which keeps the caption colourFromRow has just set. Any other
    // value is a picture tile, so that caption is blanked.
    if (F(e, "AFFICHAGE")->AsInteger() != 1) {
        // A picture tile shows the product's picture, when it has one.
        b->setCaption(QString());
        TSQLQuery *images = m_data->Images;
        // One query serves all the tiles: it is closed before the parameter changes, so that Open
        // runs it for this product, and closed again once the picture is read.
        images->Close();
        images->ParamByName(QStringLiteral("PRODUIT"))->setAsInteger(produit);
        images->Open();
        QImage picture;
        if (!images->IsEmpty())
            picture.loadFromData(images->Fields().first()->AsBytes());
        images->Close();
        b->setPicture(picture.scaled(b->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // The product is fixed when the tile is created. That holds after an edit too, because editRow
    // hides the product in the dialog. A tile with product 0 does nothing when clicked.
    connect(b, &TqoButton::clicked, this, GuardSlot([this, produit] {
                if (!DesignMode() && produit != 0)
                    emit ProductChosen(produit);
            }));
}

// Repaints the tables from the rows the dataset holds, without asking for them to be read again,
// and moves its cursor to the end. Tables that have no button are skipped.
void TTillLayout::ColourTables()
{
    TDataSet *t = dataSetOf(Table);
    for (t->First(); !t->Eof(); t->Next())
        if (TqoButton *b = TableButton(F(t, "CODE")->AsInteger()))
            colourFromRow(b, Table);
}

// ---- The dialogs and the rows -----------------------------------------------------------------

namespace
{
// The colour columns of each kind of row, in the order of its dialog's pickers.
QStringList colourColumns(int K)
{
    // The position in the list is the index of the picker in the dialog. fillDialog and
    // storeDialog both rely on it, so reordering the names would put colours in the wrong columns.
    if (K == 1) // tables
        return {QStringLiteral("COLOR"), QStringLiteral("OCCUPIED"), QStringLiteral("BOUNDCOLOR"),
                QStringLiteral("FONTCOLOR")};
    return {QStringLiteral("COLOR"), QStringLiteral("LINECOLOR"), QStringLiteral("TEXTCOLOR")};
}
} // namespace

std::unique_ptr<TLayoutDialog> TTillLayout::dialogOf(Kind K) const
{
    switch (K) {
    case Room:
        return std::make_unique<TFSalle>(m_dialogParent);
    case Table:
        return std::make_unique<TFTable>(m_dialogParent);
    case MenuPageButton:
        return std::make_unique<TParentMenu>(m_dialogParent);
    case Tile:
        break;
    }
    return std::make_unique<TFMenuElement>(m_dialogParent);
}

// Name and size boxes are optional: a null eLIBELLE or eWidth means the dialog has none, and
// eHeight is expected whenever eWidth is there. The dialog's own colour is handed over as the
// default for each stored one.
void TTillLayout::fillDialog(TLayoutDialog &Dlg, Kind K) const
{
    TDataSet *d = dataSetOf(K);
    if (Dlg.eLIBELLE)
        Dlg.eLIBELLE->setText(F(d, "LIBELLE")->AsString());
    const QStringList colours = colourColumns(K);
    for (int i = 0; i < colours.size(); ++i)
        Dlg.SetColour(i, StoredColor(d->FieldByName(colours[i])->Value(), Dlg.Colour(i)));
    if (Dlg.eWidth) {
        Dlg.eWidth->setValue(std::max(1, F(d, "WIDTH")->AsInteger()));
        Dlg.eHeight->setValue(std::max(1, F(d, "HEIGHT")->AsInteger()));
    }
}

void TTillLayout::storeDialog(const TLayoutDialog &Dlg, Kind K) const
{
    TDataSet *d = dataSetOf(K);
    if (Dlg.eLIBELLE)
        F(d, "LIBELLE")->setAsString(Dlg.eLIBELLE->text().trimmed());
    const QStringList colours = colourColumns(K);
    for (int i = 0; i < colours.size(); ++i)
        d->FieldByName(colours[i])->setAsInteger(StoredColorValue(Dlg.Colour(i)));
    if (Dlg.eWidth) {
        F(d, "WIDTH")->setAsInteger(Dlg.eWidth->value());
        F(d, "HEIGHT")->setAsInteger(Dlg.eHeight->value());
    }
}

// A new row from its dialog: Keys sets what the click decided (room, menu, cell); false when
// the dialog was cancelled.
bool TTillLayout::createRow(Kind K, const std::function<void(TDataSet *, const TLayoutDialog &)> &Keys)
{
    std::unique_ptr<TLayoutDialog> dlg = dialogOf(K);
    // The dialog runs before Append, so cancelling it leaves the dataset untouched, with no
    // half-filled row to undo.
    if (!dlg->Run())
        return false;
    TDataSet *d = dataSetOf(K);
    d->Append();
    F(d, "CODE")->setAsInteger(RandomKey());
    storeDialog(*dlg, K);
    if (Keys)
        Keys(d, *dlg);
    // The cursor stays on the posted row, and the caller's create method reads the new button from
    // there. Nothing may move it in between.
    d->Post();
    return true;
}

// Stores the dialog's values in the row first, then brings the existing button up to date instead
// of creating it again. An unknown code or a cancelled dialog changes nothing.
void TTillLayout::editRow(Kind K, int C)
{
    TDataSet *d = dataSetOf(K);
    if (!d->Locate(QStringLiteral("CODE"), C))
        return;
    std::unique_ptr<TLayoutDialog> dlg = dialogOf(K);
    if (K == MenuPageButton)
        dlg->setWindowTitle(QStringLiteral("Menu"));
    if (K == Tile)
        dlg->HideProduct();
    fillDialog(*dlg, K);
    if (!dlg->Run())
        return;
    d->Edit();
    storeDialog(*dlg, K);
    d->Post();
    TqoButton *b = K == Room             ? RoomButton(C)
                   : K == Table          ? TableButton(C)
                   : K == MenuPageButton ? MenuButton(C)
                                         : TileButton(C);
    if (!b)
        return;
    // Room buttons get their place from layoutRoomButtons, not from the row.
    if (K != Room)
        placeFromRow(b, K);
    // colourFromRow also sets the caption, which would write the product's name over a picture
    // tile.
    if (K != Tile || F(d, "AFFICHAGE")->AsInteger() == 1)
        colourFromRow(b, K);
}

// ---- Creating --------------------------------------------------------------------------------

void TTillLayout::NouvelleSalleClick()
{
    requireAdmin();
    if (createRow(Room, {}))
        createSalle();
}

void TTillLayout::CreateTableAt(QWidget *Page, const QPoint &At)
{
    if (!DesignMode())
        return;
    const int room = Code(Page), xy = CellAt(At.x(), At.y());
    // One table per cell of a room: a click on a cell that already has one stops before the dialog
    // opens.
    if (dataSetOf(Table)->Locate(QStringLiteral("SALLE;XY"), QVariantList{room, xy}))
        return;
    if (createRow(Table, [room, xy](TDataSet *d, const TLayoutDialog &) {
            F(d, "SALLE")->setAsInteger(room);
            F(d, "XY")->setAsInteger(xy);
        }))
        createTable(Page);
}

void TTillLayout::CreateParentMenuAt(const QPoint &At)
{
    if (!DesignMode())
        return;
    const int xy = CellAt(At.x(), At.y());
    // Only the cell is set; a menu button has no parent row, unlike a table with its SALLE or a
    // tile with its MENU.
    if (createRow(MenuPageButton, [xy](TDataSet *d, const TLayoutDialog &) { F(d, "XY")->setAsInteger(xy); }))
        createParentMenu();
}

void TTillLayout::CreateMenuElementAt(QWidget *Page, const QPoint &At)
{
    if (!DesignMode())
        return;
    const int menu = Page->property("MenuTag").toInt(), xy = CellAt(At.x(), At.y());
    if (createRow(Tile, [menu, xy](TDataSet *d, const TLayoutDialog &dlg) {
            F(d, "MENU")->setAsInteger(menu);
            F(d, "XY")->setAsInteger(xy);
            F(d, "PRODUIT")->setAsInteger(dlg.Produit());
            // These are the values createMenuElement tests: 1 for a text tile, 0 for a picture.
            F(d, "AFFICHAGE")->setAsInteger(dlg.TextTile->isChecked() ? 1 : 0);
        }))
        createMenuElement(Page);
}

// ---- Editing and deleting ---------------------------------------------------------------------

void TTillLayout::EditSalle(int C)
{
    editRow(Room, C);
}

void TTillLayout::EditTable(int C)
{
    editRow(Table, C);
}

void TTillLayout::EditMenu(int C)
{
    editRow(MenuPageButton, C);
}

void TTillLayout::EditMenuElement(int C)
{
    editRow(Tile, C);
}

void TTillLayout::DeleteSalle(int C)
{
    requireAdmin();
    TDataSet *s = dataSetOf(Room);
    // Room 1 can't be deleted, whoever asks; the context menu greys the command out for it as
    // well.
    if (C == 1 || !s->Locate(QStringLiteral("CODE"), C))
        return;
    // Only the answer 6 goes on to delete; any other result keeps the room.
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette salle ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    s->Delete();
    // The button goes together with the page, because its click handler holds a pointer to that
    // page. Deleting the page takes it out of Rooms and destroys the table buttons on it, which
    // are its children. The table rows are not touched here; Build passes over tables whose room
    // has no page.
    delete RoomButton(C);
    delete RoomPage(C);
    layoutRoomButtons();
    if (Rooms->count() > 0)
        Rooms->setCurrentIndex(0);
}

void TTillLayout::DeleteMenu(int C)
{
    TDataSet *m = dataSetOf(MenuPageButton);
    if (!m->Locate(QStringLiteral("CODE"), C))
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce menu ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    m->Delete();
    delete MenuButton(C);
    delete MenuPage(C);
    // The page just deleted may have been the one on show, so the stack returns to the ticket
    // grid.
    m_pages.MenuPages->setCurrentWidget(m_pages.TicketGrid);
}

void TTillLayout::contextMenu(TqoButton *B, Kind K, const QPoint &At)
{
    QMenu menu;
    QAction *edit = menu.addAction(QStringLiteral("Editer"));
    QAction *remove = menu.addAction(QStringLiteral("Supprimer"));
    const int c = Code(B);
    if (K == Room) {
        remove->setEnabled(c != 1);
    } else {
        // Tables, menus and tiles can be changed only in design mode. Right presses pass through
        // eventFilter unhandled, so this menu still opens there.
        edit->setEnabled(DesignMode());
        remove->setEnabled(DesignMode());
    }
    QAction *chosen = menu.exec(B->mapToGlobal(At));
    if (!chosen)
        return;
    Guarded([&] {
        if (K == Room)
            chosen == edit ? EditSalle(c) : DeleteSalle(c);
        else if (K == Table && chosen == edit)
            EditTable(c);
        else if (K == MenuPageButton)
            chosen == edit ? EditMenu(c) : DeleteMenu(c);
        else if (K == Tile && chosen == edit)
            EditMenuElement(c);
        // Deleting a table or a tile does nothing.
    });
}

// ---- Moving and sizing -----------------------------------------------------------------------

void TTillLayout::ControlMouseUp(TqoButton *Control)
{
    const Kind k = Kind(Control->property("Kind").toInt());
    // The cell is taken from a point 5 pixels inside the button's corner and never below 5. A
    // button dropped at x = -12 gives max(-7, 5) = 5, so dragging past the left or top edge still
    // yields a cell inside the page.
    const int xy = CellAt(std::max(Control->x() + 5, 5), std::max(Control->y() + 5, 5));
    TDataSet *d = dataSetOf(k);
    if (!d->Locate(QStringLiteral("CODE"), Code(Control)))
        return;
    // The button snaps to the cell's origin, so the screen shows the position the row is about to
    // store.
    Control->move(CellOrigin(xy));
    d->Edit();
    F(d, "XY")->setAsInteger(xy);
    d->Post();
}

bool TTillLayout::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type type = Event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(Watched, Event);
    // Outside design mode the event goes on to the widget, and buttons click as usual.
    if (!DesignMode())
        return false;
    auto *m = static_cast<QMouseEvent *>(Event);
    auto *button = qobject_cast<TqoButton *>(Watched);
    // Creating and dropping write to the datasets and may throw. Exceptions are caught here
    // because Qt does not support them passing through its event handling.
    try {
        if (!button) {
            // A click on empty page space creates there.
            if (type != QEvent::MouseButtonPress || m->button() != Qt::LeftButton)
                return false;
            auto *page = static_cast<QWidget *>(Watched);
            const QPoint at = m->position().toPoint();
            // The order of the tests matters: the menu strip is known by its pointer and menu
            // pages by MenuTag, and whatever else is watched is taken for a room page. A new kind
            // of watched page needs its own test before the last branch.
            if (page == m_pages.ParentMenus)
                CreateParentMenuAt(at);
            else if (page->property("MenuTag").isValid())
                CreateMenuElementAt(page, at);
            else
                CreateTableAt(page, at);
            return true;
        }
        if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            m_moving = true;
            m_lastPos = m->globalPosition().toPoint();
            // Grabbing the mouse keeps the moves coming when the pointer leaves the button.
            // Returning true withholds the press from the button, so a drag doesn't also count as
            // a click.
            button->grabMouse();
            return true;
        }
        if (type == QEvent::MouseMove && m_moving) {
            if (m->modifiers() & Qt::ShiftModifier) {
                button->setCursor(Qt::SizeFDiagCursor);
                const QPoint p = m->position().toPoint();
                // The position is relative to the button, so its lower right corner follows the
                // pointer. A side is left as it is when the pointer is at 20 or less: at (15, 60)
                // only the height changes.
                button->resize(p.x() > 20 ? p.x() : button->width(), p.y() > 20 ? p.y() : button->height());
            } else {
                button->setCursor(Qt::SizeAllCursor);
                const QPoint now = m->globalPosition().toPoint();
                // Global positions are used because local ones shift as the button moves. From
                // (100, 50) to (112, 47) the button goes 12 right and 3 up.
                button->move(button->pos() + (now - m_lastPos));
                m_lastPos = now;
            }
            return true;
        }
        if (type == QEvent::MouseButtonRelease && m_moving) {
            // The drag is ended and the mouse released before the row is written, so a failing
            // Post can't leave the button holding the mouse.
            m_moving = false;
            button->unsetCursor();
            button->releaseMouse();
            ControlMouseUp(button);
            return true;
        }
    } catch (...) {
        HandleGuardedException();
        return true;
    }
    return false;
}
