/*
 * Builds a dialog's title band as a child of Dialog, so Qt deletes it and callers only borrow the
 * pointer.
 */
#include "core/dialogs/DialogHeader.h"

#include "components/qoHeaders.h"

#include <QBoxLayout>

TqoHeader *AddDialogHeader(QWidget *Dialog, QBoxLayout *Layout, const QString &Caption)
{
    auto *header = new TqoHeader(Dialog);
    header->setObjectName(QStringLiteral("Header"));
    if (!Caption.isEmpty())
        header->setCaption(Caption);
    header->setFixedHeight(36);
    Layout->addWidget(header);
    return header;
}
