/*
 * Builds the modal forms that edit a room, a table, a menu page or a product tile, all from one
 * constructor driven by a Shape. The four subclasses at the end pass only captions, default
 * colours, a size limit and the product flag. Fields the Shape doesn't ask for stay null, so the
 * later methods test a pointer before using it. A caller fills the form through its setters and
 * fields, calls Run, and reads the values back when it returns true. For tiles, typing in the
 * product box queries the database and refills the drop-down list.
 */
#include "sales/till/TillLayoutDialogs.h"

#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace
{
// QColor takes red, green, blue, while the hex form has blue first: FF is the red 255, 80 the
// green 128, 00 the blue.
const QColor LineDefault = QColor(255, 128, 0); // $000080FF
}

TLayoutDialog::TLayoutDialog(const Shape &S, QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(S.Caption);
    auto *form = new QFormLayout(this);
    auto *header = new QLabel(S.Caption, this);
    header->setStyleSheet(
        QStringLiteral("background: #1f2f4f; color: white; font-weight: bold; padding: 6px;"));
    form->addRow(header);
    if (S.Product) {
        eProduit = new QComboBox(this);
        eProduit->setObjectName(QStringLiteral("eLIBELLE"));
        // Must come before lineEdit() is used below: a combo box that isn't editable has no line
        // edit to connect to.
        eProduit->setEditable(true);
        // Enter must not add the typed text as an item, since such an item would carry no product
        // code.
        eProduit->setInsertPolicy(QComboBox::NoInsert);
        // The list shows each product's designation, reference and stock.
        auto *products = new QStandardItemModel(0, 3, eProduit);
        products->setHorizontalHeaderLabels(
            {QStringLiteral("Désignation"), QStringLiteral("Réf."), QStringLiteral("Stock")});
        eProduit->setModel(products);
        auto *view = new QTableView(eProduit);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        view->setShowGrid(false);
        eProduit->setView(view);
        view->setMinimumWidth(420);
        view->setColumnWidth(0, 240);
        // textEdited fires for the user's typing only, so text set by SetProduit or by the search
        // itself doesn't start another query.
        connect(eProduit->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString &t) { searchProducts(t); });
        form->addRow(QStringLiteral("Produit :"), eProduit);
    } else {
        eLIBELLE = new QLineEdit(this);
        eLIBELLE->setObjectName(QStringLiteral("eLIBELLE"));
        form->addRow(QStringLiteral("Libellé :"), eLIBELLE);
    }
    for (int i = 0; i < S.ColourCaptions.size(); ++i) {
        auto *b = new QPushButton(this);
        b->setFixedSize(90, 22);
        Colours << b;
        // The button must already be in Colours, because SetColour finds it by index. A default
        // missing from the Shape gives an invalid QColor.
        SetColour(i, S.Defaults.value(i));
        connect(b, &QPushButton::clicked, this, [this, i] {
            const QColor c = QColorDialog::getColor(Colour(i), this);
            // Cancelling the colour picker returns an invalid colour, and the button then keeps
            // the one it had.
            if (c.isValid())
                SetColour(i, c);
        });
        form->addRow(S.ColourCaptions[i], b);
    }
    // Sizes count cells from 1 to MaxSize. With 0 both spin boxes stay null, so callers must test
    // them before reading.
    if (S.MaxSize > 0) {
        eWidth = new QSpinBox(this);
        eWidth->setObjectName(QStringLiteral("eWidth"));
        eHeight = new QSpinBox(this);
        eHeight->setObjectName(QStringLiteral("eHeight"));
        for (QSpinBox *s : {eWidth, eHeight}) {
            s->setRange(1, S.MaxSize);
            s->setValue(1);
        }
        form->addRow(QStringLiteral("Largeur :"), eWidth);
        form->addRow(QStringLiteral("Hauteur :"), eHeight);
    }
    if (S.Product) {
        TextTile = new QRadioButton(QStringLiteral("Etiquette texte"), this);
        PictureTile = new QRadioButton(QStringLiteral("Etiquette Image"), this);
        TextTile->setChecked(true);
        form->addRow(TextTile);
        form->addRow(PictureTile);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TLayoutDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TLayoutDialog::reject);
    form->addRow(buttons);
    // Deferred until the event loop runs, when the dialog is shown and the caller has had time to
    // call HideProduct. isVisible() would be false for every field here in the constructor. With
    // the product hidden, focus goes to the first colour button.
    QTimer::singleShot(0, this, [this] {
        if (eLIBELLE)
            eLIBELLE->setFocus();
        else if (eProduit && eProduit->isVisible())
            eProduit->setFocus();
        else if (!Colours.isEmpty())
            Colours.first()->setFocus();
    });
}

// Reads the colour kept as a property on the button; an index out of range gives an invalid
// QColor.
QColor TLayoutDialog::Colour(int I) const
{
    return Colours.value(I) ? Colours[I]->property("Colour").value<QColor>() : QColor();
}

void TLayoutDialog::SetColour(int I, const QColor &C)
{
    if (!Colours.value(I))
        return;
    // The property is the value Colour() returns and the style sheet only paints it, so both have
    // to change together.
    Colours[I]->setProperty("Colour", C);
    Colours[I]->setStyleSheet(QStringLiteral("background: %1;").arg(C.name()));
}

// Returns the code kept under Qt::UserRole, the default role of currentData(), or 0 when there is
// no product box or no current item.
int TLayoutDialog::Produit() const
{
    return eProduit ? eProduit->currentData().toInt() : 0;
}

// Replaces the list with this one product, so that Produit() returns Code without any search. Its
// reference and stock columns stay blank.
void TLayoutDialog::SetProduit(int Code)
{
    if (!eProduit)
        return;
    const QVariant d =
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT D FROM PRODUITS WHERE CODE=?"), {Code});
    eProduit->clear();
    eProduit->addItem(d.toString(), Code);
    eProduit->setCurrentIndex(0);
}

// Products are searched by designation in the database, a screenful at a time.
void TLayoutDialog::searchProducts(const QString &Text)
{
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(
        QStringLiteral("SELECT FIRST 50 CODE, D, REF, STOCK FROM PRODUITS WHERE UPPER(D) STARTING WITH ? "
                       "AND NATURE IN (0, 1, 2, 3, 4, 5) ORDER BY D"));
    q.addBindValue(Text.toUpper());
    // If the query fails, the previous list and the typed text stay as they are.
    if (!q.exec())
        return;
    eProduit->blockSignals(true);
    // Removes the rows but keeps the model's three columns and their headings. It also empties the
    // edit text, which is why Text is put back after the loop.
    eProduit->clear();
    auto *products = qobject_cast<QStandardItemModel *>(eProduit->model());
    while (q.next()) {
        auto *name = new QStandardItem(q.value(1).toString());
        // Same role as addItem uses in SetProduit, so Produit() reads both kinds of entry alike.
        name->setData(q.value(0), Qt::UserRole);
        auto *stock = new QStandardItem(QLocale().toString(q.value(3).toDouble(), 'f', 2));
        stock->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        products->appendRow({name, new QStandardItem(q.value(2).toString()), stock});
    }
    // The first row added to an empty combo box becomes current and writes its name in the edit
    // field; this restores what the user typed so that typing can go on.
    eProduit->setEditText(Text);
    eProduit->blockSignals(false);
    eProduit->showPopup();
}

void TLayoutDialog::HideProduct()
{
    // Lifts the product requirement in accept(), which would otherwise keep OK from closing a
    // tile's dialog with no product set.
    m_productHidden = true;
    if (eProduit) {
        eProduit->hide();
        // The form layout made the label itself, so it has to be looked up to be hidden with its
        // field.
        if (auto *form = qobject_cast<QFormLayout *>(layout()))
            if (QWidget *label = form->labelForField(eProduit))
                label->hide();
    }
    if (TextTile) {
        TextTile->hide();
        PictureTile->hide();
    }
}

// OK leaves the dialog open, without a message, while the label is blank (spaces count as blank)
// or a visible product box has no product.
void TLayoutDialog::accept()
{
    if (eLIBELLE && eLIBELLE->text().trimmed().isEmpty())
        return;
    if (eProduit && !m_productHidden && Produit() == 0)
        return;
    QDialog::accept();
}

bool TLayoutDialog::Run()
{
    return exec() == QDialog::Accepted;
}

// Colour indexes follow the caption order: 0 inside, 1 outline, 2 text. The size limit of 0 leaves
// out width and height.
TFSalle::TFSalle(QWidget *Parent)
    : TLayoutDialog({QStringLiteral(" Salle"),
                     {QStringLiteral("Intérieur"), QStringLiteral("Contour"), QStringLiteral("Texte :")},
                     {Qt::black, LineDefault, Qt::white},
                     0,
                     false},
                    Parent)
{
}

// Has four colours, so outline and text are at indexes 2 and 3 here, against 1 and 2 in the other
// dialogs. Width and height go up to 2 cells.
TFTable::TFTable(QWidget *Parent)
    : TLayoutDialog({QStringLiteral(" Table"),
                     {QStringLiteral("Libre :"), QStringLiteral("Occupée :"), QStringLiteral("Contour"),
                      QStringLiteral("Texte :")},
                     {Qt::black, Qt::black, LineDefault, Qt::white},
                     2,
                     false},
                    Parent)
{
}

TParentMenu::TParentMenu(QWidget *Parent)
    : TLayoutDialog({QStringLiteral(" Menu"),
                     {QStringLiteral("Couleur :"), QStringLiteral("Contour"), QStringLiteral("Texte :")},
                     {Qt::black, LineDefault, Qt::white},
                     2,
                     false},
                    Parent)
{
}

// The true flag swaps the label for the product box and adds the choice between text and picture
// tile; sizes go up to 5 cells.
TFMenuElement::TFMenuElement(QWidget *Parent)
    : TLayoutDialog({QStringLiteral("Menu"),
                     {QStringLiteral("Intérieur"), QStringLiteral("Contour"), QStringLiteral("Texte :")},
                     {Qt::black, LineDefault, Qt::white},
                     5,
                     true},
                    Parent)
{
}
