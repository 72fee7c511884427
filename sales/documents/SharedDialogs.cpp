/*
 * Runs three small modal dialogs and offers them to the rest of the program as services: picking a
 * lot, asking a rate and its direction, and showing a third party's information. A service sets up
 * its window, executes it, and turns acceptance into a result or cancellation into nullopt. For a
 * lot, the request fields must be set before FormShow reads the rows, and the result fields count
 * only once Choose has accepted. Grid row r stands for m_lots[r] throughout, so the grid must not
 * be sorted on its own.
 */
#include "sales/documents/SharedDialogs.h"

#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/services/RateDialog.h"
#include "core/services/Service.h"
#include "core/services/ThirdPartyInfo.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

// The buttons belong to Dialog at once, but the returned layout has no parent until the caller
// adds it to one. With AcceptCloses false, the caller needs AcceptButton to connect the click, or
// pressing it does nothing.
QHBoxLayout *DialogButtons(QDialog *Dialog, const QString &Accept, QPushButton **AcceptButton,
                           bool AcceptCloses)
{
    auto *h = new QHBoxLayout;
    auto *ok = new QPushButton(Accept, Dialog);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Annuler"), Dialog);
    h->addStretch();
    h->addWidget(ok);
    h->addWidget(cancel);
    if (AcceptCloses)
        QObject::connect(ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    if (AcceptButton)
        *AcceptButton = ok;
    return h;
}

TLotsF::TLotsF(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sélection d'un lot"));
    auto *v = new QVBoxLayout(this);
    Sujet = new QLabel(this);
    Sujet->setObjectName(QStringLiteral("Sujet"));
    Sujet->hide();
    v->addWidget(Sujet);
    eNUMERO = new QLineEdit(this);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eNUMERO->setPlaceholderText(LotNumberCaption());
    // Lets eventFilter see the arrow keys and double-clicks before the edit handles them.
    eNUMERO->installEventFilter(this);
    v->addWidget(eNUMERO);
    GrilleLots = new QTableWidget(this);
    GrilleLots->setObjectName(QStringLiteral("GrilleLots"));
    GrilleLots->setColumnCount(6);
    GrilleLots->setHorizontalHeaderLabels(
        {LotNumberCaption(), LotExtensionCaption(), QStringLiteral("Date de fabrication"),
         QStringLiteral("Date de péremption"), QStringLiteral("Stock"), QStringLiteral("Stock converti")});
    // The lot fields the company does not keep are not shown.
    for (int field = 0; field < 3; ++field)
        GrilleLots->setColumnHidden(1 + field, !OptLot[field]);
    GrilleLots->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrilleLots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(GrilleLots);
    auto *h = new QHBoxLayout;
    Valider = new QPushButton(QStringLiteral("&Valider"), this);
    Valider->setDefault(true);
    auto *all = new QPushButton(QStringLiteral("&Tout le lot"), this);
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
    h->addStretch();
    h->addWidget(Valider);
    h->addWidget(all);
    h->addWidget(cancel);
    v->addLayout(h);
    connect(Valider, &QPushButton::clicked, this, GuardSlot([this] { Choose(false); }));
    connect(all, &QPushButton::clicked, this, GuardSlot([this] { Choose(true); }));
    connect(GrilleLots, &QTableWidget::cellDoubleClicked, this,
            GuardSlot([this](int, int) { Choose(false); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's typing only, so numbers written by setText do not start
    // another search.
    connect(eNUMERO, &QLineEdit::textEdited, this, [this](const QString &Text) { search(Text); });
    // A row chosen in the grid copies its number to the edit. While the edit has the focus this is
    // skipped, otherwise typing "12" would be overwritten by the full number of the row that
    // search selects.
    connect(GrilleLots, &QTableWidget::currentCellChanged, this, [this](int Row, int, int, int) {
        if (Row >= 0 && Row < m_lots.size() && !eNUMERO->hasFocus())
            eNUMERO->setText(m_lots[Row].Numero);
    });
}

void TLotsF::search(const QString &Text)
{
    const QString typed = Text.trimmed();
    if (typed.isEmpty())
        return;
    // Takes the first match in list order, ignoring case. Without a match the current row stays,
    // and Choose would still take it.
    for (int r = 0; r < m_lots.size(); ++r)
        if (m_lots[r].Numero.startsWith(typed, Qt::CaseInsensitive)) {
            GrilleLots->selectRow(r);
            return;
        }
}

bool TLotsF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == eNUMERO && Event->type() == QEvent::MouseButtonDblClick) {
        // Double-clicking the number accepts the current lot; returning true keeps the edit from
        // also selecting a word.
        Guarded([this] { Choose(false); });
        return true;
    }
    if (Watched == eNUMERO && Event->type() == QEvent::KeyPress) {
        // Up and Down walk the lots while their number is typed.
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && !m_lots.isEmpty()) {
            // The clamp stops at both ends: with 5 lots, Down on row 4 stays on 4. With no current
            // row (-1), either key lands on row 0.
            const int r =
                qBound(0, GrilleLots->currentRow() + (key == Qt::Key_Up ? -1 : 1), int(m_lots.size()) - 1);
            GrilleLots->selectRow(r);
            // Written here because the grid's own handler leaves the edit alone while it has the
            // focus.
            eNUMERO->setText(m_lots[r].Numero);
            eNUMERO->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// With a third party, the stock is what STOCKDOT holds for him; otherwise it is the lot's stock
// less its EXTERIEUR part. Lots at exactly zero are left out, while negative ones are listed. Both
// queries must return their columns in the same order, since the rows are read by position.
QList<TLotsF::Lot> TLotsF::Lots() const
{
    QString sql;
    QVariantList values;
    if (iTiers != 0) {
        sql =
            QStringLiteral("SELECT A.LOT, A.NUMERO, B.STOCK, A.EXTENSION, A.MANUFACTUREDATE, A.EXPDATE\r"
                           "FROM LOTS A, STOCKDOT B\rWHERE (A.PRODUIT=?)\r"
                           "AND   (B.PRODUIT=?)\rAND   (A.LOT=B.LOT)\rAND   (B.STOCK<>0)\rAND   (B.TIERS=?)");
        // Placeholders are positional, so the product is bound once for each table and the order
        // must follow the question marks.
        values = {iProduit, iProduit, iTiers};
    } else {
        sql = QStringLiteral("SELECT A.LOT, A.NUMERO, A.STOCK-A.EXTERIEUR AS STOCK, A.EXTENSION, "
                             "A.MANUFACTUREDATE, A.EXPDATE\rFROM LOTS A\r"
                             "WHERE (A.STOCK-A.EXTERIEUR<>0)\rAND   (A.PRODUIT=?)");
        values = {iProduit};
    }
    // Both queries end inside their WHERE clause, so this condition can be appended to either, but
    // only before ORDER BY.
    if (iVente != 0)
        sql += QStringLiteral("\rAND   (A.NATURE IN (0, 2))");
    sql += QStringLiteral("\rORDER BY 2");
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A failed query throws, so it cannot pass for a product without lots.
    if (!q.exec())
        throw Exception(SqlErrorText(q.lastError()));
    QList<Lot> lots;
    // A null date becomes an invalid QDate, which FormShow prints as an empty cell.
    while (q.next())
        lots.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toString(),
                     q.value(4).toDateTime().date(), q.value(5).toDateTime().date()});
    return lots;
}

// An ordinary method, not a Qt event: the caller runs it after setting the request fields and
// before exec.
void TLotsF::FormShow()
{
    // Several lots may be asked in a row for one kit: each dialog says whose lot it is.
    setWindowTitle(Subject.isEmpty() ? QStringLiteral("Sélection d'un lot")
                                     : QStringLiteral("Sélection d'un lot - ") + Subject);
    Sujet->setText(Subject);
    Sujet->setVisible(!Subject.isEmpty());
    m_lots = Lots();
    GrilleLots->setRowCount(int(m_lots.size()));
    // MX divides the stock into the converted column: 120 with MX 12 shows 10. Zero counts as 1 to
    // avoid dividing by it.
    const double mx = MX == 0 ? 1 : MX;
    for (int r = 0; r < m_lots.size(); ++r) {
        const Lot &l = m_lots[r];
        const QString cells[] = {l.Numero,
                                 l.Extension,
                                 l.Manufactured.toString(QStringLiteral("dd/MM/yyyy")),
                                 l.Expires.toString(QStringLiteral("dd/MM/yyyy")),
                                 QString::number(l.Stock),
                                 QString::number(l.Stock / mx)};
        for (int c = 0; c < 6; ++c)
            GrilleLots->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    Valider->setEnabled(!m_lots.isEmpty());
    // The newest lot is proposed, its number ready to be typed over.
    if (!m_lots.isEmpty()) {
        // The last row is the last by NUMERO, the order of the query; the manufacturing date plays
        // no part.
        GrilleLots->selectRow(int(m_lots.size()) - 1);
        eNUMERO->setText(m_lots.last().Numero);
    }
    eNUMERO->selectAll();
    eNUMERO->setFocus();
    TDM::ApplyFormLook(this);
}

// QteLot is the lot's entire converted stock whichever button was used; AllLot alone tells the
// caller whether the whole lot was asked for. Without a current row the dialog stays open.
void TLotsF::Choose(bool All)
{
    const int r = GrilleLots->currentRow();
    if (r < 0 || r >= m_lots.size())
        return;
    eLot = m_lots[r].Code;
    QteLot = m_lots[r].Stock / (MX == 0 ? 1 : MX);
    AllLot = All;
    accept();
}

TFTaux::TFTaux(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Augmenter / réduire"));
    auto *form = new QFormLayout(this);
    CB = new QComboBox(this);
    CB->setObjectName(QStringLiteral("CB"));
    // The order matters: RateService reads index 0 as an increase, and showEvent selects index 1.
    CB->addItems({QStringLiteral("Augmenter"), QStringLiteral("Réduire")});
    form->addRow(QStringLiteral("Opération :"), CB);
    LeTaux = new QDoubleSpinBox(this);
    LeTaux->setObjectName(QStringLiteral("LeTaux"));
    LeTaux->setRange(0, 99);
    LeTaux->setDecimals(2);
    form->addRow(QStringLiteral("Taux :"), LeTaux);
    form->addRow(DialogButtons(this, QStringLiteral("&OK")));
}

void TFTaux::showEvent(QShowEvent *e)
{
    // The window is reused, so the direction is reset at each showing, while LeTaux keeps the last
    // rate.
    CB->setCurrentIndex(1);
    TDM::ApplyFormLook(this);
    QDialog::showEvent(e);
}

TInfosTiersF::TInfosTiersF(int Code, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Informations sur le tiers"));
    setProperty("Tag", Code);
    auto *v = new QVBoxLayout(this);
    Infos = new QTextEdit(this);
    Infos->setReadOnly(true);
    // Escaping must come before the line breaks are inserted; the other way round, the br tags
    // would be escaped too and shown as text.
    Infos->setHtml(
        TDM::StoredTextToPlainText(
            SelectValue(TDM::SQLConName, QStringLiteral("SELECT INFOS\nFROM CLIENTS\nWHERE (CODE=?)"), {Code})
                .toString())
            .toHtmlEscaped()
            .replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    v->addWidget(Infos);
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    v->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    TDM::ApplyFormLook(this);
}

namespace
{

class LotStockService : public ILotStockDialog
{
public:
    std::optional<LotStockChoice> ChooseLot(const LotStockRequest &R, QWidget *Parent) override
    {
        TLotsF f(Parent);
        f.iProduit = R.iProduit;
        f.iTiers = R.iTiers;
        f.MX = R.MX;
        f.iVente = R.iVente ? 1 : 0;
        f.Subject = R.Subject;
        f.FormShow();
        if (f.exec() != QDialog::Accepted)
            return std::nullopt;
        // Copies the results out before the dialog, a local object, is destroyed.
        return LotStockChoice{f.eLot, f.QteLot, f.AllLot};
    }
};

class RateService : public IRateDialog
{
public:
    // The caller's window is ignored as parent: a window owned by it would be destroyed with it
    // and lose the remembered rate.
    std::optional<RateChoice> AskRate(QWidget *) override
    {
        // One window for the whole run: the rate typed stays for the next time.
        if (!m_form)
            m_form = new TFTaux; // lives until the program ends
        if (m_form->exec() != QDialog::Accepted)
            return std::nullopt;
        return RateChoice{m_form->LeTaux->value(), m_form->CB->currentIndex() == 0};
    }

private:
    // Becomes null if the window is ever deleted, in which case AskRate builds another.
    QPointer<TFTaux> m_form;
};

class ThirdPartyInfoService : public IThirdPartyInfo
{
public:
    void ShowThirdPartyInfo(int Code, QWidget *Parent) override
    {
        TInfosTiersF f(Code, Parent);
        f.exec();
    }
};

} // namespace

// Must run before a document asks for one of these services. The single RateService made here is
// what holds the rate window between calls.
void registerSharedDocumentDialogs()
{
    Service<ILotStockDialog>::Register(std::make_shared<LotStockService>());
    Service<IRateDialog>::Register(std::make_shared<RateService>());
    Service<IThirdPartyInfo>::Register(std::make_shared<ThirdPartyInfoService>());
}
