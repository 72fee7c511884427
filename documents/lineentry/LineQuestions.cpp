/*
 * Puts the one question a frame returned to the operator and files the answer in the TLineAnswers
 * member the frame reads when the same line is confirmed again. True means there is an answer to
 * go on with, false that the line is declined. A cancelled choice leaves Answers as it was,
 * whereas a "Non" to either price question is stored.
 */
#include "documents/lineentry/LineQuestions.h"

#include "core/datamodule/TDM.h"
#include "core/dialogs/TDlgF.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/FormulaChoice.h"
#include "core/services/LotChoice.h"
#include "platform/Exceptions.h"
#include "core/services/Service.h"

bool AskLineQuestion(const TLineOutcome &Question, TLineAnswers &Answers, QWidget *Parent)
{
    const auto yes = [](const QString &Text) { return MsgDlg(Text, mtConfirmation, mbYes | mbNo) == 6; };
    switch (Question.Asked) {
    case TLineOutcome::ZeroPrice:
        // Kept even when false: for a price of 0, zeroPrice() then declines the line back to the
        // price, where an unset answer would make it ask again.
        Answers.ZeroPrice =
            yes(Question.Text.isEmpty() ? QStringLiteral("Vous avez inséré un prix nul, continuer ?")
                                        : Question.Text);
        return *Answers.ZeroPrice;
    case TLineOutcome::BelowMinimum:
        Answers.BelowMinimum = yes(Question.Text);
        return *Answers.BelowMinimum;
    case TLineOutcome::YesNo:
        if (!yes(Question.Text))
            return false;
        // agreed() compares the whole text, so a question worded differently on the next pass
        // counts as unanswered.
        Answers.Agreed << Question.Text;
        return true;
    case TLineOutcome::Duplicate: {
        const int choice = TDM::AskDuplicateLine();
        if (choice != TDlgF::mrAjouter && choice != TDlgF::mrModifier)
            return false;
        Answers.Duplicate = choice;
        return true;
    }
    case TLineOutcome::Formula: {
        const std::optional<int> formula =
            Service<IFormulaChoice>::Get()->ChooseFormula(Question.Product, Parent);
        if (!formula)
            return false;
        Answers.Formula = *formula;
        return true;
    }
    case TLineOutcome::Lot: {
        const std::optional<int> lot =
            Service<ILotDialog>::Get()->OpenLots(Question.Product, Question.LotKind, Parent);
        if (!lot)
            return false;
        Answers.Lot = LotStockChoice{*lot, 0, false};
        return true;
    }
    case TLineOutcome::StockLot: {
        const std::optional<LotStockChoice> lot =
            Service<ILotStockDialog>::Get()->ChooseLot(Question.LotRequest, Parent);
        if (!lot)
            return false;
        Answers.Lot = *lot;
        return true;
    }
    case TLineOutcome::ComponentLot: {
        const std::optional<int> lot =
            Service<ILotDialog>::Get()->OpenLots(Question.Product, Question.LotKind, Parent);
        if (!lot)
            return false;
        // The component leaves stock from this lot: none chosen would take it from lot 0.
        if (*lot == 0)
            throw Exception(QString::fromUtf8(ILotDialog::NoLotChosen));
        // Keyed by component: two components asked about in turn leave two entries, and asking
        // again for one replaces its lot.
        Answers.ComponentLots.insert(Question.Product, *lot);
        return true;
    }
    case TLineOutcome::NoQuestion:
        break;
    }
    // Reached with NoQuestion: nothing was asked and Answers is untouched.
    return false;
}
