#pragma once

#include "core/BusinessForm.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TData_Tiers;
class TProGrid;
class TqoDataLink;
class TqoDBEdit;
struct TTiersKind;

// The list-and-card window of one kind of third parties. The seven windows differ only by
// their row of TiersKinds(); the base window is never opened.
class TTiersF : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    TTiersF(int Kind, QWidget *parent);
    ~TTiersF() override;

    TData_Tiers *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    bool ViewOnly = false;
    bool CanEditEmballage = false;
    int TheTiers = 0;

    QStackedWidget *Pages = nullptr;
    TProGrid *CltGrid = nullptr;
    QLineEdit *CodeClt = nullptr;
    QToolButton *RenameBtn = nullptr;
    TqoDBEdit *rxClient = nullptr;
    QCheckBox *qoTiers = nullptr;
    QToolButton *eClt = nullptr;
    QTabWidget *LaPage = nullptr;
    TProGrid *AncienSoldeGrid = nullptr, *PrixGrid = nullptr;

    // The tab of that caption (nullptr when the window took it away).
    QWidget *Tab(const QString &Caption) const;
    bool IsShown(const QString &Name) const; // a tab or panel of the card

    void FormShow();
    void ScrollTiers();
    void RefreshData() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    void RememberCurrent(WindowData Role, const QVariant &Key) override;
    using IBusinessForm::NavigatorExecute;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue);
    void RenameBtnClick();
    void eCltClick();
    void LivrerBonClick();   // "Copier cette liste"
    void LivrerLigneClick(); // "Coller"

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildCard();
    void applyKind();
    bool numbered() const;
    bool handTyped() const;
    const TTiersKind &m_kind;
    bool m_shown = false;
    bool m_syncing = false;
    QWidget *m_card = nullptr;
};

// The windows the ribbon opens.
void registerThirdParties();
