#include "core/mainwindow/PostingAnswers.h"

#include "core/dialogs/qoMessages.h"
#include "core/services/PostingAnswers.h"
#include "core/services/Service.h"

namespace
{
class PostingDialogs : public IPostingAnswers
{
public:
    bool NewValue(const QString &Question, QString &Value) override { return AskText(Question, Value); }
    void RefuseAnswer(const QString &Text) override { ShowMsg(Text); }
};
} // namespace

void InstallPostingAnswers()
{
    Service<IPostingAnswers>::Register(std::make_shared<PostingDialogs>());
}
