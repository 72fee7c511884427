/*
 * Answers the questions raised during a save by opening dialogs, through an object registered as
 * the service for them.
 */
#include "core/mainwindow/PostingAnswers.h"

#include "core/dialogs/TDlgF.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/PostingAnswers.h"
#include "core/services/Service.h"

#include <QApplication>

#include <memory>

namespace
{
class PostingDialogs : public IPostingAnswers
{
public:
    bool NewValue(const QString &Question, QString &Value) override { return AskText(Question, Value); }
    void RefuseAnswer(const QString &Text) override { ShowMsg(Text); }
    int DuplicateLine() override
    {
        const std::unique_ptr<TDlgF> dialog(new TDlgF(QApplication::activeWindow()));
        const int result = dialog->exec();
        // A dialog that ends with 0, which Qt dialogs return on Escape, is reported as mrAnnuler.
        return result == 0 ? int(TDlgF::mrAnnuler) : result;
    }
};
} // namespace

void InstallPostingAnswers()
{
    Service<IPostingAnswers>::Register(std::make_shared<PostingDialogs>());
}
