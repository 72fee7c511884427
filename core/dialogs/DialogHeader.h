#pragma once

#include <QString>

class QBoxLayout;
class QWidget;
class TqoHeader;

// The band across the top of the folder wizards and the sign-in dialogs: the child
// "Header", 36 pixels high, added to Layout. An empty Caption leaves the band's own.
TqoHeader *AddDialogHeader(QWidget *Dialog, QBoxLayout *Layout, const QString &Caption = QString());
