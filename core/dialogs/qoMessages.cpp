/*
 * Builds the program's message boxes and its one-line text prompt from custom widgets, sized by
 * hand from font measurements. MsgDlg turns a set of button bits into a modal form and returns the
 * result number of the button pressed; ShowMsg and AskText are thin callers over such forms. All
 * the forms are TMessageForm, which decides what Escape, the close box and held keys do.
 * InstallMessageHooks makes MsgDlg available through a hook and, unless a handler is already set,
 * has guarded exceptions shown with it.
 */
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"

#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "components/qoHooks.h"
#include "components/qoSharedDraw.h"
#include "core/datamodule/Globals.h"
#include "platform/Exceptions.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace
{

// One button: its UTF-8 caption with the mnemonic mark, the number the dialog returns for it, and
// its usual look.
struct ButtonDef {
    const char *caption;
    int result;
    TColorScheme scheme;
};

// The index is the button's bit number in the Buttons set, so the order must not change: bit 2 is
// "&OK", which returns 1, and bit 3 is "&Annuler", which returns 2. The twelve entries match the
// mask 0xFFF used in MsgDlg.
const ButtonDef kButtons[12] = {
    {"&Oui", 6, csNeoSilver},
    {"&Non", 7, csNeoSky},
    {"&OK", 1, csNeoSilver},
    {"&Annuler", 2, csTransparentSilver},
    {"A&bandonner", 3, csTransparentSilver},
    {"&Réessayer", 4, csNeoDesert},
    {"I&gnorer", 5, csNeoRose},
    {"&Tous", 12, csTransparentSilver},
    {"Non pour tous", 13, csTransparentSilver},
    {"Oui pour tous", 14, csTransparentSilver},
    {"Aide", 0, csTransparentSilver},
    {"Fermer", 8, csTransparentSilver},
};

QString lines(QString text)
{
    // The pair goes first; otherwise "\r\n" would become two line breaks in the second
    // replacement.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QRect screenRect()
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry();
    // Keeps the size computations going when Qt reports no primary screen.
    return QRect(0, 0, 1024, 768);
}

QFont messageFont()
{
    QFont f = QApplication::font("QMessageBox");
    f.setPointSize(9);
    return f;
}

QImage kindIcon(int kind, int size)
{
    QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
    switch (kind) {
    case 0:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case 1:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    case 2:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    case 3:
        sp = QStyle::SP_MessageBoxQuestion;
        break;
    default: {
        // Kinds outside 0 to 3 show the program's own icon: the window icon if set, else the
        // APPICON resource, else the information icon chosen at the top.
        if (!QApplication::windowIcon().isNull())
            return QApplication::windowIcon().pixmap(size, size).toImage();
        const QImage own = LoadResourcePicture(QStringLiteral("APPICON"));
        if (!own.isNull())
            return own.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    }
    return QApplication::style()->standardIcon(sp).pixmap(size, size).toImage();
}

// Width of a button caption drawn centred and word-wrapped within half the screen.
int captionWidth(const QFontMetrics &fm, const QString &caption)
{
    // The zero height does not limit the result, as the rectangle grows downwards; only the width
    // makes the text wrap. The mnemonic flag keeps the ampersand out of the measure. A short
    // caption such as "&OK" still gets at least 50.
    const QRect r = fm.boundingRect(QRect(0, 0, screenRect().width() / 2, 0),
                                    Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
    return std::max(r.width(), 50);
}

TqoHeader *makeHeader(QDialog *form, int height, bool bold)
{
    auto *header = new TqoHeader(form);
    header->setObjectName(QStringLiteral("Header"));
    // The width is read from the form once, so the form must have its final size before this is
    // called.
    header->setGeometry(0, 0, form->width(), height);
    QPalette pal = header->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(pal);
    QFont f = header->font();
    f.setBold(bold);
    header->setFont(f);
    header->setColorFace(clWhite);
    header->setColorGrad(clWhite);
    header->setColorLight(clGreen);
    header->setColorDark(clGreen);
    header->setOuterBorders(TqoBorders(bkLeft | bkTop | bkRight));
    header->setCaption(AppTitle);
    header->setAlignment(taLeftJustify);
    return header;
}

// Keys that come closer together than this are typed by a machine (a scanner's burst), not
// by someone who read the message.
constexpr qint64 HeldKeysMs = 1500;

// The message and input forms: the window's close box gives 2, and Esc does nothing
// unless a cancel button takes it.
class TMessageForm : public QDialog
{
public:
    explicit TMessageForm(QWidget *parent) : QDialog(parent) {}

    // A message that keys meant for the window behind it must not close unseen: every key is
    // taken by the message, and Enter, Space or Esc close it only once the keys have stopped
    // for a moment and the message has been on screen that long; a click on its button always
    // does. Nothing typed meanwhile reaches the window behind.
    void HoldKeys()
    {
        // The form itself must be able to take the focus, since MsgDlg gives it none of its
        // buttons while keys are held. The clock starts here, so the first key is measured from
        // the building of the form.
        m_holdKeys = true;
        setProperty("holdsKeys", true);
        setFocusPolicy(Qt::StrongFocus);
        m_quiet.start();
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (m_holdKeys) {
            e->accept();
            // Both the wait since the last key and a fresh press are needed. With keys at 1000,
            // 2400 and 4000 ms, the second comes after 1400 ms and is refused, the third after
            // 1600 ms and may close the form.
            const bool settled = m_quiet.elapsed() >= HeldKeysMs && !e->isAutoRepeat();
            // Restarted by refused keys as well, so a steady burst never lets one of its own keys
            // through.
            m_quiet.restart();
            const int key = e->key();
            if (settled && e->modifiers() == Qt::NoModifier &&
                (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
                 key == Qt::Key_Escape))
                done(1);
            return;
        }
        // QDialog would answer Escape by calling reject(); taking the key here keeps the form
        // open.
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    bool event(QEvent *e) override
    {
        // No shortcut of the button's caption closes it either.
        if (m_holdKeys && e->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which
            // keyPressEvent then judges, instead of firing a shortcut.
            e->accept();
            return true;
        }
        return QDialog::event(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // The same number as "&Annuler", so callers need not tell the close box from that button.
        // The base class then goes through reject(), which gives 2 as well.
        setResult(2);
        QDialog::closeEvent(e);
    }
    void reject() override { done(2); }

private:
    bool m_holdKeys = false;
    QElapsedTimer m_quiet;
};

// Blue marks the button that Enter presses: the default takes the sky look, and the
// button whose own look is sky ("&Non") gives it up when it is not the default.
TColorScheme ButtonScheme(int bit, int defaultBit)
{
    // With Oui and Non and Oui as default, Oui turns sky and Non silver; with Non as default, Non
    // is sky and Oui keeps its own silver.
    if (bit == defaultBit)
        return csNeoSky;
    return kButtons[bit].scheme == csNeoSky ? csNeoSilver : kButtons[bit].scheme;
}

void centre(QDialog *form)
{
    const QRect s = screenRect();
    // The screen's origin is added because a primary screen need not start at 0, 0. The form must
    // already have its size.
    form->move(s.x() + (s.width() - form->width()) / 2, s.y() + (s.height() - form->height()) / 2);
}

} // namespace

TMessageLabel::TMessageLabel(QWidget *parent) : QLabel(parent)
{
    // Messages may hold characters such as "<", which automatic format detection could take for
    // markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

// Copies the whole text to the clipboard, so that a message can be pasted elsewhere; any mouse
// press on the label does it.
void TMessageLabel::ClickNow()
{
    QApplication::clipboard()->setText(text());
}

void TMessageLabel::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    ClickNow();
}

// Buttons holds one bit per entry of kButtons, with an optional default in the bits above them.
// While the program is being ended nothing is shown, and the answer is the most cautious one in
// the set: Cancel (2), then No (7), else 1.
int MsgDlg(const QString &Text, int Kind, int Buttons)
{
    // The program is ending from outside: nobody is there to answer.
    if (QuitSignals::requested())
        return (Buttons & mbCancel) ? 2 : (Buttons & mbNo) ? 7 : 1;

    TMessageForm form(QApplication::activeWindow());
    form.setObjectName(QStringLiteral("MsgDlg"));
    // The message of a lost server comes in the middle of typing (a scanner ringing a burst):
    // the keys that follow are not its answer.
    const bool holdKeys = IsServerLossText(Text) && Buttons == mbOK;
    if (holdKeys)
        form.HoldKeys();
    form.setWindowTitle(AppTitle);
    form.setFont(messageFont());
    const QFontMetrics fm(form.font());
    const QRect screen = screenRect();
    const QString text = lines(Text);

    // Default and cancel buttons; a default asked for in the set's high bits comes first.
    const int askedDefault = ((Buttons >> 12) & 0xF) - 1;
    // Bits 12 to 15, read just above, hold the default's bit number plus one: 2 there means bit 1,
    // "&Non", and 0 means none was asked for. They must be read before this mask removes them.
    Buttons &= 0xFFF;
    // An asked default that is not in the set is ignored, and OK, Yes and Retry are tried in that
    // order. The cancel button is sought as Cancel, No, then OK. Yes with No thus gives default
    // bit 0 and cancel bit 1. -1 means no such button.
    int defaultBit = -1, cancelBit = -1;
    if (askedDefault >= 0 && (Buttons & (1 << askedDefault)))
        defaultBit = askedDefault;
    else if (Buttons & mbOK)
        defaultBit = 2;
    else if (Buttons & mbYes)
        defaultBit = 0;
    else if (Buttons & mbRetry)
        defaultBit = 5;
    if (Buttons & mbCancel)
        cancelBit = 3;
    else if (Buttons & mbNo)
        cancelBit = 1;
    else if (Buttons & mbOK)
        cancelBit = 2;

    // Button widths and their total.
    int widths[12] = {};
    // Each button adds the 10 that the placing loop below uses up again (8 of extra width and a
    // gap of 2), so the two must change together. Two buttons of width 50 give 50 + 60 + 60 = 170.
    int total = 50;
    for (int bit = 0; bit < 12; ++bit)
        if (Buttons & (1 << bit)) {
            widths[bit] = captionWidth(fm, QString::fromUtf8(kButtons[bit].caption));
            total += widths[bit] + 10;
        }

    // Text size: long lines wrap at five eighths of the screen, so the box and its buttons stay
    // on the screen; a text taller than the screen scrolls in its box.
    const QRect measured = fm.boundingRect(QRect(0, 0, screen.width() * 5 / 8, 0), Qt::TextWordWrap, text);
    // The minimums keep a short message from making a tiny box: with a lone OK button the form is
    // then 167 + 65 = 232 wide and 81 + 126 = 207 high.
    int textWidth = std::max(measured.width(), 167);
    const int textHeight = std::max(measured.height(), 81);
    int visibleHeight = textHeight;
    // On a screen 1080 high the visible text stops at 930, which makes the form 1056 high. The
    // extra 20 leaves room for the vertical scroll bar.
    if (textHeight > screen.height() - 150) {
        visibleHeight = screen.height() - 150;
        textWidth += 20;
    }
    const int clientWidth = std::max(textWidth + 65, total);
    const int clientHeight = visibleHeight + 126;
    form.setFixedSize(clientWidth, clientHeight);

    TqoHeader *header = makeHeader(&form, 50, false);
    header->setPicture(kindIcon(Kind, 32));
    // What the icon says, for a screen reader.
    static const char *const kindNames[] = {"Avertissement", "Erreur", "Information", "Confirmation",
                                            "Message"};
    // A kind outside 0 to mtCustom is named like mtCustom, which keeps the index inside the table.
    header->setAccessibleName(
        QString::fromLatin1(kindNames[Kind >= 0 && Kind <= mtCustom ? Kind : mtCustom]));

    auto *box = new QScrollArea(&form);
    box->setObjectName(QStringLiteral("ScrollBox"));
    box->setFrameShape(QFrame::NoFrame);
    box->setGeometry(40, 66, textWidth + 10, visibleHeight);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto *inner = new QWidget;
    inner->setAutoFillBackground(true);
    QPalette pal = inner->palette();
    pal.setColor(QPalette::Window, clBtnFace);
    inner->setPalette(pal);
    box->viewport()->setAutoFillBackground(true);
    box->viewport()->setPalette(pal);
    auto *label = new TMessageLabel(inner);
    label->setObjectName(QStringLiteral("Message"));
    label->setWordWrap(true);
    label->setText(text);
    // The label takes the measured size and not the raised minimums, while the inner widget is at
    // least as high as the box: a text 40 high sits at the top of 81. A taller text makes the
    // inner widget outgrow the box, and so it scrolls.
    label->setGeometry(5, 0, std::max(measured.width(), 1) + 2, measured.height());
    inner->resize(label->width() + 5, std::max(measured.height(), visibleHeight));
    box->setWidget(inner);

    auto *separator = new QFrame(&form);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(50, visibleHeight + 71, clientWidth - 53, 2);

    TqoButton *created[12] = {};
    // Created in rising bit order, which gives the Tab order, but placed below from the right edge
    // in falling order, so that lower bits stand further left and Tab moves from left to right.
    for (int bit = 0; bit < 12; ++bit) {
        if (!(Buttons & (1 << bit)))
            continue;
        auto *b = new TqoButton(QString::fromUtf8(kButtons[bit].caption), &form);
        b->setObjectName(QStringLiteral("Button%1").arg(kButtons[bit].result));
        b->setColorScheme(ButtonScheme(bit, defaultBit));
        if (kButtons[bit].scheme == csTransparentSilver && bit != defaultBit)
            b->setColorFocusRect(clBlack);
        b->setModalResult(kButtons[bit].result);
        // While keys are held no button is default or cancel and none takes the focus, so keys can
        // close the form only through keyPressEvent.
        b->setDefault(bit == defaultBit && !holdKeys);
        b->setCancel(bit == cancelBit && !holdKeys);
        if (holdKeys)
            b->setFocusPolicy(Qt::NoFocus);
        created[bit] = b;
    }
    int x = clientWidth - 3;
    for (int bit = 11; bit >= 0; --bit) {
        if (!created[bit])
            continue;
        const int w = widths[bit] + 8;
        x -= w + 2;
        created[bit]->setGeometry(x, visibleHeight + 71 + 2 + 4, w, 40);
    }
    // The focus goes to the default button, else to the leftmost one, but to the form itself while
    // keys are held, so that it receives them.
    QWidget *first = defaultBit >= 0 ? created[defaultBit] : nullptr;
    for (int bit = 0; bit < 12 && !first; ++bit)
        first = created[bit];
    if (holdKeys)
        first = &form;
    if (first)
        first->setFocus();
    centre(&form);
    return form.exec();
}

void ShowMsg(const QString &Text)
{
    MsgDlg(Text, mtCustom, mbOK);
}

// Builds the form without running it. The caller owns it, runs it and reads the line edit named
// "Edit"; the form ends with 1 for OK and 2 for cancel or the close box.
QDialog *AskTextDlg(const QString &Prompt, const QString &Value)
{
    auto *form = new TMessageForm(QApplication::activeWindow());
    form->setObjectName(QStringLiteral("AskTextDlg"));
    form->setWindowTitle(AppTitle);
    form->setFont(messageFont());
    const QFontMetrics fm(form->font());
    const QRect screen = screenRect();
    const QString prompt = lines(Prompt);

    const int okWidth = captionWidth(fm, QStringLiteral("&OK"));
    const int cancelWidth = captionWidth(fm, QStringLiteral("&Annuler"));
    const int total = 50 + okWidth + 10 + cancelWidth + 10;
    const QRect measured = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap, prompt);
    const int promptWidth = std::max(measured.width(), 167);
    // Capped so that the edit line and the buttons below the prompt stay on the screen.
    const int promptHeight = std::min(measured.height(), screen.height() - 150);
    const int clientWidth = std::max(promptWidth + 55, total);
    form->setFixedSize(clientWidth, promptHeight + 128);

    makeHeader(form, 40, true);
    auto *label = new TMessageLabel(form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    label->setText(prompt);
    label->setGeometry(50, 48, promptWidth, promptHeight);
    auto *icon = new QLabel(form);
    icon->setPixmap(QPixmap::fromImage(kindIcon(mtConfirmation, 32)));
    icon->setGeometry(4, 52, 32, 32);

    // The rows below hang on this position. A prompt 20 high fills 48 to 68, the edit line starts
    // at 73, the separator is at 98 and the buttons run from 104 to 134, in a form 148 high.
    const int sepTop = promptHeight + 78;
    auto *separator = new QFrame(form);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(50, sepTop, clientWidth - 53, 2);
    auto *edit = new QLineEdit(Value, form);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setGeometry(50, sepTop - 25, clientWidth - 53, edit->sizeHint().height());

    auto *ok = new TqoButton(QStringLiteral("&OK"), form);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setModalResult(1);
    ok->setDefault(true);
    ok->setColorScheme(csNeoSilver);
    auto *cancel = new TqoButton(QStringLiteral("&Annuler"), form);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setModalResult(2);
    cancel->setCancel(true);
    cancel->setColorScheme(csTransparentSky);
    cancel->setColorFocusRect(clBlack);
    int x = clientWidth - 3;
    // Placed from the right edge like the buttons in MsgDlg, cancel first, so that OK ends up on
    // its left.
    x -= cancelWidth + 8 + 2;
    cancel->setGeometry(x, sepTop + 6, cancelWidth + 8, 30);
    x -= okWidth + 8 + 2;
    ok->setGeometry(x, sepTop + 6, okWidth + 8, 30);
    QWidget::setTabOrder(edit, ok);
    QWidget::setTabOrder(ok, cancel);
    edit->setFocus();
    edit->selectAll();
    centre(form);
    return form;
}

// Value is the initial text and is overwritten only on OK; after a cancel, or while the program is
// ending, it keeps its content. An empty text confirmed with OK still returns true.
bool AskText(const QString &Prompt, QString &Value)
{
    if (QuitSignals::requested())
        return false;
    std::unique_ptr<QDialog> form(AskTextDlg(Prompt, Value));
    if (form->exec() != 1)
        return false;
    // Found by the object name that AskTextDlg gives it, so the two names must stay the same.
    Value = form->findChild<QLineEdit *>(QStringLiteral("Edit"))->text();
    return true;
}

void InstallMessageHooks()
{
    MsgDlgHook = [](const QString &text, int kind, int buttons) { return MsgDlg(text, kind, buttons); };
    // A handler that is already set stays in place, so a caller that wants its own must set it
    // before this runs.
    if (!CurrentGuardHandler())
        SetGuardHandler([](std::exception_ptr e) {
            // An abort is a silent stop: nothing is shown for it.
            if (IsAbort(e))
                return;
            bool news = false;
            try {
                // Rethrown only to learn its type: EInformation gets the information icon,
                // anything else the error one. Both catches end here, so nothing leaves the
                // handler by this way.
                std::rethrow_exception(e);
            } catch (const EInformation &) {
                news = true;
            } catch (...) {
            }
            // An exception that yields no text opens no box.
            if (const QString text = ExceptionText(e); !text.isEmpty())
                MsgDlg(text, news ? mtInformation : mtError, mbOK);
        });
}
