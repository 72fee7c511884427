/*
 * Confirms a typed line by rounds of question and answer. Confirm either settles the line or
 * returns a question; the answer is added to a TLineAnswers handed to Confirm again, so each round
 * starts with what was answered before. AskLineQuestion turns a kind of question into its dialog,
 * while RunTypedLine drives the loop, turns a declined question into a refusal and moves the focus
 * to the edit concerned.
 */
#include "documents/editor/LineQuestions.h"

#include "core/datamodule/TDM.h"
#include "core/dialogs/TDlgF.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/FormulaChoice.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "platform/Exceptions.h"

#include <QLineEdit>

bool AskLineQuestion(const TLineOutcome &Question, TLineAnswers &Answers, QWidget *Parent)
{
    const auto yes = [](const QString &Text) { return MsgDlg(Text, mtConfirmation, mbYes | mbNo) == 6; };
    switch (Question.Asked) {
    case TLineOutcome::ZeroPrice:
        // A "Non" is recorded as well as a "Oui", but the false returned with it makes
        // RunTypedLine stop asking.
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
        // The agreed text itself is the record, so several yes-or-no questions on one line can be
        // told apart.
        Answers.Agreed << Question.Text;
        return true;
    case TLineOutcome::Duplicate: {
        const int choice = TDM::AskDuplicateLine();
        // Any result but these two declines the question and leaves Duplicate unset.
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
        // This dialog returns a lot number alone, so the other two members are filled in here.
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
        const std::optional<LotStockChoice> lot =
            Service<ILotStockDialog>::Get()->ChooseLot(Question.LotRequest, Parent);
        if (!lot)
            return false;
        // The component leaves stock from this lot: none chosen would take it from lot 0.
        if (lot->eLot == 0)
            throw Exception(QString::fromUtf8(ILotDialog::NoLotChosen));
        // Kept by product, so a line with several components can gather their lots over successive
        // rounds.
        Answers.ComponentLots.insert(Question.Product, lot->eLot);
        return true;
    }
    case TLineOutcome::NoQuestion:
        break;
    }
    // With no question there is no new answer; false keeps RunTypedLine from confirming again with
    // the same answers.
    return false;
}

TLineOutcome RunTypedLine(const TLineConfirm &Confirm, TLineAnswers Answers,
                          const std::function<bool(const TLineOutcome &, TLineAnswers &)> &Ask,
                          const std::function<QWidget *(TLineField)> &Edit)
{
    // A frame asks each question once, so a line needs at most one round per kind of question
    // and per yes-or-no text; more means the frame asks again what it was answered.
    for (int round = 0; round < 16; ++round) {
        TLineOutcome o = Confirm(Answers);
        if (o.What == TLineOutcome::Ask) {
            // Ask has added its answer to Answers. For a zero price and then a lot, round 0 asks
            // about the price, round 1 about the lot, and round 2 confirms with both.
            if (Ask(o, Answers))
                continue;
            const bool price = o.Asked == TLineOutcome::ZeroPrice || o.Asked == TLineOutcome::BelowMinimum;
            const bool lot = o.Asked == TLineOutcome::Lot || o.Asked == TLineOutcome::StockLot;
            // Saved before declined() replaces the whole outcome. Other declined questions get an
            // empty text, so no error message follows the operator's own refusal.
            const QString why = lot ? o.Text : QString();
            o = TLineOutcome::declined(price ? TLineField::Price : TLineField::None);
            o.Text = why;
        }
        if (o.What == TLineOutcome::Refused) {
            // Told as the error it is, as a refusal raised by the frame always was.
            if (!o.Text.isEmpty())
                MsgDlg(o.Text, mtError, mbOK);
            if (QWidget *edit = Edit(o.Focus)) {
                edit->setFocus();
                if (auto *line = qobject_cast<QLineEdit *>(edit))
                    line->selectAll();
            }
        }
        return o;
    }
    throw Exception(QStringLiteral("La ligne n'a pas pu être validée : la même question revient sans fin."));
}

TLineOutcome RunTypedLine(const TLineConfirm &Confirm, QWidget *Parent,
                          const std::function<QWidget *(TLineField)> &Edit)
{
    return RunTypedLine(
        Confirm, {},
        [Parent](const TLineOutcome &Question, TLineAnswers &Answers) {
            return AskLineQuestion(Question, Answers, Parent);
        },
        Edit);
}
