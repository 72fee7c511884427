#pragma once

// The waiter's steps at the till, shared by the operator tests of the till: the till on
// screen, a table or a tile touched, the order entry focused, a new counter ticket.

#include "tests/support/Operator.h"

#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "platform/data/Statements.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillLayout.h"
#include "sales/till/regCaisse.h"
#include "sales/till/VAC.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

namespace TillSteps
{

inline TVAC *Till()
{
    return Operator::Active<TVAC>();
}

inline int Ticket()
{
    return Till()->Data->TicketCode();
}

// What a ticket charges for a product (quantities of its lines).
inline double Charged(int Ticket, int Product)
{
    return Operator::Value(
               QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM DETAILBL WHERE BL=%1 AND PRODUIT=%2")
                   .arg(Ticket)
                   .arg(Product))
        .toDouble();
}

// "Tables", the table's room in the band, the table.
inline void ClickTable(int Code)
{
    QVERIFY(Operator::ClickButton(QStringLiteral("Tables"), Till()));
    QTRY_VERIFY(Till()->PageDesBL->currentWidget() == Till()->TTables);
    TqoButton *table = Till()->Layout->TableButton(Code);
    QVERIFY(table);
    QWidget *page = table->parentWidget();
    Till()->Layout->Rooms->setCurrentWidget(page);
    Operator::Click(table);
    Operator::Settle(100);
    QCOMPARE(Till()->PageDesBL->currentWidget(), Till()->PageBL);
}

// "Menus", the tile's menu, the tile.
inline void TouchTile(int Tile)
{
    QVERIFY(Operator::ClickButton(QStringLiteral("Menus"), Till()));
    TqoButton *t = Till()->Layout->TileButton(Tile);
    QVERIFY(t);
    const int menu = t->parentWidget()->property("MenuTag").toInt();
    TqoButton *page = Till()->Layout->MenuButton(menu);
    QVERIFY(page);
    Operator::Click(page);
    Operator::Click(t);
    Operator::Settle(50);
}

inline void FocusEntry()
{
    Operator::MainWindowActive();
    QVERIFY(Operator::FocusOn(Till()->eCB));
}

// The counter's ticket left behind is let go ("Libérer ..."): the counter begins a new one.
// Begun, when given: the statements sent by the click that began it.
inline void NewCounterTicket(QStringList *Begun = nullptr)
{
    const auto watch = [Begun] {
        if (Begun)
            Statements::Watch([Begun](const QString &Sql) { *Begun << Sql.simplified(); });
    };
    watch();
    QVERIFY(Operator::ClickButton(QStringLiteral("Comptoir"), Till()));
    Operator::Settle(50);
    Statements::Watch({});
    if (Till()->Data->VC->State() != dsInsert) {
        if (Begun)
            Begun->clear();
        watch();
        QVERIFY(Operator::ClickButton(QStringLiteral("Libérer ..."), Till()));
        Operator::Settle(50);
        Statements::Watch({});
    }
    QCOMPARE(Till()->Data->VC->State(), dsInsert);
}

// The payment page's cell: its text replaced by Text (when given), then Enter.
inline void TypeCell(const QString &Text)
{
    TregCaisseF *pay = Till()->Reglement;
    QTRY_COMPARE(Operator::Focus(), static_cast<QWidget *>(pay->eCell));
    // The page lays its editor over the cell once shown: the cashier types when it stands.
    Operator::Settle(50);
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    if (!Text.isEmpty())
        Operator::Type(Text);
    Operator::Key(Qt::Key_Return);
}

// The files printed since the list Before was taken.
inline QStringList NewlyPrinted(const QStringList &Before)
{
    QStringList now = Operator::Printed();
    for (const QString &f : Before)
        now.removeOne(f);
    return now;
}

// The home screen's "Salle": the till, the order entry focused.
inline void OpenTill()
{
    QVERIFY(Operator::Home(QStringLiteral("Salle")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TVAC")));
    Operator::Settle(200);
    QVERIFY(Till());
    QVERIFY2(QTest::qWaitFor([] { return Operator::Focus() == Till()->eCB; }, 3000),
             qPrintable(QStringLiteral("focus: %1").arg(Operator::FocusName())));
}

} // namespace TillSteps
