#include "core/mainwindow/TMF.h"
#include "core/session/OptionNames.h"

#include "core/mainwindow/Application.h"
#include "core/mainwindow/FolderReopen.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/services/RefusalReaders.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>

void TMF::AppException(std::exception_ptr E)
{
    if (E && !IsAbort(E)) {
        try {
            std::rethrow_exception(E);
        } catch (const std::exception &e) {
            AppException(e);
            return;
        } catch (...) {
            MsgDlg(ExceptionText(E), mtError, mbOK);
        }
    }
    ForceEnable();
}

void TMF::AppException(const std::exception &E)
{
    // The engine's words in French; nothing when there is nothing to tell (an abort, a lost
    // server already told).
    if (const QString text = RefusalReaders::Read(ExceptionText(E)); !text.isEmpty()) {
        // News (a window not in this version) is not shown as a fault.
        const int kind = dynamic_cast<const EInformation *>(&E) ? mtInformation : mtError;
        MsgDlg(text, kind, mbOK);
        if (IsServerLossText(text))
            ShowHomeAfterServerLoss();
    }
    ForceEnable();
}

void TMF::ShowCurrentException()
{
    AppException(std::current_exception());
}

bool TMF::FormClose()
{
    // Nobody signed in, or the program ended from outside: the sign-out closes whatever is
    // still open, and the program ends without a question.
    if (!DataSetsOpen || QuitSignals::requested()) {
        if (auto session = Service<ISession>::Find())
            session->CloseDataSets();
        return true;
    }

    // What was typed and not saved is saved before the questions: leaving, by any answer,
    // never drops it. A refused save keeps the program open on the window concerned.
    if (!SavePendingEdits())
        return false;

    // Right 128 set: the user may not make copies, and is only asked whether to leave.
    if (UserCode != 1 && RightBit(Rights::NoCompressedCopy))
        return MsgDlg(QStringLiteral("Désirez vous quitter VORNA - Café, Restaurant ?"), 3, 3) == 6;

    switch (MsgDlg(QStringLiteral("Désirez vous faire une copie locale de votre travail?"), 3, 11)) {
    case 2: // Annuler
        return false;
    case 6: // Oui: the local-copy form, then the program ends whatever was done there
        ShowModalForm(CommandFormClass(QStringLiteral("FormClose")));
        return true;
    case 7: // Non
        Service<ISession>::Get()->CloseDataSets();
        return true;
    default:
        return true;
    }
}

void TMF::QuitOnSignal()
{
    for (int guard = 0; guard < 32; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    close();
    QCoreApplication::quit();
}

void TMF::closeEvent(QCloseEvent *event)
{
    bool close = false;
    try {
        close = FormClose();
    } catch (...) {
        // Shown by the application's handler; the program stays open.
        Application::HandleCurrentException();
        close = false;
    }
    if (!close) {
        event->ignore();
        return;
    }
    event->accept();
    // A server that did not answer the goodbye: the operator leaving is told what the folder
    // keeps (nobody is there to read it when the program is ended from outside).
    if (auto session = Service<ISession>::Find(); session && !QuitSignals::requested())
        if (const QString text = session->LetGoUnanswered(); !text.isEmpty())
            ShowMsg(text);
}

int MFMsgDlg(const QString &Text, int Kind, int Buttons)
{
    return MsgDlg(Text, Kind, Buttons);
}

void MFShowMsg(const QString &Text)
{
    ShowMsg(Text);
}

bool MFAskText(const QString &Prompt, QString &Value)
{
    return AskText(Prompt, Value);
}
