#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

#include "documents/editor/DocumentWidgets.h"

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class TDataSet;

// The search row over a document list. Each criterion writes its field of the search record
// and the list is read again (Find); the number locates its document while it is typed.
class TListSearch : public QObject
{
    Q_OBJECT
public:
    TListSearch(QWidget *Page, TDataSet *Criteria, TDataSet *Header, std::function<void()> Find);

    QHBoxLayout *Row = nullptr;
    QLineEdit *eNumero = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;

    QLineEdit *AddNumber(const QString &Caption);
    // DEBUT and FIN.
    void AddPeriod(const QString &From, const QString &To);
    // A list whose items carry their code; an item without one (or 0 with ZeroIsAny) is any.
    QComboBox *AddChoice(const QString &Name, const QString &Field, bool ZeroIsAny = true);
    // PRODUIT by the whole reference typed (Field REF), or by the first designation starting
    // with the text, letter case ignored (Field D); a text naming no product searches nothing
    // rather than everything. The other product edits show the product found.
    QLineEdit *AddProduct(const QString &Name, const QString &Field = QStringLiteral("REF"));
    // The period of the fiscal year, shown without searching.
    void ShowFiscalYear();
    // Writes Field := Value and reads the list again; nothing when it is already so.
    void Set(const QString &Field, const QVariant &Value);

private:
    QWidget *m_page;
    TDataSet *m_criteria;
    TDataSet *m_header;
    std::function<void()> m_find;
    QList<QPair<QComboBox *, QString>> m_choices;
    QList<QPair<QLineEdit *, QString>> m_products;
};
