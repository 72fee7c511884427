#pragma once

// The fiscal year opened as the owner opens it, for the operator tests of windows that follow it.

#include "tests/support/Operator.h"

#include "admin/TOpenExe.h"
#include "core/datamodule/Globals.h"

#include <QListWidget>

namespace YearSteps
{

// "Ouvrir un exercice" from the home screen, Year picked in its list, "Ouvrir"; false when the
// year is not offered or not opened.
inline bool OpenYear(int Year)
{
    bool picked = false;
    Operator::OnDialog([&](QWidget *d) {
        auto *dialog = qobject_cast<TOpenExe *>(d);
        if (!dialog)
            return false;
        for (int i = 0; i < dialog->Exercices->count(); ++i)
            if (dialog->Exercices->item(i)->data(Qt::UserRole).toInt() == Year) {
                Operator::Click(dialog->Exercices->viewport(),
                                dialog->Exercices->visualItemRect(dialog->Exercices->item(i)).center());
                picked = dialog->Exercices->currentRow() == i;
            }
        Operator::ClickButton(picked ? QStringLiteral("Ouvrir") : QStringLiteral("Annuler"), dialog);
        return true;
    });
    if (!Operator::Home(QStringLiteral("Ouvrir un exercice")))
        return false;
    Operator::Settle(200);
    return picked && CurrentYear == Year;
}

} // namespace YearSteps
