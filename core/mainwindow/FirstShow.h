#pragma once

#include <QWidget>

#include <functional>

// Runs Work once, when Window is first shown (a window fills its lists only when the operator
// sees it). Work runs guarded: a refusal is shown, never thrown into Qt.
void RunOnFirstShow(QWidget *Window, std::function<void()> Work);

// Runs Reopen whenever the open fiscal year (the data module's Exercices) changes to another
// year than the one the window last showed, for as long as Owner lives.
void FollowFiscalYear(QObject *Owner, std::function<void()> Reopen);
