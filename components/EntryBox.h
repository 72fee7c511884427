#pragma once

class QStyle;

// The style of a text box drawn again at every gesture of a busy window (the till's barcode and
// price boxes, at every line rung): the application's style, its box drawn from a copy kept for
// the box's size and look. Set on the box with QWidget::setStyle; kept to the program's end.
QStyle *EntryBoxStyle();
