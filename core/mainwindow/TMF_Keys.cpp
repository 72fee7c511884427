#include "core/mainwindow/TMF.h"
#include "core/datamodule/Globals.h"

#include "core/mainwindow/Application.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/Ribbon.h"

#include "components/qoSpeedButton.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace
{
constexpr Qt::KeyboardModifiers ShiftMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool CtrlAlone(Qt::KeyboardModifiers m)
{
    return (m & ShiftMask) == Qt::ControlModifier;
}
} // namespace

NavigatorLink *TMF::BarNavigator() const
{
    return m_barNavigatorObject ? m_barNavigator : nullptr;
}

void TMF::SetNavigator(QObject *Navigator)
{
    if (!Navigator)
        return;
    NavigatorLink *link = AsNavigatorLink(Navigator);
    if (!link)
        return;
    if (CurrentSheet)
        CurrentSheet->Navigator = Navigator;
    if (NavigatorLink *old = BarNavigator(); old && old != link)
        old->SetButtonSetChangedHandler(nullptr);
    m_barNavigatorObject = Navigator;
    m_barNavigator = link;
    link->SetButtonSetChangedHandler([this] { ButtonSetChanged(); });
    ButtonSetChanged();
}

void TMF::UnbindNavigatorBar()
{
    if (NavigatorLink *old = BarNavigator())
        old->SetButtonSetChangedHandler(nullptr);
    m_barNavigatorObject = nullptr;
    m_barNavigator = nullptr;
    ShortCuts->DisableButtons();
}

void TMF::ButtonSetChanged()
{
    // The company's currency text when it has one, else the locale's.
    QString currency;
    DataSetAccess *ds = DataSets();
    if (TDataSet *company = ds ? ds->Shared(QStringLiteral("Entreprise")) : nullptr)
        currency = ds->FieldValue(company, QStringLiteral("CURRENCY")).toString().trimmed();
    CurrencyString = currency.isEmpty() ? QLocale().currencySymbol() : currency;

    NavigatorLink *nav = BarNavigator();
    if (!nav) {
        ShortCuts->LayoutButtons(0, 0);
        return;
    }
    ShortCuts->LayoutButtons(nav->VisibleBtns(), nav->ActiveButtons());
}

void TMF::Executer(int Tag)
{
    if (NavigatorLink *nav = BarNavigator())
        nav->ChData(Tag);
}

bool TMF::PreviewKey(QObject *receiver, QKeyEvent *event)
{
    auto *w = qobject_cast<QWidget *>(receiver);
    if (!w || !isEnabled() || !isVisible())
        return false;
    if (w != this && !isAncestorOf(w))
        return false;

    if (event->type() == QEvent::KeyRelease) {
        // The active window's key-up handler sees the keys of the whole main window.
        QWidget *form = CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr;
        if (form && w != form && !form->isAncestorOf(w)) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                           event->isAutoRepeat(), ushort(event->count()));
            QCoreApplication::sendEvent(form, &copy);
        }
        return false;
    }

    int key = event->key();
    // Enter goes to the control and its window first: keyPressEvent moves on to the next
    // field only when nobody took it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return false;
    // A function key that the focused control or its window claimed is theirs (a window
    // answering F2 to F12 itself, as the till does).
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35 && Application::KeyClaimed(receiver, event))
        return false;
    FormKeyDown(key, event->modifiers());
    return key == 0;
}

void TMF::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A control or window that moved the focus itself has answered Enter.
        QObject *pressedIn = Application::KeyReceiver();
        if (pressedIn && pressedIn != QApplication::focusWidget()) {
            event->accept();
            return;
        }
        if (EnterMovesOn(event->modifiers())) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TMF::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // 1. The navigator's keys.
    if (NavigatorLink *nav = BarNavigator(); nav && nav->HasDataSource())
        nav->LaTouche(m_barNavigatorObject, Key, Shift);
    if (Key == 0)
        return;

    // 2. Ctrl+F6 closes the active window (never the home screen).
    if (Key == Qt::Key_F6 && CtrlAlone(Shift) && CurrentSheet) {
        Key = 0;
        QCursor::setPos(ShortCuts->CloseBtn->mapToGlobal(QPoint(0, 0)));
        FreeW();
        return;
    }

    // 3. Ctrl+R: the customer payments, then the supplier payments, where allowed.
    if (Key == Qt::Key_R && CtrlAlone(Shift)) {
        Key = 0;
        const bool treasury = MainTab->IsPageVisible(QStringLiteral("tbTresorerie"));
        for (const char *name : {"regClt", "regFr"}) {
            auto *b = findChild<QToolButton *>(QString::fromLatin1(name));
            if (!b || !b->isEnabled() || b->isHidden() || !treasury)
                continue;
            try {
                RunCommand(b->property("Command").toString(), b);
            } catch (...) {
            }
        }
        return;
    }

    // 4. Enter moves on to the next field, unless the control answers it itself.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        if (EnterMovesOn(Shift))
            Key = 0;
    }
}

namespace
{
// Whether a slot listens to a signal of the object: QObject keeps the question protected.
struct SignalPeek : QObject {
    using QObject::isSignalConnected;
};
template <class Sender, class Signal> bool Listened(Sender *s, Signal signal)
{
    return s && static_cast<SignalPeek *>(static_cast<QObject *>(s))
                    ->isSignalConnected(QMetaMethod::fromSignal(signal));
}
} // namespace

bool TMF::AnswersEnterItself(QWidget *c, Qt::KeyboardModifiers Shift)
{
    // Memos keep Enter for their new lines; a rich-text note moves on with Ctrl or Alt.
    if (qobject_cast<QPlainTextEdit *>(c))
        return true;
    if (qobject_cast<QTextEdit *>(c) && !(Shift & (Qt::ControlModifier | Qt::AltModifier)))
        return true;
    if (c->property("Tag").toInt() == 1000)
        return true;
    for (QWidget *w = c; w && !w->isWindow(); w = w->parentWidget()) {
        // A control with a key handler of its own.
        if (w->property("OwnKeyHandler").toBool())
            return true;
        // A grid and its cell editors handle their own keys.
        if (qobject_cast<QAbstractItemView *>(w))
            return true;
        if (qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QScrollArea *>(w) &&
            !qobject_cast<QTextEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w))
            return true;
        if (w != c)
            continue;
        // A field whose Enter is listened to: a line, a number, a list that acts on Enter.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (auto *combo = qobject_cast<QComboBox *>(edit->parentWidget()))
                return Listened(combo, &QComboBox::activated) || Listened(combo, &QComboBox::textActivated);
            if (Listened(edit, &QLineEdit::returnPressed))
                return true;
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                return spin->property("OwnKeyHandler").toBool();
        }
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            if (auto *edit = spin->findChild<QLineEdit *>();
                edit && Listened(edit, &QLineEdit::returnPressed))
                return true;
        }
    }
    // An open drop-down keeps Enter to close it.
    if (auto *combo = qobject_cast<QComboBox *>(c); combo && combo->view() && combo->view()->isVisible())
        return true;
    if (auto *dt = qobject_cast<QDateTimeEdit *>(c);
        dt && dt->calendarWidget() && dt->calendarWidget()->isVisible())
        return true;
    return false;
}

bool TMF::EnterMovesOn(Qt::KeyboardModifiers Shift)
{
    QWidget *c = QApplication::focusWidget();
    if (!c || (c != this && !isAncestorOf(c)))
        return false;
    if (AnswersEnterItself(c, Shift))
        return false;

    // The next enabled and visible tab stop within the main window.
    QWidget *next = nullptr;
    for (QWidget *w = c->nextInFocusChain(); w && w != c; w = w->nextInFocusChain()) {
        if (w != this && !isAncestorOf(w))
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (!w->isEnabled() || !w->isVisible())
            continue;
        next = w;
        break;
    }
    if (!next)
        return true;
    try {
        FocusAndSelect(next);
    } catch (...) {
    }
    return true;
}
