#pragma once

// The gestures an operator makes after typing into a window, shared by the tables that check
// nothing typed is dropped by them.

#include "tests/support/Operator.h"

#include "core/mainwindow/TMF.h"

#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace GestureSteps
{

// Every window's tab closed, the home screen left.
inline void CloseWindows()
{
    Operator::MainWindowActive();
    for (int i = 0; i < 8 && !Operator::ActiveClass().isEmpty(); ++i) {
        auto *close = Operator::MainWindow()->findChild<QWidget *>(QStringLiteral("CloseBtn"));
        if (!close || !close->isVisible())
            break;
        Operator::Click(close);
        Operator::Settle(100);
    }
}

// Another window opened from the ribbon ("Marques", or "Familles" from the brands) while the
// window of Class is on screen: true when it shows in its place.
inline bool AnotherWindow(const QString &Class)
{
    const bool families = Class == QLatin1String("TFMarques");
    if (!Operator::Ribbon(QStringLiteral("Fichiers"),
                          families ? QStringLiteral("Familles") : QStringLiteral("Marques")) ||
        !Operator::WaitForWindow(families ? QStringLiteral("TFamillesProduitsF")
                                          : QStringLiteral("TFMarques")))
        return false;
    Operator::Settle(100);
    return true;
}

// A click on the tab of the window of Class: true when it is on screen again.
inline bool BackToTab(const QString &Class)
{
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    for (int i = 0; i < tabs->count(); ++i) {
        auto *sheet = qobject_cast<TqoTabsheet *>(tabs->widget(i));
        if (sheet && sheet->Classe == Class) {
            Operator::Click(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
            Operator::Settle(200);
            return Operator::ActiveClass() == Class;
        }
    }
    return false;
}

// Another window opened from the ribbon, then back on the tab of the window of Class.
inline bool ThroughAnotherTab(const QString &Class)
{
    return AnotherWindow(Class) && BackToTab(Class);
}

// The program closed, its copy question answered "Annuler": it stays open.
inline void QuitCancelled()
{
    Operator::Answer(QStringLiteral("copie locale"), 2);
    Operator::MainWindow()->close();
    Operator::Settle(300);
    QVERIFY(Operator::MainWindow()->isVisible());
    Operator::MainWindowActive();
}

// What the program said, but for the copy question of its closing.
inline QStringList MessagesBesidesTheCopyQuestion()
{
    QStringList messages = Operator::Messages();
    messages.removeAll(QStringLiteral("Désirez vous faire une copie locale de votre travail?"));
    return messages;
}

} // namespace GestureSteps
