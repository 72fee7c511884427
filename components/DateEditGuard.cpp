#include "components/DateEditGuard.h"

#include "components/qoHooks.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace
{

constexpr int WarningKind = 0;
constexpr int OkButton = 0x4;

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// The date edits whose typing is watched: a day, then a month, then a year, and no time.
QDateEdit *watchedEdit(QObject *Object)
{
    auto *e = qobject_cast<QDateEdit *>(Object);
    if (!e && Object && Object->parent())
        e = qobject_cast<QDateEdit *>(Object->parent());
    if (!e)
        return nullptr;
    const QString f = e->displayFormat();
    const qsizetype d = f.indexOf(QLatin1Char('d')), m = f.indexOf(QLatin1Char('M')),
                    y = f.indexOf(QLatin1Char('y'));
    if (d != 0 || m < d || y < m || f.contains(QLatin1Char('h')) || f.contains(QLatin1Char('H')))
        return nullptr;
    return e;
}

class TDateEditGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::FocusIn:
            if (QDateEdit *e = watchedEdit(Watched); e && Watched == e) {
                const auto reason = static_cast<QFocusEvent *>(Event)->reason();
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                    begin(e);
            }
            break;
        case QEvent::FocusOut:
            if (QDateEdit *e = watchedEdit(Watched); e && Watched == e) {
                const auto reason = static_cast<QFocusEvent *>(Event)->reason();
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                    !settle(e, false))
                    QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
            }
            break;
        case QEvent::ShortcutOverride:
            if (QDateEdit *e = watchedEdit(Watched); e && Watched == e) {
                // A command key (Valider, a navigator key) acts on the date as it is: the date
                // typed is settled first, and a refused one keeps the key from acting.
                auto *k = static_cast<QKeyEvent *>(Event);
                const bool command = (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
                                     (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35);
                if (command && !settle(e, false)) {
                    Event->accept();
                    return true;
                }
            }
            break;
        case QEvent::KeyPress:
            if (QDateEdit *e = watchedEdit(Watched); e && Watched == e)
                return keyPressed(e, static_cast<QKeyEvent *>(Event));
            break;
        case QEvent::MouseButtonPress:
            // A click elsewhere (a button of the window) acts on the date as it is.
            if (QDateEdit *e = watchedEdit(QApplication::focusWidget()); e && m_states.contains(e)) {
                auto *w = qobject_cast<QWidget *>(Watched);
                const bool inside = w && (w == e || e->isAncestorOf(w) || (w->window() != e->window()));
                if (!inside && !settle(e, false))
                    return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct State {
        QPointer<QDateEdit> Edit;
        QDate Before;
        QString Typed;
    };

    void begin(QDateEdit *e)
    {
        if (!m_states.contains(e))
            connect(e, &QObject::destroyed, this, [this, e] { m_states.remove(e); });
        m_states.insert(e, {e, e->date(), QString()});
    }

    bool keyPressed(QDateEdit *e, QKeyEvent *k)
    {
        if (!m_states.contains(e))
            begin(e);
        State &s = m_states[e];
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Refused, the key does not move on: the operator types the date again here.
            return !settle(e, false);
        }
        if (key == Qt::Key_Backspace) {
            s.Typed.chop(1);
            return false;
        }
        const QString t = k->text();
        if (t.size() != 1 || !(t.at(0).isDigit() || isSeparator(t.at(0))) ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Moving among the parts or stepping them: what was typed is no longer one date.
            if (!t.isEmpty() || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Delete)
                s.Typed.clear();
            return false;
        }
        s.Typed += t;
        // The last digit of a year of four is the end of a date: it is settled at once, the
        // key taken here so that the edit's own guess never shows.
        if (ReadTypedDate(s.Typed, true).Complete) {
            settle(e, true);
            return true;
        }
        return false;
    }

    // Takes the date typed when it exists, or refuses it. False when it was refused.
    bool settle(QDateEdit *e, bool FourDigitYearOnly)
    {
        auto it = m_states.find(e);
        if (it == m_states.end() || it->Typed.isEmpty())
            return true;
        const QString typed = it->Typed;
        const TTypedDate d = ReadTypedDate(typed, FourDigitYearOnly);
        if (!d.Complete)
            return true;
        it->Typed.clear();
        if (!d.Date.isValid() || d.Date < e->minimumDate() || d.Date > e->maximumDate()) {
            const QDate before = it->Before;
            e->setDate(before);
            if (auto *line = e->findChild<QLineEdit *>())
                line->selectAll();
            const QString said =
                d.Date.isValid()
                    ? QStringLiteral("La date « %1 » est hors des dates permises (du %2 au %3) : la date "
                                     "précédente est gardée.")
                          .arg(typed, e->minimumDate().toString(QStringLiteral("dd/MM/yyyy")),
                               e->maximumDate().toString(QStringLiteral("dd/MM/yyyy")))
                    : ImpossibleDateText(typed);
            AskUser(said, WarningKind, OkButton);
            return false;
        }
        e->setDate(d.Date);
        it->Before = d.Date;
        return true;
    }

    QHash<QDateEdit *, State> m_states;
};

} // namespace

TTypedDate ReadTypedDate(const QString &Typed, bool FourDigitYearOnly)
{
    QStringList parts;
    QString part;
    for (const QChar c : Typed) {
        if (isSeparator(c)) {
            parts << part;
            part.clear();
        } else if (c.isDigit()) {
            part += c;
        } else {
            return {};
        }
    }
    parts << part;
    if (parts.size() == 1) {
        // Without separators: ddmmyyyy, or ddmmyy.
        const QString all = parts.first();
        if (all.size() == 8)
            parts = {all.left(2), all.mid(2, 2), all.mid(4)};
        else if (all.size() == 6 && !FourDigitYearOnly)
            parts = {all.left(2), all.mid(2, 2), all.mid(4)};
        else
            return {};
    }
    if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].isEmpty() ||
        parts[1].size() > 2)
        return {};
    const QString year = parts[2];
    if (year.size() != 4 && (FourDigitYearOnly || year.size() != 2))
        return {};
    int y = year.toInt();
    if (year.size() == 2)
        y += 2000;
    return {true, QDate(y, parts[1].toInt(), parts[0].toInt())};
}

QString ImpossibleDateText(const QString &Typed)
{
    // Figures typed without separators are quoted as the calendar writes a date.
    QString shown = Typed;
    if ((shown.size() == 8 || shown.size() == 6) &&
        std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isDigit(); }))
        shown = shown.left(2) + u'/' + shown.mid(2, 2) + u'/' + shown.mid(4);
    return QStringLiteral("La date « %1 » n'existe pas : la date précédente est gardée.").arg(shown);
}

void InstallDateEditGuard()
{
    static TDateEditGuard *guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new TDateEditGuard(qApp);
    qApp->installEventFilter(guard);
}
