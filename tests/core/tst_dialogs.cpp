// The message and input dialogs, the date-range dialog and the progress window, answered
// with the keyboard and the mouse as an operator would.
#include "components/GMButtons.h"
#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoHooks.h"
#include "components/qoProgressBar.h"
#include "core/datamodule/QueriesXI.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/TDlgF.h"
#include "core/dialogs/Traitement.h"
#include "core/dialogs/TwoDates.h"
#include "core/dialogs/qoMessages.h"
#include "core/mainwindow/PostingAnswers.h"
#include "tests/support/DialogAnswerer.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <functional>

namespace
{

// Runs act on the modal dialog as soon as it is shown and active (its accelerators answer
// only then, as for an operator).
void whenShown(std::function<void(QDialog *)> act)
{
    // A modal dialog blocks its caller until it closes, so the action must be prepared before the
    // dialog is opened. This timer goes on firing inside the dialog's own event loop and looks for
    // it every 5 ms.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            dlg && dlg->isVisible() && dlg->isActiveWindow()) {
            // Stopped before act runs, because act may process events or open another dialog, and
            // a further tick would then run it a second time.
            timer->stop();
            // The timer is inside its own signal here, so its deletion is left to the event loop.
            timer->deleteLater();
            act(dlg);
        }
    });
    timer->start();
}

void key(QDialog *dlg, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // Keys go to the widget with the focus, as they would for an operator, and to the dialog
    // itself when nothing has it.
    QWidget *target = dlg->focusWidget() ? dlg->focusWidget() : dlg;
    QTest::keyClick(target, Qt::Key(k), m);
}

TqoButton *button(QDialog *dlg, int result)
{
    // Buttons are named after the result they give: Button6 is Oui and Button0 is Aide. A button
    // that is not in the set gives a null pointer.
    return dlg->findChild<TqoButton *>(QStringLiteral("Button%1").arg(result));
}

} // namespace

// The dialogs here block until they are answered, so a test first arms whenShown() or a
// DialogAnswerer, then opens the dialog, and checks the result once it has closed. Values read
// inside the dialog are carried out in local variables. The results used throughout are 1 for OK,
// 2 for Annuler, 4 for Réessayer, 6 for Oui and 7 for Non. Button sets are sums of bits: 1 for
// Oui, 2 for Non, 4 for OK and 8 for Annuler, so 11 is Oui, Non and Annuler.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void msgDlgKeys_data();
    void msgDlgKeys();
    void enterPressesTheButtonDrawnAsDefault_data();
    void enterPressesTheButtonDrawnAsDefault();
    void buttonsReadInBitOrder();
    void noDefaultButton();
    void helpDoesNotClose();
    void closingTheWindowGives2();
    void sizes();
    void longTextScrolls();
    void longLineStaysOnTheScreen();
    void clickCopiesTheText();
    void controlsAskThroughTheMessageBox();
    void answererAnswersAsTold();
    void answererHoldsTheTestToItsQuestions();
    void askText();
    void askAmountOrPercent();
    void askNumberWithoutDecimals();
    void askNote();
    void deuxDatesMonths();
    void deuxDatesRefusesEndBeforeStart();
    void deuxDatesEndAlone();
    void deuxDatesEmptyStartAndToday();
    void operationsEcrire();
};

void TestDialogs::initTestCase()
{
    // Dates and numbers are typed and compared in the French form, such as 01/12/2024.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Connects the controls' questions to the message box. Without it AskUser() would not reach
    // MsgDlg() in the test further down.
    InstallMessageHooks();
    // The duplicate-line question is the windows' to ask, as the program asks it.
    InstallPostingAnswers();
}

void TestDialogs::msgDlgKeys_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    QTest::newRow("Oui/Non enter") << 3 << int(Qt::Key_Return) << 0 << 6;
    // Escape takes Non when the set has no Annuler. With Annuler in the set, as in the row for 11
    // below, it gives 2.
    QTest::newRow("Oui/Non esc") << 3 << int(Qt::Key_Escape) << 0 << 7;
    QTest::newRow("Oui/Non alt+N") << 3 << int(Qt::Key_N) << int(Qt::AltModifier) << 7;
    QTest::newRow("Oui/Non/Annuler enter") << 11 << int(Qt::Key_Return) << 0 << 6;
    QTest::newRow("Oui/Non/Annuler esc") << 11 << int(Qt::Key_Escape) << 0 << 2;
    QTest::newRow("OK enter") << 4 << int(Qt::Key_Return) << 0 << 1;
    // A lone OK button also answers Escape, so the result is 1 and not 2.
    QTest::newRow("OK esc") << 4 << int(Qt::Key_Escape) << 0 << 1;
    // Réessayer is preferred to Abandonner as the default, so Enter gives 4.
    QTest::newRow("Réessayer default") << (mbRetry | mbAbort) << int(Qt::Key_Return) << 0 << 4;
}

void TestDialogs::msgDlgKeys()
{
    QFETCH(int, buttons);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    // The leading :: is needed: the local variable key hides the helper function of the same name.
    whenShown([=](QDialog *dlg) { ::key(dlg, key, Qt::KeyboardModifiers(modifiers)); });
    QCOMPARE(MsgDlg(QStringLiteral("Supprimer l'enregistrement ?"), mtConfirmation, buttons), result);
}

// The questions the program asks, by their button set: the one button drawn blue has the
// focus and is the default, and Enter presses it. A question that creates something asks
// for Non as its default.
void TestDialogs::enterPressesTheButtonDrawnAsDefault_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("drawnDefault"); // result of the button drawn as default
    QTest::newRow("quit: Oui/Non") << int(mbYes | mbNo) << 6;
    QTest::newRow("local copy: Oui/Non/Annuler") << int(mbYes | mbNo | mbCancel) << 6;
    // mbDefault() packs the wanted default into the same integer as the buttons, so the call needs
    // no further argument.
    QTest::newRow("new fiscal year: Non asked") << int(mbYes | mbNo | mbDefault(mbNo)) << 7;
    QTest::newRow("save the script: Oui/Non/Annuler, Annuler asked")
        << int(mbYes | mbNo | mbCancel | mbDefault(mbCancel)) << 2;
    QTest::newRow("message: OK") << int(mbOK) << 1;
    QTest::newRow("error with help: OK/Aide") << int(mbOK | mbHelp) << 1;
    // The default is not simply the first button: of these three it is Réessayer, result 4.
    QTest::newRow("retry: Abandonner/Réessayer/Ignorer") << int(mbAbort | mbRetry | mbIgnore) << 4;
    // OK is not among the buttons, so the request is dropped and Oui is the default, as without
    // it.
    QTest::newRow("a default outside the set is ignored") << int(mbYes | mbNo | mbDefault(mbOK)) << 6;
}

void TestDialogs::enterPressesTheButtonDrawnAsDefault()
{
    QFETCH(int, buttons);
    QFETCH(int, drawnDefault);
    // Lists and not single values, so that a second button drawn blue or marked as default makes
    // the comparison fail.
    QList<int> blue, defaults;
    // Stays at -1, which is no button's result, when none of the buttons has the focus.
    int focused = -1;
    whenShown([&](QDialog *dlg) {
        for (TqoButton *b : dlg->findChildren<TqoButton *>()) {
            // csNeoSky is the scheme of the button drawn blue.
            if (b->ColorScheme() == csNeoSky)
                blue << b->ModalResult();
            if (b->Default())
                defaults << b->ModalResult();
            if (b->hasFocus())
                focused = b->ModalResult();
        }
        // Pressed last, after the buttons have been read, because it closes the dialog.
        key(dlg, Qt::Key_Return);
    });
    // Must come before the other checks, as the lists are filled only while the box is open.
    QCOMPARE(MsgDlg(QStringLiteral("Confirmer ?"), mtConfirmation, buttons), drawnDefault);
    QCOMPARE(blue, QList<int>{drawnDefault});
    QCOMPARE(defaults, QList<int>{drawnDefault});
    QCOMPARE(focused, drawnDefault);
}

void TestDialogs::buttonsReadInBitOrder()
{
    QStringList captions;
    whenShown([&](QDialog *dlg) {
        QList<TqoButton *> bs = dlg->findChildren<TqoButton *>();
        // findChildren() does not follow the places on the screen, so the buttons are sorted from
        // left to right.
        std::sort(bs.begin(), bs.end(), [](TqoButton *a, TqoButton *b) { return a->x() < b->x(); });
        for (TqoButton *b : bs)
            captions << b->Caption();
        // The last button ends 5 pixels from the right edge of the window, 3 and 2.
        QCOMPARE(bs.last()->x() + bs.last()->width(), dlg->width() - 3 - 2);
        QCOMPARE(bs.first()->height(), 40);
        // Closes the box by code, since only its layout matters here and its result is not read.
        dlg->done(7);
    });
    MsgDlg(QStringLiteral("Désirez vous faire une copie locale de votre travail?"), mtConfirmation, 11);
    QCOMPARE(captions,
             QStringList({QStringLiteral("&Oui"), QStringLiteral("&Non"), QStringLiteral("&Annuler")}));
}

void TestDialogs::noDefaultButton()
{
    // Starts as true, so that the last check fails if the dialog was never looked at.
    bool anyDefault = true;
    whenShown([&](QDialog *dlg) {
        anyDefault = false;
        for (TqoButton *b : dlg->findChildren<TqoButton *>())
            anyDefault = anyDefault || b->Default();
        key(dlg, Qt::Key_Escape);
    });
    // Annuler on its own gets no default, so Enter has no button drawn for it, but Escape still
    // gives 2.
    QCOMPARE(MsgDlg(QStringLiteral("Opération en cours"), mtWarning, mbCancel), 2);
    QVERIFY(!anyDefault);
}

void TestDialogs::helpDoesNotClose()
{
    bool stillOpen = false;
    whenShown([&](QDialog *dlg) {
        TqoButton *aide = button(dlg, 0);
        QVERIFY(aide);
        QTest::mouseClick(aide, Qt::LeftButton, {}, QPoint(5, 5));
        // Read right after the click on Aide, whose result of 0 must not end the dialog.
        stillOpen = dlg->isVisible();
        key(dlg, Qt::Key_Escape); // "&OK" is also the cancel button
    });
    QCOMPARE(MsgDlg(QStringLiteral("Texte"), mtInformation, mbOK | mbHelp), 1);
    QVERIFY(stillOpen);
}

void TestDialogs::closingTheWindowGives2()
{
    whenShown([](QDialog *dlg) { dlg->close(); });
    // Closing the window gives 2 even when there is no Annuler button. This differs from Escape,
    // which gives 7 for the same set of Oui and Non.
    QCOMPARE(MsgDlg(QStringLiteral("Texte"), mtConfirmation, 3), 2);
}

void TestDialogs::sizes()
{
    QRect box;
    QSize form;
    whenShown([&](QDialog *dlg) {
        box = dlg->findChild<QScrollArea *>(QStringLiteral("ScrollBox"))->geometry();
        form = dlg->size();
        dlg->done(1);
    });
    ShowMsg(QStringLiteral("Bonjour"));
    QCOMPARE(box.topLeft(), QPoint(40, 66));
    // The text is short, so the box keeps its smallest width: 167 and 10 more make 177.
    QCOMPARE(box.size(), QSize(167 + 10, 81));
    // The wider of two needs decides: 167 + 65 = 232 for the text against 110 for the button, so
    // the form is 232 wide. Its height is 81 + 126 = 207.
    QCOMPARE(form, QSize(std::max(167 + 65, 50 + 50 + 10), 81 + 126));
}

void TestDialogs::longTextScrolls()
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Ligne %1 du rapport").arg(i);
    // The limit depends on the screen, so it is measured and not written as a number.
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    QRect box;
    int labelHeight = 0;
    whenShown([&](QDialog *dlg) {
        auto *area = dlg->findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
        box = area->geometry();
        labelHeight = dlg->findChild<QLabel *>(QStringLiteral("Message"))->height();
        // A scroll range above zero means that part of the text lies outside the visible box.
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        dlg->done(1);
    });
    // A carriage return separates the lines of a message.
    MsgDlg(lines.join(QLatin1Char('\r')), mtInformation, mbOK);
    // The box stops growing 150 pixels short of the screen's height, while the label inside keeps
    // the height of all 200 lines.
    QCOMPARE(box.height(), screenHeight - 150);
    QVERIFY(labelHeight > box.height());
    // Measured with the font that the application gives to message boxes. With another font the
    // width compared would not be that of the text shown.
    const int textWidth = QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(lines.last());
    QVERIFY(box.width() >= std::max(textWidth, 167) + 20);
}

void TestDialogs::longLineStaysOnTheScreen()
{
    // One sentence far wider than the screen: it wraps, and the box with its buttons fits.
    const QString sentence =
        QStringLiteral("La connexion au serveur de la base de données a été perdue ; ").repeated(12);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QSize form;
    int lines = 0;
    whenShown([&](QDialog *dlg) {
        form = dlg->size();
        auto *label = dlg->findChild<QLabel *>(QStringLiteral("Message"));
        // Height divided by line spacing gives the number of lines drawn. The sentence has no line
        // break of its own, so more than one line means that it was wrapped.
        lines = label->height() / QFontMetrics(label->font()).lineSpacing();
        dlg->done(1);
    });
    MsgDlg(sentence, mtError, mbOK);
    QVERIFY2(form.width() <= screen.width(), qPrintable(QString::number(form.width())));
    QVERIFY(lines > 1);
}

void TestDialogs::clickCopiesTheText()
{
    whenShown([](QDialog *dlg) {
        QTest::mouseClick(dlg->findChild<QLabel *>(QStringLiteral("Message")), Qt::LeftButton);
        dlg->done(1);
    });
    ShowMsg(QStringLiteral("Référence en double\rLe n° que vous avez introduit existe déjà"));
    // On the clipboard the message's carriage return has become a line feed.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Référence en double\nLe n° que vous avez introduit existe déjà"));
}

void TestDialogs::controlsAskThroughTheMessageBox()
{
    // Has to exist before the question is asked, since it answers while AskUser() is still
    // waiting.
    DialogAnswerer answerer;
    // The expected text may leave out the heading: the question shown starts with "Clients" and a
    // carriage return, and still matches.
    answerer.Expect(QStringLiteral("Supprimer l'enregistrement ?"), 6);
    // The controls ask through the hook that start-up points at MsgDlg.
    QCOMPARE(AskUser(QStringLiteral("Clients\rSupprimer l'enregistrement ?"), 3, 3), 6);
    QVERIFY2(answerer.Done(), qPrintable(answerer.Pending()));
    QCOMPARE(answerer.Shown(), QStringList{QStringLiteral("Clients\rSupprimer l'enregistrement ?")});
    // The kind and the button set reach the box as the control gave them.
    QCOMPARE(answerer.Seen().value(0).Kind, 3);
    QCOMPARE(answerer.Seen().value(0).Buttons, 3);
}

// The answerer the tests rely on presses the button named, types the answer over the proposed
// text, and reads what the question showed: its text, kind and buttons.
void TestDialogs::answererAnswersAsTold()
{
    DialogAnswerer answerer;
    // The answers are used in the order in which they are declared, so the questions below must be
    // asked in this same order.
    answerer.Expect(QStringLiteral("Supprimer l'enregistrement ?"), 7)
        .ExpectText(QStringLiteral("Nom du dossier"), QStringLiteral("Café d'été"))
        .ExpectTextCancelled(QStringLiteral("Nom du dossier"))
        .ExpectButton(QStringLiteral("DlgF"), QString(), QStringLiteral("Ajouter aux quantités"));
    QCOMPARE(MsgDlg(QStringLiteral("Clients\rSupprimer l'enregistrement ?"), mtConfirmation,
                    mbYes | mbNo | mbDefault(mbNo)),
             7);
    QString value = QStringLiteral("Ancien");
    QVERIFY(AskText(QStringLiteral("Nom du dossier"), value));
    // The typed text replaces the proposed "Ancien" and is not added to it.
    QCOMPARE(value, QStringLiteral("Café d'été"));
    QVERIFY(!AskText(QStringLiteral("Nom du dossier"), value));
    // The second question was cancelled, so the value keeps the answer of the first.
    QCOMPARE(value, QStringLiteral("Café d'été"));
    // The question for a duplicate line is reached through the hook that InstallPostingAnswers()
    // set at the start. It opens its own dialog, whose buttons are picked by caption.
    QCOMPARE(TDM::AskDuplicateLine(), int(TDlgF::mrAjouter));
    QVERIFY2(answerer.Done(), qPrintable(answerer.Pending()));
    QCOMPARE(answerer.Shown().value(0), QStringLiteral("Clients\rSupprimer l'enregistrement ?"));
    QCOMPARE(answerer.Seen().value(0).Kind, int(mtConfirmation));
    QCOMPARE(answerer.Seen().value(0).Buttons, int(mbYes | mbNo | mbDefault(mbNo)));
    // Value is the text proposed when the question appeared, before the answer was typed over it.
    QCOMPARE(answerer.Seen().value(1).Value, QStringLiteral("Ancien"));
    // Index 3 is the fourth question, the one for the duplicate line, with its buttons in reading
    // order.
    QCOMPARE(answerer.Seen().value(3).Captions,
             (QStringList{"Modifier", "Ajouter aux quantités", "Annuler"}));
}

// A question the test did not expect, another than the one it expects, or one it expects that
// never comes fails the test; the question is closed with its safe answer and the test goes on.
void TestDialogs::answererHoldsTheTestToItsQuestions()
{
    {
        // Lives in a block of its own, because part of what is tested happens when it is destroyed
        // at the end of that block.
        DialogAnswerer answerer;
        // The answerer reports the failure itself while MsgDlg() runs, so the expected failure
        // must be announced just before that call. A check placed between the two would use it up.
        QEXPECT_FAIL("", "a question nobody expected", Continue);
        const int unexpected = MsgDlg(QStringLiteral("Quitter ?"), mtConfirmation, mbYes | mbNo);
        // With no instruction the question is closed with Non, so nothing is confirmed by
        // accident.
        QCOMPARE(unexpected, 7);
        answerer.Expect(QStringLiteral("Enregistrer"), 6);
        QEXPECT_FAIL("", "another question than the one expected", Continue);
        const int other = MsgDlg(QStringLiteral("Supprimer ?"), mtConfirmation, mbYes | mbNo | mbCancel);
        // Where Annuler is offered, the unexpected question is closed with it and not with Non.
        QCOMPARE(other, 2);
        QVERIFY(!answerer.Done());
        QVERIFY2(answerer.Pending().contains(QStringLiteral("Question que le test n'attendait pas : MsgDlg « "
                                                            "Quitter ? »")),
                 qPrintable(answerer.Pending()));
        QVERIFY2(answerer.Pending().contains(QStringLiteral("posée : MsgDlg « Supprimer ? »")),
                 qPrintable(answerer.Pending()));
        // The expectation stays for the question that is still to come.
        QVERIFY2(answerer.Pending().endsWith(QStringLiteral("Question attendue jamais posée : MsgDlg « "
                                                            "Enregistrer »")),
                 qPrintable(answerer.Pending()));
        // Announces the failure raised as the answerer goes out of scope with "Enregistrer" still
        // waiting.
        QEXPECT_FAIL("", "an expected question that never came", Continue);
    }
    // A test's own answerer goes first; a fixture's answers what it was not told about.
    DialogAnswerer fixture;
    QStringList toFixture;
    // Called for messages that the newer answerer was not told about. Either(6) ends as 1 on a
    // message that offers OK alone, as the check below shows.
    fixture.OnMessage([&](const TShownDialog &d) {
        toFixture << d.Text;
        return d.Either(6);
    });
    {
        DialogAnswerer test;
        test.Expect(QStringLiteral("Supprimer ?"), 7);
        QCOMPARE(MsgDlg(QStringLiteral("Supprimer ?"), mtConfirmation, mbYes | mbNo), 7);
        QCOMPARE(MsgDlg(QStringLiteral("Enregistré."), mtInformation, mbOK), 1);
        // A message passed on to the fixture's answerer does not count against this one.
        QVERIFY2(test.Done(), qPrintable(test.Pending()));
    }
    // Only the message without an expectation got this far. The expected question was answered by
    // the test's own answerer.
    QCOMPARE(toFixture, QStringList{QStringLiteral("Enregistré.")});
}

void TestDialogs::askText()
{
    QString value = QStringLiteral("Ancien");
    whenShown([](QDialog *dlg) { key(dlg, Qt::Key_Escape); });
    QVERIFY(!AskText(QStringLiteral("Désigner un nom pour ce dossier"), value));
    // Cancelling leaves the caller's variable as it was.
    QCOMPARE(value, QStringLiteral("Ancien"));

    whenShown([](QDialog *dlg) {
        // Typing straight away replaces the proposed text: the result is "Magasin" and not
        // "AncienMagasin".
        QTest::keyClicks(dlg->focusWidget(), QStringLiteral("Magasin"));
        key(dlg, Qt::Key_Return);
    });
    QVERIFY(AskText(QStringLiteral("Désigner un nom pour ce dossier"), value));
    QCOMPARE(value, QStringLiteral("Magasin"));
}

void TestDialogs::askAmountOrPercent()
{
    double value = 0;
    whenShown([](QDialog *dlg) {
        auto *q = static_cast<TxiQuery *>(dlg);
        QVERIFY(q->Percent->isVisible());
        QTest::keyClicks(q->eCalc, QStringLiteral("5"));
        q->Percent->Click();
        key(dlg, Qt::Key_Return);
    });
    QVERIFY(AskAmountOrPercent(QStringLiteral("Valeur de la remise"), value, true, true));
    // A percentage comes back as a negative value: 5 typed with Percent pressed gives -5. A caller
    // must test the sign before it uses the number.
    QCOMPARE(value, -5.0);

    value = 7;
    whenShown([](QDialog *dlg) {
        // The last argument, false, takes the choice of a percentage away.
        QVERIFY(!static_cast<TxiQuery *>(dlg)->Percent->isVisible());
        key(dlg, Qt::Key_Escape);
    });
    QVERIFY(!AskAmountOrPercent(QStringLiteral("Taux de la retenue de garantie"), value, true, false));
    // Escape leaves the 7 that was passed in.
    QCOMPARE(value, 7.0);
}

void TestDialogs::askNumberWithoutDecimals()
{
    double value = 12.75;
    QString shown;
    whenShown([&](QDialog *dlg) {
        shown = static_cast<TxiQuery *>(dlg)->eCalc->text();
        QCOMPARE(dlg->width(), 230);
        key(dlg, Qt::Key_Return);
    });
    QVERIFY(AskNumber(QStringLiteral("Quantité"), value, false));
    // Without decimals the proposed 12.75 is already shown rounded, as 13.
    QCOMPARE(shown, QStringLiteral("13"));
    // The result is the rounded number and not the original, even though the operator only pressed
    // Enter. A caller can get back a changed value without any typing.
    QCOMPARE(value, 13.0);
}

void TestDialogs::askNote()
{
    QString note = QStringLiteral("Ligne 1");
    whenShown([](QDialog *dlg) {
        auto *q = static_cast<TxiQuery *>(dlg);
        QVERIFY(q->eMemo->hasFocus() || q->focusWidget() == q->eMemo);
        // Puts the cursor after the existing text, so that the second line follows the first.
        q->eMemo->moveCursor(QTextCursor::End);
        key(dlg, Qt::Key_Return); // a new line, not OK
        QTest::keyClicks(q->eMemo, QStringLiteral("Ligne 2"));
        QVERIFY(dlg->isVisible());
        // Enter belongs to the text here, so the note has to be accepted with the button.
        QTest::mouseClick(q->OkBtn, Qt::LeftButton, {}, QPoint(5, 5));
    });
    QVERIFY(AskNote(QStringLiteral("Observation"), note, true));
    QCOMPARE(note, QStringLiteral("Ligne 1\nLigne 2"));

    whenShown([](QDialog *dlg) {
        // End drops the selection of the proposed text, so the typing is added to it and does not
        // replace it.
        QTest::keyClick(dlg->focusWidget(), Qt::Key_End);
        QTest::keyClicks(dlg->focusWidget(), QStringLiteral(" et 2"));
        // With false as the last argument the note has a single line, and here Enter accepts it.
        key(dlg, Qt::Key_Return);
    });
    note = QStringLiteral("Ligne 1");
    QVERIFY(AskNote(QStringLiteral("Observation"), note, false));
    QCOMPARE(note, QStringLiteral("Ligne 1 et 2"));
}

void TestDialogs::deuxDatesMonths()
{
    TDeuxDates d;
    // The company's range runs from its first day, 15/03/2020, to the end of the last year given,
    // 31/12/2024. Dates outside it are brought back to its limits.
    d.SetCompanyRange(QDate(2020, 3, 15), 2024);
    d.SetFiscalYear(2024);
    whenShown([&](QDialog *) {
        // The fiscal year sets the proposed dates, from its first day to its last.
        QCOMPARE(d.eDebut->Date(), QDate(2024, 1, 1));
        QCOMPARE(d.eFin->Date(), QDate(2024, 12, 31));
        // Months are counted from 0 in the menu, so 1 is February. In 2024, a leap year, it ends
        // on the 29th.
        d.MonthsMenu->actions().at(1)->trigger(); // Février
        QCOMPARE(d.eDebut->Date(), QDate(2024, 2, 1));
        QCOMPARE(d.eFin->Date(), QDate(2024, 2, 29));
        d.MonthsMenu->actions().at(11)->trigger(); // Décembre
        QCOMPARE(d.eDebut->text(), QStringLiteral("01/12/2024"));
        QCOMPARE(d.eFin->text(), QStringLiteral("31/12/2024"));
        key(&d, Qt::Key_Return);
    });
    QCOMPARE(d.exec(), 1);
    // The entry for today comes after the twelve months, at index 13.
    QCOMPARE(d.MonthsMenu->actions().at(13)->text(), QStringLiteral("Aujourd'hui"));
}

void TestDialogs::deuxDatesRefusesEndBeforeStart()
{
    TDeuxDates d;
    d.SetCompanyRange(QDate(2020, 3, 15), 2024);
    d.SetFiscalYear(2024);
    DialogAnswerer answerer;
    // The refusal opens a message on top of the date dialog while that one is still running. It is
    // answered here, because whenShown() acts only once.
    answerer.Expect(QStringLiteral("La date de début doit être inférieure ou égale à celle de la fin"), 1);
    bool stillOpen = false;
    whenShown([&](QDialog *) {
        d.eDebut->setFocus();
        d.eDebut->selectAll();
        QTest::keyClicks(d.eDebut, QStringLiteral("10/05/2024"));
        // Leaves the start field, as an operator would, before the end date is typed.
        QTest::keyClick(d.eDebut, Qt::Key_Tab);
        d.eFin->selectAll();
        QTest::keyClicks(d.eFin, QStringLiteral("09/05/2024"));
        // The end, 09/05, is before the start, 10/05, so Enter must bring up the message and leave
        // the dialog open.
        key(&d, Qt::Key_Return);
        stillOpen = d.isVisible();
        QCOMPARE(d.eFin->Date(), QDate(2024, 5, 9)); // the dialog keeps its dates
        d.eFin->selectAll();
        // Start and end are now the same day, which is accepted: a period may last a single day.
        QTest::keyClicks(d.eFin, QStringLiteral("10/05/2024"));
        key(&d, Qt::Key_Return);
    });
    QCOMPARE(d.exec(), 1);
    QVERIFY(stillOpen);
    QVERIFY2(answerer.Done(), qPrintable(answerer.Pending()));
    QCOMPARE(answerer.Shown(),
             QStringList{QStringLiteral("La date de début doit être inférieure ou égale à celle de la fin")});
}

void TestDialogs::deuxDatesEndAlone()
{
    TDeuxDates d;
    d.SetCompanyRange(QDate(2020, 3, 15), 2024);
    d.SetFiscalYear(2022);
    // A Tag of 1 asks for the end date alone and hides the start.
    d.Tag = 1;
    bool startShown = true;
    whenShown([&](QDialog *) {
        startShown = d.eDebut->isVisible();
        d.eFin->setDate(QDate(2020, 1, 1)); // moved into the range
        // 1 January 2020 is before the company's first day, so the field moves to 15 March as soon
        // as the date is set.
        QCOMPARE(d.eFin->Date(), QDate(2020, 3, 15));
        key(&d, Qt::Key_Return);
    });
    QCOMPARE(d.exec(), 1);
    QVERIFY(!startShown);
    // The Tag serves for one run only. exec() puts it back to 0, so a caller must set it each
    // time, and the next run shows both dates again.
    QCOMPARE(d.Tag, 0);
    whenShown([&](QDialog *) {
        startShown = d.eDebut->isVisible();
        key(&d, Qt::Key_Escape);
    });
    QCOMPARE(d.exec(), 2);
    QVERIFY(startShown);
}

void TestDialogs::deuxDatesEmptyStartAndToday()
{
    TDeuxDates d;
    d.SetCompanyRange(QDate(2020, 3, 15), 2024);
    d.SetFiscalYear(2021);
    // This day lies after the end of the range, to show what the entry for today does in that
    // case.
    d.SetWorkingDate(QDate(2030, 6, 1));
    whenShown([&](QDialog *) {
        d.eDebut->setFocus();
        d.eDebut->clear();
        // Leaving the field is what fills an empty start: it takes the first day of the company's
        // range.
        d.eFin->setFocus();
        QCOMPARE(d.eDebut->Date(), QDate(2020, 3, 15));
        d.MonthsMenu->actions().last()->trigger();
        // The working date in 2030 is past the range, so both fields stop at its last day,
        // 31/12/2024.
        QCOMPARE(d.eDebut->Date(), QDate(2024, 12, 31));
        QCOMPARE(d.eFin->Date(), QDate(2024, 12, 31));
        key(&d, Qt::Key_Escape);
    });
    QCOMPARE(d.exec(), 2);
}

void TestDialogs::operationsEcrire()
{
    TOperations ops;
    ops.Ecrire(QStringLiteral("Ouverture de la table"), QStringLiteral("<Produits> & tarifs"));
    const QString html = ops.Texte->text();
    QVERIFY(html.contains(QStringLiteral("font-weight:bold")));
    QVERIFY(html.contains(QStringLiteral("#000080")));
    QVERIFY(html.contains(QStringLiteral("Ouverture de la table")));
    // The text is placed inside HTML, so its special characters are escaped. Otherwise <Produits>
    // would be read as a tag and vanish from the display.
    QVERIFY(html.contains(QStringLiteral("&lt;Produits&gt; &amp; tarifs")));
    // The detail may be empty: the heading is then shown by itself.
    ops.Ecrire(QStringLiteral("Sauvegarde en cours ..."), QString());
    QVERIFY(ops.Texte->text().contains(QStringLiteral("Sauvegarde en cours ...")));
    bool enabled = true;
    // The hook is called with false when the window appears and with true when it is hidden, so
    // shortcuts are off while work is in progress.
    TOperations::ShortCutsEnabled = [&](bool e) { enabled = e; };
    ops.show();
    QVERIFY(!enabled);
    ops.Progress->show();
    ops.hide();
    QVERIFY(enabled);
    QVERIFY(!ops.Progress->isVisible());
    // The hook is static and refers to the local variable enabled, so it must be emptied before
    // that variable goes away.
    TOperations::ShortCutsEnabled = nullptr;
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
