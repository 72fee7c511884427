#include "sales/documents/DocumentPieces.h"

#include <QBoxLayout>
#include <QCheckBox>

QCheckBox *AddMultipliersBox(QWidget *Parent, QBoxLayout *Row, const QString &Name)
{
    auto *box = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), Parent);
    box->setObjectName(Name);
    box->setChecked(true);
    Row->addWidget(box);
    return box;
}
