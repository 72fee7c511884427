#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The small edit dialogs of the till's layout: a label (or a product), colours, a size in
// cells and, for tiles, their kind. Each dialog below only sets its captions and bounds.
class TLayoutDialog : public QDialog
{
    Q_OBJECT
public:
    struct Shape {
        QString Caption;
        QStringList ColourCaptions;
        QList<QColor> Defaults;
        int MaxSize = 0;      // 0: no size
        bool Product = false; // a product instead of a label, and the kind of tile
    };
    TLayoutDialog(const Shape &S, QWidget *Parent);

    QLineEdit *eLIBELLE = nullptr;
    QComboBox *eProduit = nullptr;
    QList<QPushButton *> Colours;
    QSpinBox *eWidth = nullptr, *eHeight = nullptr;
    QRadioButton *TextTile = nullptr, *PictureTile = nullptr;

    QColor Colour(int I) const;
    void SetColour(int I, const QColor &C);
    int Produit() const;
    void SetProduit(int Code);
    // Hides the product and the kind (editing a tile).
    void HideProduct();
    // Shown modally; true on OK.
    bool Run();

protected:
    void accept() override;

private:
    void searchProducts(const QString &Text);
    bool m_productHidden = false;
};

class TFSalle : public TLayoutDialog
{
public:
    explicit TFSalle(QWidget *Parent);
};
class TFTable : public TLayoutDialog
{
public:
    explicit TFTable(QWidget *Parent);
};
class TParentMenu : public TLayoutDialog
{
public:
    explicit TParentMenu(QWidget *Parent);
};
class TFMenuElement : public TLayoutDialog
{
public:
    explicit TFMenuElement(QWidget *Parent);
};
