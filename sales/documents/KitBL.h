#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TDataSource;
class TProGrid;
class TLineEntryOverlay;
class TRecherche;
class TRowDropDown;
class TqoDataSet;

// The components of one kit line of a delivery note or invoice (KITBL): which products, in
// which quantities, make up the kit as sold on that line. The last row of the grid is where a
// new component is typed; the search and quantity editors are laid over the current row and
// the products drop down under it.
class TFKIT : public QWidget
{
    Q_OBJECT
public:
    explicit TFKIT(QWidget *parent = nullptr);

    QLabel *Titre = nullptr; // the line's reference and designation
    TqoDataSet *kitBL = nullptr;
    TDataSource *dsKit = nullptr;
    TProGrid *kitGrid = nullptr;
    TRecherche *rxRef_ = nullptr;
    TRecherche *rxD_ = nullptr;
    QLineEdit *QteKit = nullptr;
    QPushButton *Minus = nullptr; // "Supprime cette ligne"
    // The products dropping down under the row while a search edit is typed in.
    TRowDropDown *dbProd = nullptr;

    static constexpr int Placeholder = 2147483647;

    // The components of line Nauto of document Bl; Caption names the line.
    void OpenKit(int Bl, int Nauto, const QString &Caption = QString());
    // Stores the quantity typed for the current row (a new component on the last row); true
    // when the row was accepted.
    bool ConfirmKit();
    // Asks, then removes the current component (a composition keeps one unless the company
    // allows empty ones).
    void RemoveComponent();
    int Document() const { return m_bl; }
    int Line() const { return m_nauto; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void createKit();
    void buildLineEditors(QVBoxLayout *v);
    void buildProductDropDown();
    void load(int Keep);
    void scrolled();
    bool onNewRow() const;

    TLineEntryOverlay *m_overlay = nullptr;
    int m_bl = 0;
    int m_nauto = 0;
    bool m_loading = false;
};

class TSalesEditor;
class QTabWidget;
class TPageOnDemand;

// The "Nomenclature" page of a sales document editor: the kit composition of the current
// line, opened when the page is shown (or the line double-clicked); only a kit line's.
class TKitPage : public QObject
{
    Q_OBJECT
public:
    explicit TKitPage(TSalesEditor *Editor);
    // Made when the page is first shown.
    TFKIT *KitBL = nullptr;
    // The page for the current line: shown when Visible, enabled for a kit line.
    void Follow(bool Visible);
    // The current line changed.
    void LineChanged() { Follow(m_visible); }

private:
    bool kitLine() const;
    TSalesEditor *m_editor;
    TPageOnDemand *m_page = nullptr;
    bool m_visible = false;
};
