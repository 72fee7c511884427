/*
 * Asks the operator for a number, an amount or percentage, or a note in one modal dialog. The
 * constructor builds it with its editors hidden; each question makes a fresh dialog, fills and
 * shows the editor it needs, sizes the dialog and runs it centred on the primary screen. The
 * caller's Value serves as the proposed answer and is overwritten only when the dialog ends with
 * 1, the result of OK.
 */
#include "core/datamodule/QueriesXI.h"

#include "components/GMButtons.h"
#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "components/qoPanel.h"
#include "core/datamodule/Globals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TxiQuery::TxiQuery(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("xiQuery"));
    setWindowTitle(AppTitle);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    resize(408, 114);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);

    Header = new TqoHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setColorScheme(csSilver);
    Header->setFixedHeight(26);
    lay->addWidget(Header);

    Panel2 = new TqoPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setColorScheme(csSky);
    Panel2->setOuterBorders(TqoBorders(bkLeft | bkRight));
    // The stretch gives this panel the height left by the fixed 26 of the header and 32 of the
    // button bar.
    lay->addWidget(Panel2, 1);
    _Caption = new QLabel(Panel2);
    _Caption->setObjectName(QStringLiteral("_Caption"));
    _Caption->setTextFormat(Qt::PlainText);
    _Caption->move(16, 8);
    // The three editors share the same top left corner, so a question must show just one of them.
    eCalc = new TRxCalcEdit(Panel2);
    eCalc->setObjectName(QStringLiteral("eCalc"));
    eCalc->setGeometry(16, 32, 198, eCalc->sizeHint().height());
    eCalc->setDecimalPlaces(10);
    eCalc->hide();
    eEdit = new QLineEdit(Panel2);
    eEdit->setObjectName(QStringLiteral("eEdit"));
    eEdit->setGeometry(16, 32, 385, eEdit->sizeHint().height());
    eEdit->hide();
    eMemo = new QPlainTextEdit(Panel2);
    eMemo->setObjectName(QStringLiteral("eMemo"));
    eMemo->setGeometry(16, 32, 385, 89);
    eMemo->hide();

    Panel3 = new TqoPanel(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setColorScheme(csSilver);
    Panel3->setFixedHeight(32);
    lay->addWidget(Panel3);
    auto *bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(6, 3, 6, 3);
    bar->setSpacing(3);
    Percent = new TGMCheckBox(QStringLiteral("Pourcentage"), Panel3);
    Percent->setObjectName(QStringLiteral("Percent"));
    Percent->hide();
    bar->addWidget(Percent);
    bar->addStretch(1);
    OkBtn = new TqoButton(QStringLiteral("OK"), Panel3);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setModalResult(1);
    // Blue marks the button Enter presses, as in every message box: OK.
    OkBtn->setColorScheme(csNeoSky);
    OkBtn->setFixedSize(58, 25);
    CancelBtn = new TqoButton(QStringLiteral("Annuler"), Panel3);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Must stay different from the 1 of OK, which the questions test for; reject() ends with the
    // same 2.
    CancelBtn->setModalResult(2);
    CancelBtn->setCancel(true);
    CancelBtn->setColorScheme(csNeoSilver);
    CancelBtn->setFixedSize(58, 25);
    bar->addWidget(OkBtn);
    bar->addWidget(CancelBtn);
}

namespace
{

QWidget *mainOwner()
{
    // Null when no window of the program is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

int runQuery(TxiQuery &form)
{
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        // Uses the form's current size, so callers resize first: a 230 by 114 form on a 1920 by
        // 1080 screen at 0,0 goes to 845,483.
        form.move(g.x() + (g.width() - form.width()) / 2, g.y() + (g.height() - form.height()) / 2);
    }
    return form.exec();
}

bool askCalc(const QString &Prompt, double &Value, bool Decimals, bool ShowPercent,
             const QString &Title = QString())
{
    TxiQuery form(mainOwner());
    if (!Title.isEmpty()) {
        form.setWindowTitle(Title);
        form.Header->setCaption(Title);
    }
    form._Caption->setText(Prompt);
    // The label is placed by hand, outside any layout, so it must be fitted to its new text here.
    form._Caption->adjustSize();
    form.eCalc->setDecimalPlaces(Decimals ? 10 : 0);
    form.eCalc->setValue(Value);
    form.eCalc->show();
    form.OkBtn->setDefault(true);
    form.Percent->setVisible(ShowPercent);
    form.resize(230, 114);
    // The label starts at 16, so a width of 206 ends it at 222, inside the 230 of the dialog.
    form._Caption->setMaximumWidth(230 - 24);
    form.eCalc->setFocus();
    form.eCalc->selectAll();
    if (runQuery(form) != 1)
        return false;
    Value = form.eCalc->Value();
    // The sign carries the answer's meaning: 15 with the box ticked returns -15, a percentage, and
    // unticked returns 15, an amount. AskNumber keeps the box hidden.
    if (form.Percent->Checked())
        Value = -Value;
    return true;
}

} // namespace

bool AskNumber(const QString &Prompt, double &Value, bool Decimals, const QString &Title)
{
    return askCalc(Prompt, Value, Decimals, false, Title);
}

bool AskAmountOrPercent(const QString &Prompt, double &Value, bool Decimals, bool ShowPercent)
{
    return askCalc(Prompt, Value, Decimals, ShowPercent);
}

bool AskNote(const QString &Prompt, QString &Value, bool Multiline)
{
    TxiQuery form(mainOwner());
    form._Caption->setText(Prompt);
    form._Caption->adjustSize();
    form.eEdit->setText(Value);
    form.eMemo->setPlainText(Value);
    if (Multiline) {
        // The memo ends at 32 + 89 = 121 within the panel. A height of 210 leaves the panel 150
        // after margins, header and buttons; 114 would leave it 54.
        form.resize(415, 210);
        form.eMemo->show();
        form.eMemo->setFocus();
    } else {
        form.resize(415, 114);
        form.eEdit->show();
        form.eEdit->setFocus();
        // Set for the single line only: in the memo, Enter starts a new line.
        form.OkBtn->setDefault(true);
    }
    if (runQuery(form) != 1)
        return false;
    Value = Multiline ? form.eMemo->toPlainText() : form.eEdit->text();
    return true;
}
