#include "stock/documents/PricedLineEntry.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/TDM_Keys.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "stock/common/GridRowEditors.h"
#include "stock/documents/DocumentWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

namespace
{
// A typed number: the French decimal comma or a point.
double numberOf(const QLineEdit *e)
{
    QString t = e->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    return t.toDouble();
}
} // namespace

TPricedLineEntry::TPricedLineEntry(TProGrid *Grid, TDataSet *Produits, const QString &QuantityField,
                                   const QString &PriceField, const QString &DesignationField,
                                   QObject *parent)
    : QObject(parent), m_grid(Grid), m_produits(Produits), m_qty(QuantityField), m_price(PriceField),
      m_designation(DesignationField)
{
    QWidget *vp = Grid->viewport();
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(vp);
        e->setObjectName(QString::fromLatin1(name));
        e->hide();
        e->installEventFilter(this);
        return e;
    };
    rxRef = edit("rxRef");
    rxD = edit("rxD");
    QteEdit = edit("QteEdit");
    PUEdit = edit("PUEdit");
    QteEdit->setAlignment(Qt::AlignRight);
    PUEdit->setAlignment(Qt::AlignRight);
    Minus = RowDeleteButton(vp, QStringLiteral("Minus"), QStringLiteral("Supprime cette ligne"));
    Minus->hide();
    connect(rxRef, &QLineEdit::textEdited, this,
            GuardSlot([this](const QString &) { searchChanged(rxRef); }));
    connect(rxD, &QLineEdit::textEdited, this, GuardSlot([this](const QString &) { searchChanged(rxD); }));
    connect(Minus, &QToolButton::clicked, this, GuardSlot([this] {
                if (DeleteLine && DeleteLine())
                    Sync();
            }));
}

QLineEdit *TPricedLineEntry::AddMiddleEdit(const QString &Name, const QString &Field)
{
    auto *e = new QLineEdit(m_grid->viewport());
    e->setObjectName(Name);
    e->setAlignment(Qt::AlignRight);
    e->hide();
    e->installEventFilter(this);
    Middle << e;
    m_middleFields << Field;
    return e;
}

QList<QLineEdit *> TPricedLineEntry::chain() const
{
    QList<QLineEdit *> c{QteEdit};
    c << Middle;
    if (PUEdit->isVisible())
        c << PUEdit;
    return c;
}

void TPricedLineEntry::SetSearchField(int Field)
{
    m_index = Field >= RefIndex && Field <= CbIndex ? Field : RefIndex;
    const QString field = m_index == RefOIndex ? QStringLiteral("REF_O") : QStringLiteral("REF");
    if (m_produits->FindField(field))
        m_produits->setIndexName(field);
    rxRef->setPlaceholderText(m_index == CbIndex ? QStringLiteral("Code à barres") : QString());
}

void TPricedLineEntry::setProduct(int Produit)
{
    m_produit = Produit;
    QteEdit->setText(QStringLiteral("0"));
    PUEdit->setText(QStringLiteral("0"));
    if (Produit == 0 || !Infos)
        return;
    // What the document already holds of the product.
    const auto [qte, pu] = Infos(Produit);
    QteEdit->setText(QLocale().toString(qte));
    PUEdit->setText(QLocale().toString(pu));
}

void TPricedLineEntry::searchChanged(QLineEdit *Edit)
{
    if (Edit == rxRef && m_index == CbIndex)
        return; // a barcode is looked up whole, on Enter
    const QString field = Edit == rxD            ? QStringLiteral("D")
                          : m_index == RefOIndex ? QStringLiteral("REF_O")
                                                 : QStringLiteral("REF");
    if (!m_produits->Active() || Edit->text().isEmpty()) {
        setProduct(0);
        return;
    }
    m_produits->setIndexName(field);
    if (!m_produits->Locate(field, Edit->text(), loCaseInsensitive | loPartialKey)) {
        setProduct(0);
        return;
    }
    QLineEdit *other = Edit == rxRef ? rxD : rxRef;
    other->setText(
        m_produits->FieldByName(Edit == rxRef ? QStringLiteral("D") : QStringLiteral("REF"))->AsString());
    setProduct(m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger());
}

void TPricedLineEntry::barcodeEntered()
{
    const QString text = rxRef->text();
    if (text.trimmed().isEmpty())
        return;
    // Looked up as the other stock documents do; the message names a barcode that no
    // listed product carries.
    if (!LocateByBarcode(m_produits, QStringLiteral("CODE"), text)) {
        setProduct(0);
        rxRef->selectAll();
        return;
    }
    rxD->setText(m_produits->FieldByName(QStringLiteral("D"))->AsString());
    setProduct(m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger());
}

void TPricedLineEntry::Clear()
{
    rxRef->clear();
    rxD->clear();
    setProduct(0);
}

void TPricedLineEntry::focusSearch()
{
    (OptTypeGest[5] ? rxD : rxRef)->setFocus();
}

void TPricedLineEntry::Sync()
{
    TDataSet *l = m_grid->DataSource() ? m_grid->DataSource()->DataSet() : nullptr;
    if (m_syncing || !l || !l->Active())
        return;
    m_syncing = true;
    const bool newRow = IsNewRow && IsNewRow();
    const bool any = !HasDocument || HasDocument();
    const bool priced = !PriceEditable || PriceEditable();
    const bool wasSearching = rxD->isVisible();
    QteEdit->setVisible(any);
    PUEdit->setVisible(any && priced);
    for (int i = 0; i < Middle.size(); ++i) {
        Middle[i]->setVisible(any);
        if (!newRow)
            Middle[i]->setText(QLocale().toString(l->FieldByName(m_middleFields[i])->AsFloat()));
        else if (!wasSearching)
            Middle[i]->clear();
        if (any)
            LayOverCurrentRow(Middle[i], m_grid, l, m_middleFields[i]);
    }
    Minus->setVisible(!newRow && any);
    if (!newRow) {
        QteEdit->setText(QLocale().toString(l->FieldByName(m_qty)->AsFloat()));
        PUEdit->setText(QLocale().toString(l->FieldByName(m_price)->AsFloat()));
    }
    rxRef->setVisible(newRow && any);
    rxD->setVisible(newRow && any);
    if (newRow && any) {
        LayOverCurrentRow(rxRef, m_grid, l, m_grid->Columns().GetItem(0)->FieldName());
        LayOverCurrentRow(rxD, m_grid, l, m_designation);
    }
    if (QteEdit->isVisible())
        LayOverCurrentRow(QteEdit, m_grid, l, m_qty);
    if (PUEdit->isVisible())
        LayOverCurrentRow(PUEdit, m_grid, l, m_price);
    if (Minus->isVisible()) {
        const QRect r = CurrentRowCell(m_grid, l);
        Minus->setGeometry(r.right() - r.height(), r.top(), r.height(), r.height());
    }
    if (newRow && any && !wasSearching) {
        Clear();
        focusSearch();
    } else if (!newRow && any) {
        QteEdit->setFocus();
        QteEdit->selectAll();
    }
    m_syncing = false;
}

void TPricedLineEntry::GoToNewLine()
{
    TDataSet *l = m_grid->DataSource()->DataSet();
    for (l->Last(); !l->Bof() && !(IsNewRow && IsNewRow()); l->Prior()) {
    }
    Sync();
    Clear();
    focusSearch();
}

bool TPricedLineEntry::ConfirmLine()
{
    PricedEntry e;
    e.NewRow = IsNewRow && IsNewRow();
    e.Produit = e.NewRow ? m_produit : 0;
    e.SearchEmpty = e.NewRow && rxRef->text().isEmpty() && rxD->text().isEmpty();
    e.Quantity = numberOf(QteEdit);
    e.PriceShown = PUEdit->isVisible();
    e.Price = numberOf(PUEdit);
    for (QLineEdit *m : Middle)
        e.Middle << numberOf(m);
    if (!Confirm || !Confirm(e))
        return false;
    if (e.NewRow && !e.SearchEmpty) {
        GoToNewLine();
        return false; // stays on the new-line row for the next product
    }
    return true;
}

bool TPricedLineEntry::eventFilter(QObject *Watched, QEvent *Event)
{
    const int key = PlainKey(Event);
    if (key == 0)
        return false;
    const bool enter = IsEnterKey(key);
    bool handled = false;
    auto atStart = [](const QLineEdit *e) { return e->cursorPosition() == 0; };
    auto atEnd = [](const QLineEdit *e) { return e->cursorPosition() == e->text().size(); };
    Guarded([&] {
        TDataSet *l = m_grid->DataSource()->DataSet();
        if (Watched == rxRef || Watched == rxD) {
            auto *e = static_cast<QLineEdit *>(Watched);
            if (enter) {
                if (Watched == rxRef && m_index == CbIndex)
                    barcodeEntered();
                QteEdit->setFocus();
                QteEdit->selectAll();
                handled = true;
            } else if (key == Qt::Key_Escape) {
                Clear();
                QteEdit->setFocus();
                handled = true;
            } else if (Watched == rxD && key == Qt::Key_Left && atStart(e)) {
                rxRef->setFocus();
                handled = true;
            } else if (key == Qt::Key_Right && atEnd(e)) {
                (Watched == rxRef ? static_cast<QWidget *>(rxD) : QteEdit)->setFocus();
                handled = true;
            }
        } else if (Watched == QteEdit || Watched == PUEdit ||
                   Middle.contains(qobject_cast<QLineEdit *>(Watched))) {
            auto *e = static_cast<QLineEdit *>(Watched);
            const QList<QLineEdit *> c = chain();
            const int at = c.indexOf(e);
            if (enter && at >= 0 && at + 1 < c.size()) {
                c[at + 1]->setFocus();
                c[at + 1]->selectAll();
                handled = true;
            } else if (enter || key == Qt::Key_Up || key == Qt::Key_Down) {
                handled = true;
                if (ConfirmLine()) {
                    key == Qt::Key_Up ? l->Prior() : l->Next();
                    Sync();
                }
            } else if (key == Qt::Key_Escape) {
                Clear();
                handled = true;
            } else if (key == Qt::Key_Left && atStart(e)) {
                (at > 0 ? static_cast<QWidget *>(c[at - 1]) : rxD)->setFocus();
                handled = true;
            } else if (key == Qt::Key_Right && atEnd(e)) {
                (at >= 0 && at + 1 < c.size() ? static_cast<QWidget *>(c[at + 1]) : rxRef)->setFocus();
                handled = true;
            }
        }
    });
    return handled;
}
