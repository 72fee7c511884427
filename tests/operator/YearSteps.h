#pragma once

// The fiscal year opened as the owner opens it, for the operator tests of windows that follow it.

#include "tests/support/Operator.h"

#include "admin/TOpenExe.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "documents/editor/DocumentEditor.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <functional>

namespace YearSteps
{

// "Ouvrir un exercice" from the home screen, Year picked in its list, "Ouvrir"; false when the
// year is not offered or not opened.
inline bool OpenYear(int Year)
{
    bool picked = false;
    Operator::OnDialog([&](QWidget *d) {
        auto *dialog = qobject_cast<TOpenExe *>(d);
        if (!dialog)
            return false;
        for (int i = 0; i < dialog->Exercices->count(); ++i)
            if (dialog->Exercices->item(i)->data(Qt::UserRole).toInt() == Year) {
                Operator::Click(dialog->Exercices->viewport(),
                                dialog->Exercices->visualItemRect(dialog->Exercices->item(i)).center());
                picked = dialog->Exercices->currentRow() == i;
            }
        Operator::ClickButton(picked ? QStringLiteral("Ouvrir") : QStringLiteral("Annuler"), dialog);
        return true;
    });
    if (!Operator::Home(QStringLiteral("Ouvrir un exercice")))
        return false;
    Operator::Settle(200);
    return picked && CurrentYear == Year;
}

// A document window that follows the fiscal year opened: Insert (%1 the year) puts last year's
// document 5501 numbered 7 into Table.
struct YearDocument {
    QString Page, Button, Window, Insert, Table;
    QString Series;                               // the column holding the year of the numbering
    QString NumberEdit = QStringLiteral("eCODE"); // the edit showing the number proposed
    QString Key = QStringLiteral("CODE");
    std::function<void(TDocumentEditor *)> Fill{}; // what it asks for before it is stored
};

// The window stays open while the owner opens last year: it lists last year's documents, its
// dates run over last year, and its new document takes last year's next number, stored in last
// year's series; back in this year, this year's again.
inline void DocumentFollowsYear(const YearDocument &D)
{
    const auto shown = [] { return Operator::Messages().join(QLatin1Char('|')); };
    const int year = CurrentYear;
    QVERIFY(Operator::Exec(D.Insert.arg(year - 1)));
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(D.Page, D.Button));
    QVERIFY(Operator::WaitForWindow(D.Window));
    Operator::Settle(100);
    auto *editor = qobject_cast<TDocumentEditor *>(Operator::ActiveWindow());
    QVERIFY(editor && editor->eDate);
    QCOMPARE(editor->eDate->minimumDate().year(), year);

    QVERIFY(OpenYear(year - 1));
    QVERIFY(Operator::Ribbon(D.Page, D.Button));
    QVERIFY(Operator::WaitForWindow(D.Window));
    Operator::Settle(100);
    QCOMPARE(Operator::ActiveWindow(), static_cast<QWidget *>(editor));
    QCOMPARE(editor->eDate->minimumDate(), QDate(year - 1, 1, 1));
    QCOMPARE(editor->eDate->maximumDate(), QDate(year - 1, 12, 31));
    TDataSet *header = editor->HeaderDataSet();
    QVERIFY(header->Locate(D.Key, 5501));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    auto *number = Operator::Shown<QLineEdit>(D.NumberEdit, editor);
    QVERIFY(number);
    QCOMPARE(number->text(), QStringLiteral("8"));
    QCOMPARE(header->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date().year(), year - 1);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(shown()));
    if (D.Fill) {
        D.Fill(editor);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(shown()));
    const int code = header->FieldByName(D.Key)->AsInteger();
    QCOMPARE(
        Operator::Rows(
            QStringLiteral("SELECT NUMERO, %1 FROM %2 WHERE %3=%4").arg(D.Series, D.Table, D.Key).arg(code)),
        (QList<QVariantList>{{8, year - 1}}));

    QVERIFY(OpenYear(year));
    QCOMPARE(editor->eDate->minimumDate().year(), year);
    QVERIFY(!header->Locate(D.Key, 5501));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(shown()));
    Operator::Exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (5501, %3)").arg(D.Table, D.Key).arg(code));
}

} // namespace YearSteps
