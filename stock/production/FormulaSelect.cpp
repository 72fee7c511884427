/*
 * Asks which recipe a sold product was made by: reads the product's usable recipes into a grid and
 * returns the NUM of the chosen row. ChooseFormula builds a dialog for each call, has OpenFormula
 * fill it, and decides from the row count whether the question is put at all. Double click,
 * buttons and keys share two result codes, 1 for a choice and 2 for a cancel. The NUM is read from
 * the grid's current row after the dialog ends, so Formules must still be open then.
 */
#include "stock/production/FormulaSelect.h"

#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace
{
// Hidden one-off production copies are deleted once used, and a recipe without components
// makes nothing: neither may be written on a sale line.
const QString FormulesSql =
    QStringLiteral("SELECT B.NUM, B.DESCRIPTION\r\nFROM LESFORMULES B\r\nWHERE (B.PC=:PC)\r\n"
                   "AND   (COALESCE(B.HIDDEN, 0)=0)\r\n"
                   "AND   EXISTS (SELECT 1 FROM FORMULE A\r\n"
                   "              WHERE (A.PC=B.PC)AND(A.FORMULE=B.NUM)AND(A.PRODUIT<>2147483647))\r\n"
                   "ORDER BY B.NUM");
} // namespace

TfrmSelect::TfrmSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelect"));
    Formules = new TSimpleDataSet(this);
    Formules->setObjectName(QStringLiteral("Formules"));
    Formules->setCommandText(FormulesSql);
    Formules->AddField(QStringLiteral("NUM"), ftInteger)->setRequired(true);
    Formules->AddField(QStringLiteral("DESCRIPTION"), ftString, 100);
    dsFormules = new TDataSource(this);
    dsFormules->setDataSet(Formules);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    Header = new TqoHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(QStringLiteral(" Liste des formules disponibles ..."));
    Header->setFixedHeight(26);
    lay->addWidget(Header);

    GFormules = new TProGrid(this);
    GFormules->setObjectName(QStringLiteral("GFormules"));
    GFormules->setDataSource(dsFormules);
    GFormules->setRowSelect(true);
    GFormules->setReadOnly(true);
    TFieldColumn *c = GFormules->AddColumn();
    c->setFieldName(QStringLiteral("DESCRIPTION"));
    c->Title()->setCaption(QStringLiteral("Déscription"));
    c->setWidth(330);
    GFormules->OnDblClick = [this](QObject *) { done(1); };
    // The grid holds the focus and sees Enter and Escape first, so the filter turns them into the
    // dialog's two results before the grid can use them.
    GFormules->installEventFilter(this);
    lay->addWidget(GFormules, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 8);
    bar->addStretch(1);
    Suivant = new TqoButton(QStringLiteral("Suivant >>"), this);
    Suivant->setObjectName(QStringLiteral("Suivant"));
    Suivant->setModalResult(1);
    Suivant->setDefault(true);
    Suivant->setFixedSize(100, 25);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setModalResult(2);
    Annuler->setCancel(true);
    Annuler->setFixedSize(100, 25);
    bar->addWidget(Suivant);
    bar->addWidget(Annuler);
    lay->addLayout(bar);
    resize(360, 260);
    TDM::ApplyFormLook(this);
}

TfrmSelect::~TfrmSelect() = default;

void TfrmSelect::OpenFormula(int PC)
{
    // PC is bound while the set is closed, so the Open below runs the query for the new product;
    // this lets one dialog be filled again for another.
    Formules->Close();
    Formules->setConnectionName(TDM::SQLConName);
    Formules->InnerQuery()->ParamByName(QStringLiteral("PC"))->setAsInteger(PC);
    Formules->Open();
}

int TfrmSelect::FormulesNUM() const
{
    // Without this test a field would be read with no current row; 0 stands for "no recipe".
    if (!Formules->Active() || Formules->IsEmpty())
        return 0;
    return Formules->FieldByName(QStringLiteral("NUM"))->AsInteger();
}

int TfrmSelect::RecordCount() const
{
    return Formules->Active() ? Formules->RecordCount() : 0;
}

bool TfrmSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GFormules && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter on the numeric pad arrives with KeypadModifier. With Shift, Ctrl or Alt held the
        // key goes on to the grid untouched.
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                done(1);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                done(2);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelect::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A 360 by 260 window on a 1920 by 1080 area is placed at 780, 410 (959 - 179 and 539 - 129).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    GFormules->setFocus(Qt::OtherFocusReason);
}

std::optional<int> ChooseFormula(QWidget *Owner, int Product)
{
    TfrmSelect dlg(Owner);
    dlg.OpenFormula(Product);
    // With 0 or 1 rows the first test fails and exec is not reached: no window opens, and the
    // result is 0 or the single NUM. With 3 rows the dialog runs, and a result of 2 returns
    // nothing.
    if (dlg.RecordCount() > 1 && dlg.exec() != 1)
        return std::nullopt;
    return dlg.FormulesNUM();
}
