#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class TClientDataSet;
class TDataSet;
class TProGrid;

// The criteria over a document list: "N° :" (positions the list on the document of that number), the dates
// from and to, and the supplier ("Tous les fournisseurs" when none). A change writes the criteria record and
// reads the list again.
class TListCriteria : public QWidget
{
    Q_OBJECT
public:
    // Suppliers: the supplier list (code, name) when the window has read it already; read here when empty.
    TListCriteria(TClientDataSet *Criteria, TDataSet *Header, std::function<void()> Find,
                  QWidget *parent = nullptr, const QList<QPair<QVariant, QString>> &Suppliers = {});

    // Shows the criteria record's values (after it was made again).
    void Follow();

    QLineEdit *eNumero = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QComboBox *eFournisseur = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void write();
    void readSuppliers();
    void fillSuppliers(const QList<QPair<QVariant, QString>> &Suppliers);
    bool m_suppliersRead = false;
    TClientDataSet *m_criteria;
    TDataSet *m_header;
    std::function<void()> m_find;
    bool m_following = false;
};

// The list page List: the criteria over Header above Grid, which is read only; a click on the
// title of its number or date orders it by number or by date.
TListCriteria *AddListPage(QWidget *List, TProGrid *Grid, TClientDataSet *Criteria, TDataSet *Header,
                           std::function<void()> Find);
