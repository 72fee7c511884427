#pragma once

// The operator's steps on the pages under the lines of the purchase documents (receipts,
// purchase invoices, import files), shared by their operator tests.

#include "tests/support/Operator.h"

#include "components/qoDataSet.h"
#include "documents/editor/LineComment.h"
#include "documents/editor/LineOperations.h"
#include "purchasing/documents/LinePages.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace LinePageSteps
{

// The text of the focused edit selected, to be typed over.
inline void SelectAll()
{
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
}

inline int CurrentProduct(TDataSet *Lines)
{
    return Lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
}

// "Ecarts" under the lines (Under), standing on the line of First: 2,5 typed and Enter stores it
// and shows the line of Second in the same edit; -1 and Up store it there and come back; 9 and
// Esc give back what is stored. Stored reads a product's deviation from the folder.
inline void TypeDeviations(TLinePages &Pages, QTabWidget *Under, TDataSet *Lines, int First, int Second,
                           const std::function<double(int Product)> &Stored)
{
    QVERIFY(Operator::ShowTab(Under, QStringLiteral("Ecarts")));
    QLineEdit *e = Pages.Deviations->eEcart;
    QVERIFY(Operator::WaitFor([e] { return e->isVisible(); }, 2000));
    QVERIFY(Operator::FocusOn(e));
    QCOMPARE(CurrentProduct(Lines), First);
    SelectAll();
    Operator::Enter(QStringLiteral("2,5"));
    Operator::Settle(50);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    QCOMPARE(Stored(First), 2.5);
    QCOMPARE(CurrentProduct(Lines), Second);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(e));
    SelectAll();
    Operator::Type(QStringLiteral("-1"));
    Operator::Key(Qt::Key_Up);
    QCOMPARE(Stored(Second), -1.0);
    QCOMPARE(CurrentProduct(Lines), First);
    QCOMPARE(e->text(), QStringLiteral("2,5"));
    SelectAll();
    Operator::Type(QStringLiteral("9"));
    Operator::Key(Qt::Key_Escape);
    QCOMPARE(e->text(), QStringLiteral("2,5"));
    QCOMPARE(Stored(First), 2.5);
}

// "Ecarts" under the lines (Under), standing on the line of Product, for a user whose documents are
// locked: 7 typed and Enter is refused in French, nothing stored, the typing kept on the same line
// and nothing left being edited; Esc then gives it up.
inline void DeviationRefused(TLinePages &Pages, QTabWidget *Under, TDataSet *Lines, int Product,
                             const std::function<double(int Product)> &Stored)
{
    QVERIFY(Operator::ShowTab(Under, QStringLiteral("Ecarts")));
    QLineEdit *e = Pages.Deviations->eEcart;
    QVERIFY(Operator::WaitFor([e] { return e->isVisible(); }, 2000));
    QVERIFY(Operator::FocusOn(e));
    QCOMPARE(CurrentProduct(Lines), Product);
    const double before = Stored(Product);
    SelectAll();
    Operator::Enter(QStringLiteral("7"));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().first().startsWith(QStringLiteral("Enregistrement verrouillé.")),
             qPrintable(Operator::Messages().first()));
    QCOMPARE(Stored(Product), before);
    QCOMPARE(e->text(), QStringLiteral("7"));
    QCOMPARE(CurrentProduct(Lines), Product);
    QVERIFY(Lines->State() != dsEdit && Lines->State() != dsInsert);
    Operator::Key(Qt::Key_Escape);
}

// The current line's comment: its button, Text typed on the comment page it shows, then the
// page's "Enregistrer". The page, or nullptr (with a warning) when a step cannot be taken.
inline TLineComment *TypeComment(TLineOperations *Ops, const QString &Text)
{
    QToolButton *button = Ops->InfosLine;
    if (!Operator::WaitFor([button] { return button->isVisible(); }, 2000)) {
        qWarning("line pages: the line has no comment button");
        return nullptr;
    }
    Operator::Click(button);
    Operator::Settle(50);
    TLineComment *page = Ops->Commentaires;
    if (!page->isVisible() ||
        !Operator::WaitFor([page] { return Operator::Focus() == static_cast<QWidget *>(page->Infos); },
                           2000)) {
        qWarning("line pages: the comment is not ready to be typed, %s focused",
                 qPrintable(Operator::FocusName()));
        return nullptr;
    }
    Operator::Type(Text);
    if (!Operator::ClickButton(QStringLiteral("Enregistrer"), page)) {
        qWarning("line pages: the comment page offers no save");
        return nullptr;
    }
    Operator::Settle(50);
    return page;
}

} // namespace LinePageSteps
