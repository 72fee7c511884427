#pragma once

#include "core/contracts/BusinessForm.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TGMCheckBox;
class TGridRowEditor;
class TProGrid;
class TqoDataLink;
class TUsersData;

// Builds a check tree from catalogue lines: leading tabs or blanks give the level, then a
// number, "-" and the label; the node keeps its number (role Qt::UserRole). A number that
// cannot be read raises.
void LoadCatalogueTree(QTreeWidget *Tree, const QStringList &Lines);
// True for a right whose tick takes something away from the user ("Interdire ...",
// "Masquer ...", "Verrouiller ..."): the rights catalogue names them so.
bool IsRestrictingRight(const QString &Label);
// Says on every right of the tree what its tick does: a tooltip on each entry, the
// restricting ones in red, and the tree's header.
void MarkRightsTree(QTreeWidget *Tree);

// "Utilisateurs (Opérateurs de saisie)": the users of the folder, their rights, defaults,
// edit locks and restrictions. Administrator only.
class TUsersF : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TUsersF(QWidget *parent = nullptr);
    ~TUsersF() override;

    TUsersData *Data = nullptr;
    TProGrid *GCommerciaux = nullptr;
    TGridRowEditor *RowEditor = nullptr;
    TqoDataLink *Navigator = nullptr;
    QTabWidget *Pages = nullptr;
    QTreeWidget *Privileges = nullptr;   // "Accès principaux"
    QTreeWidget *ReportRights = nullptr; // "Impressions"
    QComboBox *cbVerrou = nullptr, *Verrous_BL = nullptr;
    QSpinBox *eJours = nullptr, *eJoursBL = nullptr;
    // Restriction trees by name: "Caisses", "RX1".."RX4", "PFX1".."PFX3", "Affectations", "CTX".
    QHash<QString, QTreeWidget *> Restrictions;
    TGMCheckBox *cbCB = nullptr;
    int AgentProperties = 0;

    void ShowData() override;
    void ScrollData();
    void NavigatorExecute(int Index) override;
    // The items of the restriction tree Name (its current rows are not read).
    void FillRestriction(const QString &Name, const QList<QPair<int, QString>> &Items);

    void CopyProperties();
    void PasteProperties();
    void DuplicateUser();
    void PrivilegesChanging();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUserList();
    void buildPages();
    void buildDefaultsPage();
    void buildPrefixesPage();
    void buildLocksPage();
    void buildRestrictionsPage();
    void buildNavigator();
    void followPostAndCancel();
    QTreeWidget *addRestrictionTree(QWidget *Page, const QString &Name, const QString &Caption);
    void treeChanged(QTreeWidget *Tree, QTreeWidgetItem *Item);
    void lockChanged(bool ForBL);
    void fillRestrictions();
    void buildMenu();

    bool m_charging = false;
    bool m_shown = false;
    int m_agent = 0;
    int m_lastPage = 1;
};
