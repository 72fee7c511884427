/*
 * Builds the criteria row above a document list. The lists, the product edits and the period edits
 * end in Set, which writes one field of the criteria record, posts it and calls the owner's Find.
 * The number edit works apart from that path: it is tied to the header data set and does not touch
 * the criteria.
 */
#include "stock/documents/ListSearch.h"

#include "components/qoTypes.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "documents/editor/DocumentWidgets.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

// Row has no parent until the caller puts it in a layout, while this object belongs to Page.
// Criteria and Header are kept as plain pointers, so they have to outlive the row.
TListSearch::TListSearch(QWidget *Page, TDataSet *Criteria, TDataSet *Header, std::function<void()> Find)
    : QObject(Page), Row(new QHBoxLayout), m_page(Page), m_criteria(Criteria), m_header(Header),
      m_find(std::move(Find))
{
}

void TListSearch::Set(const QString &Field, const QVariant &Value)
{
    // Null is compared apart from the value, so a criterion going from nothing to a value that
    // compares equal to it still searches.
    TField *f = m_criteria->FieldByName(Field);
    if (f->Value() == Value && f->IsNull() == Value.isNull())
        return;
    // The record is posted before Find runs, so that Find reads the new value.
    m_criteria->Edit();
    f->setValue(Value);
    m_criteria->Post();
    m_find();
}

QLineEdit *TListSearch::AddNumber(const QString &Caption)
{
    eNumero = new QLineEdit(m_page);
    eNumero->setObjectName(QStringLiteral("eNumeroCritere"));
    eNumero->setMaximumWidth(80);
    LocateNumberWhileTyped(eNumero, m_header);
    Row->addWidget(new QLabel(Caption, m_page));
    Row->addWidget(eNumero);
    return eNumero;
}

void TListSearch::AddPeriod(const QString &From, const QString &To)
{
    eDebut = new QDateEdit(m_page);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(m_page);
    eFin->setObjectName(QStringLiteral("eFin"));
    SearchPeriod(eDebut, eFin, [this](const QString &Name, const QDateTime &Day) { Set(Name, Day); });
    Row->addWidget(new QLabel(From, m_page));
    Row->addWidget(eDebut);
    if (!To.isEmpty())
        Row->addWidget(new QLabel(To, m_page));
    Row->addWidget(eFin);
}

QComboBox *TListSearch::AddChoice(const QString &Name, const QString &Field, bool ZeroIsAny)
{
    auto *c = new QComboBox(m_page);
    c->setObjectName(Name);
    c->setMinimumWidth(160);
    m_choices.append({c, Field});
    // The activated signal comes from the user's choice and not from setCurrentIndex, so aligning
    // the other lists below does not come back here. A list lacking the value falls back to its
    // first item: findData gives -1 and max makes it 0.
    connect(c, &QComboBox::activated, this, GuardSlot([this, c, Field, ZeroIsAny](int) {
                const QVariant v = c->currentData();
                // The lists of one criterion (a code and a name) show the same choice.
                for (const auto &[other, field] : m_choices)
                    if (other != c && field == Field)
                        other->setCurrentIndex(std::max(0, other->findData(v)));
                Set(Field, !v.isValid() || (ZeroIsAny && v.toInt() == 0) ? QVariant() : v);
            }));
    Row->addWidget(c);
    return c;
}

QLineEdit *TListSearch::AddProduct(const QString &Name, const QString &Field)
{
    auto *e = new QLineEdit(m_page);
    e->setObjectName(Name);
    e->setPlaceholderText(QStringLiteral("Tous les produits"));
    // A field other than D is searched as REF.
    const bool byName = Field == QLatin1String("D");
    m_products.append({e, byName ? QStringLiteral("D") : QStringLiteral("REF")});
    connect(
        e, &QLineEdit::editingFinished, this, GuardSlot([this, e, byName] {
            const QString typed = e->text().trimmed();
            // Three results are possible: null for an empty edit (no criterion), -1 for a text
            // that names no product, otherwise the product's code.
            QVariant code;
            if (!typed.isEmpty()) {
                // Asked of the server: the product list holds only the rows read so far.
                code = SelectValue(TDM::SQLConName,
                                   byName ? QStringLiteral("SELECT FIRST 1 CODE FROM PRODUITS WHERE "
                                                           "(UPPER(D) STARTING WITH UPPER(?)) AND "
                                                           "(NATURE IN (1, 2)) ORDER BY D")
                                          : QStringLiteral("SELECT FIRST 1 CODE FROM PRODUITS WHERE (REF=?) "
                                                           "AND (NATURE IN (1, 2))"),
                                   {typed});
                if (code.isNull())
                    code = -1;
            }
            // The other edits show the product found (or nothing).
            const bool found = !code.isNull() && code.toInt() >= 0;
            // This edit keeps the text as typed, and setText does not raise editingFinished in the
            // others, so one search is made.
            for (const auto &[other, field] : m_products)
                if (other != e)
                    other->setText(
                        found ? SelectValue(TDM::SQLConName,
                                            QStringLiteral("SELECT %1 FROM PRODUITS WHERE CODE=?").arg(field),
                                            {code})
                                    .toString()
                              : QString());
            Set(QStringLiteral("PRODUIT"), code);
        }));
    Row->addWidget(e);
    return e;
}

// An edit is null when AddPeriod was not called. With the signals blocked, neither the new range
// nor the new date starts a search or writes the criteria record.
void TListSearch::ShowFiscalYear()
{
    for (QDateEdit *d : {eDebut, eFin}) {
        if (!d)
            continue;
        const QSignalBlocker b(d);
        d->setDateRange(FiscalYearStart(), FiscalYearEnd());
        d->setDate(d == eDebut ? FiscalYearStart() : FiscalYearEnd());
    }
}
