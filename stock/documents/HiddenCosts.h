#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// A user under "Masquer les coûts et les prix de revient" sees no cost in a stock window: the
// columns of Fields (the average costs, the values at cost, the cost prices the window shows)
// go from every grid the window holds, the product lists dropped under its rows included, and
// Edits, which show a cost, are hidden. Nothing changes for a user who sees costs.
void HideCosts(QWidget *Window, const QStringList &Fields, const QList<QWidget *> &Edits = {});
