#include "sales/till/TillLayout.h"

#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/Rights.h"
#include "core/TDataG.h"
#include "core/UDataServices.h"
#include "core/qoMessages.h"
#include "platform/Exceptions.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillRules.h"
#include "sales/till/VAC.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

// Caption and colours of a run-time button: the background fills the face in every state,
// the border and the focus rectangle take the line colour.
void SetColors(TqoButton *B, const QColor &Back, const QString &Caption, const QColor &Text, const QColor &Line)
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
}
} // namespace

TTillLayout::TTillLayout(TVAC *Till) : QObject(Till), m_till(Till)
{
    QWidget *page = Till->TTables;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    RoomBand = new QWidget(page);
    RoomBand->setObjectName(QStringLiteral("RoomBand"));
    RoomBand->setFixedHeight(97);
    auto *newRoom = new TqoButton(QStringLiteral("Nouvelle\r\nsalle").replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                  RoomBand);
    newRoom->setObjectName(QStringLiteral("NouvelleSalle"));
    newRoom->setGeometry(5, 6, 60, 85);
    connect(newRoom, &TqoButton::clicked, this, [this] {
        try {
            NouvelleSalleClick();
        } catch (const Exception &e) {
            MsgDlg(e.Message, mtError, mbOK);
        }
    });
    auto *back = new TqoButton(QStringLiteral("Revenir\nà la caisse"), RoomBand);
    back->setObjectName(QStringLiteral("qoCart"));
    back->setGeometry(0, 6, 90, 85);
    connect(back, &TqoButton::clicked, this, [this] { m_till->RevenirClick(); });
    Rooms = new QStackedWidget(page);
    Rooms->setObjectName(QStringLiteral("Salles"));
    v->addWidget(RoomBand);
    v->addWidget(Rooms, 1);
    m_menuPages = Till->InfosPanel;
}

bool TTillLayout::DesignMode() const
{
    return m_till->cbConception->isChecked();
}

QWidget *TTillLayout::roomPage(int Room) const
{
    for (int i = 0; i < Rooms->count(); ++i)
        if (Rooms->widget(i)->property("Tag").toInt() == Room)
            return Rooms->widget(i);
    return nullptr;
}

TqoButton *TTillLayout::TableButton(int Code) const
{
    for (TqoButton *b : Rooms->findChildren<TqoButton *>())
        if (b->objectName().startsWith(QLatin1String("Table")) && b->property("Tag").toInt() == Code)
            return b;
    return nullptr;
}

void TTillLayout::Build()
{
    TVACData *data = m_till->Data;
    for (TDataSet *d : {static_cast<TDataSet *>(data->Menu), static_cast<TDataSet *>(data->Etiquettes),
                        static_cast<TDataSet *>(data->Salles), static_cast<TDataSet *>(data->Tables)})
        if (!d->Active())
            d->Open();
    data->Menu->setIndexFieldNames(QStringLiteral("ITEM"));
    for (data->Menu->First(); !data->Menu->Eof(); data->Menu->Next())
        createParentMenu();
    for (data->Etiquettes->First(); !data->Etiquettes->Eof(); data->Etiquettes->Next()) {
        const int menu = F(data->Etiquettes, "MENU")->AsInteger();
        for (int i = 0; i < m_menuPages->count(); ++i)
            if (m_menuPages->widget(i)->property("MenuTag").toInt() == menu && menu != -1)
                createMenuElement(m_menuPages->widget(i));
    }
    data->Salles->setIndexFieldNames(QStringLiteral("LINE"));
    for (data->Salles->First(); !data->Salles->Eof(); data->Salles->Next())
        createSalle();
    if (Rooms->count() > 0)
        Rooms->setCurrentIndex(0);
    for (data->Tables->First(); !data->Tables->Eof(); data->Tables->Next()) {
        const int room = F(data->Tables, "SALLE")->AsInteger();
        if (room == -1 || F(data->Tables, "SALLE")->IsNull())
            continue;
        if (QWidget *page = roomPage(room))
            createTable(page);
    }
    // "Revenir à la caisse" stands right of the rooms.
    int right = 70;
    for (TqoButton *b : RoomBand->findChildren<TqoButton *>())
        if (b->objectName().startsWith(QLatin1String("Salle")))
            right = std::max(right, b->geometry().right() + 1);
    if (auto *back = RoomBand->findChild<TqoButton *>(QStringLiteral("qoCart")))
        back->move(right + 20, 6);
}

void TTillLayout::createSalle()
{
    TDataSet *s = m_till->Data->Salles;
    int left = 70;
    for (TqoButton *b : RoomBand->findChildren<TqoButton *>())
        if (b->objectName().startsWith(QLatin1String("Salle")))
            left = std::max(left, b->geometry().right() + 1 + 5);
    ++MaxJ;
    auto *b = new TqoButton(RoomBand);
    b->setObjectName(QStringLiteral("Salle") + QString::number(MaxJ));
    const int code = F(s, "CODE")->AsInteger();
    b->setProperty("Tag", code);
    b->setFlat(true);
    b->setGeometry(left, 6, 30, 85);
    b->setMinimumWidth(90);
    b->resize(90, 85);
    SetColors(b, StoredColor(F(s, "COLOR")->Value(), Qt::black), F(s, "LIBELLE")->AsString(),
              StoredColor(F(s, "TEXTCOLOR")->Value(), Qt::white), StoredColor(F(s, "LINECOLOR")->Value(), QColor(255, 128, 0)));
    b->show();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("P_") + QString::number(MaxJ));
    page->setProperty("Tag", code);
    auto *caption = new QLabel(F(s, "LIBELLE")->AsString(), page);
    caption->setObjectName(QStringLiteral("Pane_") + QString::number(MaxJ));
    caption->setStyleSheet(QStringLiteral("background: black; color: yellow; padding-left: 4px;"));
    caption->setFixedHeight(20);
    auto *pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addStretch();
    pl->addWidget(caption);
    Rooms->addWidget(page);
    connect(b, &TqoButton::clicked, this, [this, page] { Rooms->setCurrentWidget(page); });
}

void TTillLayout::createTable(QWidget *Page)
{
    TDataSet *t = m_till->Data->Tables;
    ++MaxJ;
    auto *b = new TqoButton(Page);
    b->setObjectName(QStringLiteral("Table") + QString::number(MaxJ));
    const int code = F(t, "CODE")->AsInteger();
    b->setProperty("Tag", code);
    b->setFlat(true);
    const QPoint at = CellOrigin(F(t, "XY")->AsInteger());
    b->setGeometry(at.x(), at.y(), F(t, "WIDTH")->AsInteger() == 2 ? 65 : 30,
                   F(t, "HEIGHT")->AsInteger() == 2 ? 65 : 30);
    SetColors(b, StoredColor(F(t, "COLOR")->Value(), Qt::black), F(t, "LIBELLE")->AsString(),
              StoredColor(F(t, "FONTCOLOR")->Value(), Qt::white),
              StoredColor(F(t, "BOUNDCOLOR")->Value(), QColor(255, 128, 0)));
    b->show();
    connect(b, &TqoButton::clicked, this, [this, code] {
        try {
            m_till->SelectTable(code);
        } catch (const Exception &e) {
            MsgDlg(e.Message, mtError, mbOK);
        }
    });
}

void TTillLayout::ColourTables()
{
    TDataSet *t = m_till->Data->Tables;
    for (t->First(); !t->Eof(); t->Next()) {
        TqoButton *b = TableButton(F(t, "CODE")->AsInteger());
        if (!b)
            continue;
        const bool occupied = !F(t, "TICKET")->IsNull();
        SetColors(b, StoredColor(F(t, occupied ? "OCCUPIED" : "COLOR")->Value(), Qt::black),
                  F(t, "LIBELLE")->AsString(), StoredColor(F(t, "FONTCOLOR")->Value(), Qt::white),
                  StoredColor(F(t, "BOUNDCOLOR")->Value(), QColor(255, 128, 0)));
        b->update();
    }
}

void TTillLayout::createParentMenu()
{
    TDataSet *m = m_till->Data->Menu;
    ++MaxJ;
    auto *b = new TqoButton(m_till->ParentMenus);
    b->setObjectName(QStringLiteral("PlatesMenu") + QString::number(MaxJ));
    const int code = F(m, "CODE")->AsInteger();
    b->setProperty("Tag", code);
    b->setFlat(true);
    const QPoint at = CellOrigin(F(m, "XY")->AsInteger());
    const int w = std::max(1, F(m, "WIDTH")->AsInteger()), h = std::max(1, F(m, "HEIGHT")->AsInteger());
    b->setGeometry(at.x(), at.y(), 35 * w - 5, 35 * h - 5);
    SetColors(b, StoredColor(F(m, "COLOR")->Value(), Qt::black), F(m, "LIBELLE")->AsString(),
              StoredColor(F(m, "TEXTCOLOR")->Value(), Qt::white),
              StoredColor(F(m, "LINECOLOR")->Value(), QColor(255, 128, 0)));
    b->show();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Pp_") + QString::number(MaxJ));
    page->setProperty("MenuTag", code);
    m_menuPages->addWidget(page);
    connect(b, &TqoButton::clicked, this, [this, page] {
        if (!DesignMode())
            m_menuPages->setCurrentWidget(page);
    });
}

void TTillLayout::createMenuElement(QWidget *Page)
{
    TDataSet *e = m_till->Data->Etiquettes;
    ++MaxJ;
    auto *b = new TqoButton(Page);
    b->setObjectName(QStringLiteral("ETIQUETTESXYZ") + QString::number(MaxJ));
    const int code = F(e, "CODE")->AsInteger();
    const int produit = F(e, "PRODUIT")->AsInteger();
    b->setProperty("Tag", code);
    b->setFlat(true);
    const QPoint at = CellOrigin(F(e, "XY")->AsInteger());
    const int w = std::max(1, F(e, "WIDTH")->AsInteger()), h = std::max(1, F(e, "HEIGHT")->AsInteger());
    b->setGeometry(at.x(), at.y(), 35 * w - 5, 35 * h - 5);
    SetColors(b, StoredColor(F(e, "COLOR")->Value(), Qt::black), m_till->Data->Product(produit).D,
              StoredColor(F(e, "TEXTCOLOR")->Value(), Qt::white),
              StoredColor(F(e, "LINECOLOR")->Value(), QColor(255, 128, 0)));
    b->show();
    connect(b, &TqoButton::clicked, this, [this, produit] {
        if (DesignMode() || produit == 0)
            return;
        try {
            m_till->InsertProduct(produit);
        } catch (const Exception &ex) {
            MsgDlg(ex.Message, mtError, mbOK);
        }
    });
}

void TTillLayout::NouvelleSalleClick()
{
    // Creating a room changes the layout every cashier works on: the administrator's.
    if (!IsAdmin())
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à modifier la disposition des salles."));
    bool ok = false;
    const QString label =
        QInputDialog::getText(m_till, QStringLiteral(" Salle"), QStringLiteral("Libellé :"), QLineEdit::Normal,
                              QString(), &ok)
            .trimmed();
    if (!ok || label.isEmpty())
        return;
    TDataSet *s = m_till->Data->Salles;
    s->Append();
    F(s, "CODE")->setAsInteger(RandomKey());
    F(s, "LIBELLE")->setAsString(label);
    F(s, "COLOR")->setAsInteger(0);
    F(s, "LINECOLOR")->setAsInteger(0x0080FF);
    F(s, "TEXTCOLOR")->setAsInteger(0xFFFFFF);
    s->Post();
    createSalle();
}
