#pragma once

#include "core/contracts/BusinessForm.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TCriteriaPicker;
class TPrintData;
class TqoDataLink;

// "Impressions - Etats personalisés": the custom report chosen in the reports menu, its
// criteria panels, its templates, queries and views, and the preview.
class TPrintForm : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TPrintForm(QWidget *parent = nullptr);

    TPrintData *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    QTabWidget *Lists = nullptr;
    QListWidget *Etats = nullptr, *Queries = nullptr, *SharedQueries = nullptr, *Vues = nullptr;
    QWidget *PeriodBand = nullptr;
    QDateEdit *eDEBUT = nullptr, *eFIN = nullptr;
    QLabel *lDEBUT = nullptr;
    QToolButton *bPeriode = nullptr;
    QMenu *Periode = nullptr;
    QCheckBox *cbRefOrigine = nullptr;
    // Criteria panels by key ("CLIENT", "PRODUIT", ...), the sales tick boxes by procedure input.
    QHash<QString, QWidget *> Panels;
    QHash<QString, QCheckBox *> SalesBoxes;
    // The product and charge criteria: search edits over a floating list.
    TCriteriaPicker *ProductPicker = nullptr, *ChargePicker = nullptr;

    void ShowData() override;
    void RefreshData() override;
    void NavigatorExecute(int Index) override;
    void ImprimerEtat();
    void ModifierEtat();
    void SelectFile();
    void CheckQueries();
    void TheMonth(int Month);
    void TheTrimester(int Quarter);
    void NewQueryClick();
    void NewViewClick();
    void EditQueryClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QWidget *buildCriteria();
    QWidget *buildPeriodBand(QWidget *criteria);
    void buildPeriodMenu();
    QVBoxLayout *buildLists();
    void buildNavigator();
    void applyRights();
    void restoreCriteria();
    void buildPanels(QVBoxLayout *Layout);
    void refillLots();
    void newFileClick(const QString &Prompt, bool View);
    void setPeriod(const QDate &Debut, const QDate &Fin);
    void readPeriod();
    int openYear() const;
    QString selected(QListWidget *List) const;
    bool m_updating = false;
};
