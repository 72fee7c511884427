#pragma once

#include <initializer_list>

class QBoxLayout;
class QWidget;

// The rows a sales editor's parts fill with their own controls: the document page's header row
// (number, date, customer) and the page's layout it stands in, the two rows under the lines
// (the customer's debt, who made the document and the document's options above, its totals
// below), and the list page's selection row. The editor builds them with its pages and hands them to
// the parts it makes.
struct TSalesEditorRows {
    QWidget *Header = nullptr;
    QBoxLayout *HeaderRow = nullptr;
    QBoxLayout *Page = nullptr;
    QWidget *Footer = nullptr;
    QBoxLayout *FooterOptions = nullptr;
    QBoxLayout *FooterRow = nullptr;
    QWidget *Selection = nullptr;
    QBoxLayout *SelectionRow = nullptr;
};

// A caption and its value (and what goes with the value; none skipped) put into a row from At on,
// then a gap: a value standing right against the next caption reads as part of it ("34,55
// TVA"). The place after them.
int PutRowValue(QBoxLayout *Row, int At, std::initializer_list<QWidget *> Widgets);
