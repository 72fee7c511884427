#include "tests/support/Operator.h"

#include "admin/TOpenExe.h"
#include "core/mainwindow/TMF.h"

#include <QApplication>
#include <QDate>
#include <QListWidget>
#include <QtTest>

// The administration dialogs as the owner works them from the home screen: "Ouvrir un exercice"
// driven by keys. The folder is read back after each step.
class TestAdminWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void enterTwiceCreatesNoYear();
};

void TestAdminWindows::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

// "Ouvrir un exercice": the list preselects the new year; Enter asks to create it and a second
// Enter answers with the question's default, Non: no year is created, the list stays open.
void TestAdminWindows::enterTwiceCreatesNoYear()
{
    const int last = QDate::currentDate().year();
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FIN FROM ENTREPRISE")).toInt(), last);
    Operator::ClearMessages();
    bool stillOpen = false;
    QString selected;
    Operator::OnDialog([&](QWidget *d) {
        auto *dialog = qobject_cast<TOpenExe *>(d);
        if (!dialog)
            return false;
        selected = dialog->Exercices->currentItem() ? dialog->Exercices->currentItem()->text() : QString();
        if (!Operator::FocusOn(dialog->Exercices))
            return false;
        // The question that follows gets the operator's second Enter (its default button).
        Operator::Key(Qt::Key_Return);
        Operator::Settle(100);
        stillOpen = dialog->isVisible() && dialog->result() == 0;
        Operator::Key(Qt::Key_Escape);
        return true;
    });
    QVERIFY(Operator::Home(QStringLiteral("Ouvrir un exercice")));
    Operator::Settle(200);
    QVERIFY2(selected.contains(QString::number(last + 1)), qPrintable(selected));
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Vous êtes sur le point de créer un nouvel exercice. Confirmer la "
                                        "création de l'année %1?")
                             .arg(last + 1)});
    QVERIFY(stillOpen);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT FIN FROM ENTREPRISE")).toInt(), last);
}

OPERATOR_TEST_MAIN(TestAdminWindows)
#include "tst_admin_windows.moc"
