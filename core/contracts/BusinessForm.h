#pragma once

#include <QVariant>
#include <QtPlugin>

class QWidget;
class TDataSet;

// What the main window asks of a business window, whatever library built it. A window
// implements the interfaces below (Q_INTERFACES) and the tab manager reaches them with
// qobject_cast; a window that implements nothing is opened, shown and closed, and never
// asked anything else. Every method has an empty default, so a window writes only what
// its rules need.

// The datasets of a window that the tab manager re-reads, by role. A window maps each
// role it has to its own dataset (a frame's "Data.Produits", its own "Comptes", ...).
enum class WindowData {
    Produits,      // the product list of the window's frame
    Formules,      // the recipes of the production window
    Cuisine,       // the products window's kitchens
    Familles,      // the products window's families
    PCX,           // the products window's price categories
    PX,            // the quote editor's price list
    FT,            // third-party families
    Regions,       // regions
    Decoupage,     // administrative divisions
    DELEGUES,      // delegates of the division window
    Tiers,         // the third party shown
    Comptes,       // the accounts list
    Caisses,       // the cash desks list
    Prix,          // the quick price entry's prices
    BED,           // the disbursement note
    Missions,      // transport missions
    DelegueStock,  // the stock held by a delegate (detail page "StockDelegue")
    ChargementMin, // the minimal loading of a delegate (detail page "tbChargement")
    EmbTiers,      // the packaging balance of a third party (detail page "TEmballages")
    BE,            // the packaging return header
};

class IBusinessForm
{
public:
    virtual ~IBusinessForm() = default;

    // Re-reads what the window shows (activation of its tab).
    virtual void RefreshData() {}
    // Opens what the window needs before its lookups are re-read.
    virtual void PrepareData() {}
    // Reads the window's stored settings (the till when it opens from the home screen).
    virtual void LoadProperties() {}
    // Runs a record-navigator action as the window's own handler does (4 insert ...).
    virtual void NavigatorExecute(int Index) { Q_UNUSED(Index); }
    // Shows the data prepared by the caller (the custom reports window).
    virtual void ShowData() {}

    // Steps the tab manager runs by window class, when the window has them.
    virtual void ChangeCustomer() {}
    virtual void TiersCodeChange() {}
    virtual void MAJ(int Produit) { Q_UNUSED(Produit); }
    virtual void RefreshPrices() {}
    virtual void RefreshStock() {}
    virtual void CreateNatures() {}
    virtual void rxFourChange() {}
    virtual void eClientChange() {}
    virtual void eFournisseurChange() {}

    // The window's dataset of a role; nullptr when it has none.
    virtual TDataSet *WindowDataSet(WindowData Role)
    {
        Q_UNUSED(Role);
        return nullptr;
    }
    // The key of the record the window showed before its data was re-read
    // (TheProduct, TheTiers, TheCaisse).
    virtual void RememberCurrent(WindowData Role, const QVariant &Key)
    {
        Q_UNUSED(Role);
        Q_UNUSED(Key);
    }
    // Whether the window shows the shared list Name (a data module dataset the tab manager's
    // steps name) on what it has built so far. The tab manager re-reads only the lists a
    // window shows; a window that builds a page later re-reads that page's lists itself.
    virtual bool ShowsSharedList(const QString &Name) const
    {
        Q_UNUSED(Name);
        return true;
    }
    // The object name of the detail page shown, empty when the window has none.
    virtual QString ShownPage() const { return QString(); }
    // Back to the first page (a document leaving its payments page).
    virtual void ShowFirstPage() {}
    // The till's command box, focused when the till opens from the home screen.
    virtual QWidget *eCB() { return nullptr; }
    // The edit a command that filled the window's new record hands the keys to (the packaging
    // of a packaging return begun from a delivery note); none leaves the focus where it is.
    virtual QWidget *EntryEdit() { return nullptr; }
    // Asked before the tab closes: false, or a refusal raised, keeps it open (a pending
    // change that could not be stored).
    virtual bool CanCloseTab() { return true; }
    // True for a window whose records are stored as they are entered and which keeps a
    // record of its own making open (the till's ticket waiting for its first line): the
    // main window then leaves its datasets alone when it closes.
    virtual bool SavesByOwnRules() const { return false; }
    // Writes what the operator typed in edits bound to no field (the till's price edit),
    // before the window closes or the program ends. A refusal is raised.
    virtual void ApplyTypedValues() {}
};

// A document editor: a header and its lines.
class IDocumentForm
{
public:
    virtual ~IDocumentForm() = default;

    virtual TDataSet *HeaderDataSet() = 0;
    virtual TDataSet *LinesDataSet() = 0;
    // Saves a pending header edit through the window's own rules (PostBL with the number
    // typed, PostDevis ...). A refusal is raised.
    virtual void PostHeader() = 0;
    // True when the document was already converted into the next kind.
    virtual bool IsConverted() { return false; }
};

#define IBusinessForm_iid "vorna.IBusinessForm/1"
#define IDocumentForm_iid "vorna.IDocumentForm/1"
Q_DECLARE_INTERFACE(IBusinessForm, IBusinessForm_iid)
Q_DECLARE_INTERFACE(IDocumentForm, IDocumentForm_iid)

// The interfaces of a window, or nullptr.
inline IBusinessForm *BusinessFormOf(QObject *Form)
{
    return qobject_cast<IBusinessForm *>(Form);
}
inline IDocumentForm *DocumentFormOf(QObject *Form)
{
    return qobject_cast<IDocumentForm *>(Form);
}
