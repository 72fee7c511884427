/*
 * Asks for a period, or for an end date alone when Tag is not 0. The caller first gives the
 * company's range, the fiscal year and the working date, and sets Tag; each showing then runs
 * FormShow, which renews the bounds and proposes the fiscal year. The month menu fills the dates
 * from the same year. OKClick checks the order and ends with 1, Annuler ends with 2, and done puts
 * Tag back to 0.
 */
#include "core/dialogs/TwoDates.h"
#include "platform/Guard.h"

#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "components/qoHooks.h"
#include "platform/Exceptions.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

TDeuxDates *DeuxDates = nullptr;

TDeuxDates::TDeuxDates(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DeuxDates"));
    setWindowTitle(QStringLiteral("Sélectionnez deux dates"));
    // Today's year and date serve until SetFiscalYear and SetWorkingDate replace them.
    m_year = QDate::currentDate().year();
    m_workingDate = QDate::currentDate();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    buildHeader(lay);
    lay->addWidget(buildDates());
    lay->addLayout(buildButtons());
    buildMonthsMenu();

    // OK has no modal result of its own: OKClick decides whether to close. When it throws, done(1)
    // is not reached and the dialog stays open for a correction.
    connect(OK, &TqoButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(GMSButton1, &TqoButton::clicked, this, &TDeuxDates::GMSButton1Click);
    eDebut->installEventFilter(this);
    setTabOrder(eDebut, eFin);
    setTabOrder(eFin, OK);
    setTabOrder(OK, Annuler);
    setTabOrder(Annuler, GMSButton1);
}

void TDeuxDates::buildHeader(QVBoxLayout *lay)
{
    Header = new TqoHeader(this);
    Header->setColorScheme(csSky);
    QFont hf = font();
    hf.setBold(true);
    Header->setFont(hf);
    Header->setCaption(QStringLiteral("Sélectionnez deux dates"));
    Header->setFixedHeight(26);
    lay->addWidget(Header);
}

QWidget *TDeuxDates::buildDates()
{
    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(10, 8, 10, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    BeginLabel = new QLabel(QStringLiteral("Date de début :"), body);
    eDebut = new TDateEdit(body);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    Label2 = new QLabel(QStringLiteral("Date de la fin :"), body);
    eFin = new TDateEdit(body);
    eFin->setObjectName(QStringLiteral("eFin"));
    eDebut->setMinimumWidth(110);
    eFin->setMinimumWidth(110);
    grid->addWidget(BeginLabel, 0, 0);
    grid->addWidget(eDebut, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(eFin, 1, 1);
    return body;
}

QHBoxLayout *TDeuxDates::buildButtons()
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 4, 10, 8);
    bar->setSpacing(4);
    GMSButton1 = new TqoButton(QStringLiteral("Mois"), this);
    GMSButton1->setObjectName(QStringLiteral("GMSButton1"));
    GMSButton1->setColorScheme(csNeoDesert);
    OK = new TqoButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setColorScheme(csNeoSilver);
    OK->setDefault(true);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setColorScheme(csNeoSky);
    Annuler->setCancel(true);
    Annuler->setModalResult(2);
    for (TqoButton *b : {GMSButton1, OK, Annuler})
        b->setFixedSize(62, 25);
    bar->addWidget(GMSButton1);
    bar->addStretch(1);
    bar->addWidget(OK);
    bar->addWidget(Annuler);
    return bar;
}

void TDeuxDates::buildMonthsMenu()
{
    MonthsMenu = new QMenu(this);
    static const char *months[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                   "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
    for (int m = 1; m <= 12; ++m) {
        QAction *a = MonthsMenu->addAction(QString::fromUtf8(months[m - 1]));
        a->setData(m);
        // The month is captured by value, 1 to 12, as TheMonth expects; only the array of names
        // counts from 0.
        connect(a, &QAction::triggered, this, [this, m] { TheMonth(m); });
    }
    MonthsMenu->addSeparator();
    QAction *today = MonthsMenu->addAction(QStringLiteral("Aujourd'hui"));
    connect(today, &QAction::triggered, this, &TDeuxDates::Aujourdhui1Click);
}

// The lower bound is a full date, the upper one only a year. They reach the two edits at the next
// FormShow, not at once.
void TDeuxDates::SetCompanyRange(const QDate &debut, int fin)
{
    m_debut = debut;
    m_fin = fin;
}

void TDeuxDates::SetFiscalYear(int year)
{
    m_year = year;
}

void TDeuxDates::SetWorkingDate(const QDate &date)
{
    m_workingDate = date;
}

QDate TDeuxDates::RangeStart() const
{
    return m_debut;
}

// The last day of the closing year, so 2024 gives 31 December 2024. A year of 0 or less means that
// no end is known and gives an invalid date.
QDate TDeuxDates::RangeEnd() const
{
    return m_fin > 0 ? QDate(m_fin, 12, 31) : QDate();
}

// The later of 1 January and the company's first day. For year 2024, a company begun on 1 April
// 2024 gives 1 April, and one begun in 2020 gives 1 January 2024.
QDate TDeuxDates::FiscalYearStart() const
{
    const QDate first(m_year, 1, 1);
    return m_debut.isValid() && m_debut > first ? m_debut : first;
}

QDate TDeuxDates::FiscalYearEnd() const
{
    return QDate(m_year, 12, 31);
}

// Runs at every showing, so dates typed the time before are replaced by the fiscal year's. With
// Tag other than 0 the start edit and its label are hidden, and the start date is left untouched.
void TDeuxDates::FormShow()
{
    const bool both = Tag == 0;
    BeginLabel->setVisible(both);
    eDebut->setVisible(both);
    for (TDateEdit *e : {eDebut, eFin}) {
        e->setMinDate(RangeStart());
        e->setMaxDate(RangeEnd());
    }
    if (both)
        eDebut->setDate(FiscalYearStart());
    eFin->setDate(FiscalYearEnd());
    // Hiding or showing the start row changes the height, so the size is settled before the
    // centring uses it.
    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    (both ? eDebut : eFin)->setFocus();
    (both ? eDebut : eFin)->selectAll();
}

void TDeuxDates::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TDeuxDates::OKClick()
{
    // isVisibleTo tells whether the start edit takes part in the question. With an end date alone,
    // nothing is checked here.
    if (eDebut->isVisibleTo(this)) {
        const QDate start = eDebut->Date(), end = eFin->Date();
        // The end date is required, the start date may be empty. Equal dates pass, while 5 March
        // to 4 March is refused.
        if (!end.isValid() || (start.isValid() && end < start))
            throw Exception(
                QStringLiteral("La date de début doit être inférieure ou égale à celle de la fin"));
    }
    done(1);
}

void TDeuxDates::GMSButton1Click()
{
    // popup() returns at once; the choice arrives later through the actions' triggered signals.
    MonthsMenu->popup(GMSButton1->mapToGlobal(QPoint(0, 0)));
}

// Uses the fiscal year, not the year typed in the edits. February with m_year 2024 gives 1 to 29
// February, as daysInMonth counts leap years. With the start hidden, only the month's last day is
// set.
void TDeuxDates::TheMonth(int month)
{
    const QDate first(m_year, month, 1);
    if (eDebut->isVisibleTo(this))
        eDebut->setDate(first);
    eFin->setDate(QDate(m_year, month, first.daysInMonth()));
}

// Sets the working date given by the caller, which may differ from the calendar's today. A hidden
// start edit is filled as well, without effect on OKClick, which reads it only when it is shown.
void TDeuxDates::Aujourdhui1Click()
{
    eDebut->setDate(m_workingDate);
    eFin->setDate(m_workingDate);
}

// Fills in only an emptied start date, with the lower bound if there is one, otherwise with the
// start of the fiscal year. Text that is present is left alone, even if it is not a date.
void TDeuxDates::eDebutExit()
{
    if (eDebut->text().trimmed().isEmpty())
        eDebut->setDate(eDebut->MinDate().isValid() ? eDebut->MinDate() : FiscalYearStart());
}

bool TDeuxDates::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == eDebut && event->type() == QEvent::FocusOut)
        eDebutExit();
    // The event is passed on, so the edit still does its own focus-out work, after the empty date
    // has been filled.
    return QDialog::eventFilter(watched, event);
}

// accept() and reject() also come through here, so whichever way the dialog ends, the next showing
// asks for both dates unless Tag is set again. A caller reading Tag after the dialog has closed
// finds 0.
void TDeuxDates::done(int r)
{
    Tag = 0;
    QDialog::done(r);
}
