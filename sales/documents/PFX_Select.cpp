/*
 * Settles the numbering prefix of a new document and asks the operator only when there is a real
 * choice. ChooseDocumentPrefix has the dialog load the current user's prefixes, then goes by their
 * count before deciding whether to show it. Entry 0 of the box is the empty choice with the value
 * -1; Count, Chosen and the preselection all rely on that place.
 */
#include "sales/documents/PFX_Select.h"

#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SharedDialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

TSelectPFXF::TSelectPFXF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectPFXF"));
    setWindowTitle(AppTitle);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Veuillez sélectionner le préfixe à utiliser"), this));
    auto *h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Préfixe :"), this));
    ePFX = new QComboBox(this);
    ePFX->setObjectName(QStringLiteral("ePFX"));
    h->addWidget(ePFX, 1);
    v->addLayout(h);
    v->addLayout(DialogButtons(this, QStringLiteral("&OK")));
    TDM::ApplyFormLook(this);
}

void TSelectPFXF::Load(int DocumentKind)
{
    ePFX->clear();
    // The empty entry stands for a cleared choice.
    ePFX->addItem(QString(), -1);
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT B.CX, B.LIBELLE\r\nFROM PREFIXES A, PFX B\r\nWHERE (A.UID=?)\r\n"
                             "AND (A.DOCUMENT=?)\r\nAND (A.PFX=B.CX)\r\nORDER BY B.LIBELLE"));
    // The values are bound by position: the user first, then the document kind.
    q.addBindValue(UserCode);
    q.addBindValue(DocumentKind);
    // A failed query must not pass for an empty list, which would make ChooseDocumentPrefix return
    // 0.
    if (!q.exec())
        throw Exception(SqlErrorText(q.lastError()));
    while (q.next())
        ePFX->addItem(q.value(1).toString(), q.value(0).toInt());
    // Entry 1 is the first prefix by label; with none loaded the empty entry stays current.
    ePFX->setCurrentIndex(Count() > 0 ? 1 : 0);
}

// The empty entry is not counted: three prefixes make four entries and give 3. Before Load the box
// has no entry at all and this gives -1.
int TSelectPFXF::Count() const
{
    return ePFX->count() - 1;
}

int TSelectPFXF::Chosen() const
{
    return ePFX->currentData().isValid() ? ePFX->currentData().toInt() : -1;
}

int ChooseDocumentPrefix(int DocumentKind)
{
    if (!UsesDocumentPrefixes())
        return 0;
    TSelectPFXF form;
    form.Load(DocumentKind);
    if (form.Count() == 0)
        return 0;
    if (form.Count() == 1)
        return form.ePFX->itemData(1).toInt();
    const int result = form.exec();
    // A cleared choice would number the document outside the user's prefixes.
    const int chosen = result == QDialog::Accepted ? form.Chosen() : -1;
    // Leaving the window and confirming the empty entry both arrive here as -1. 0 passes as a
    // choice, so only negative values mean none.
    if (chosen < 0)
        throw Exception(QStringLiteral("Aucun préfixe n'est sélectionné."));
    return chosen;
}
