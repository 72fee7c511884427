#pragma once

class QTabWidget;

// A tab widget lays its tab row and page out again and repaints itself whole at every layout
// request, and any label given a new text on one of its pages sends it one: at the till, each
// line rung repainted the whole main window twice. Once Tabs watches, a request that cannot
// move its tab row or page (its own size and its tab row's unchanged) is only passed on to its
// parents when the pages ask for another size than before.
void KeepTabLayoutStill(QTabWidget *Tabs);
