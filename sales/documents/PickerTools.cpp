#include "sales/documents/PickerTools.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

namespace SalesLists
{

QString Quoted(const QString &Typed)
{
    return Typed.size() > 60 ? Typed.left(60) + QStringLiteral("…") : Typed;
}

int FindProduct(const QString &Typed)
{
    const QString text = Typed.trimmed();
    if (text.isEmpty())
        return 0;
    QVariant code =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT FIRST 1 CODE FROM PRODUITS WHERE (UPPER(REF)=UPPER(?)) AND "
                                   "(CODE<>2147483647)"),
                    {text});
    if (code.isNull())
        code = SelectValue(
            TDM::SQLConName,
            QStringLiteral("SELECT FIRST 1 CODE FROM PRODUITS WHERE (UPPER(D) STARTING WITH UPPER(?)) "
                           "AND (CODE<>2147483647) ORDER BY D"),
            {text});
    if (code.isNull())
        throw Exception(QStringLiteral("Produit introuvable : « %1 ».").arg(Quoted(text)));
    return code.toInt();
}

QLineEdit *ProductCriterion(QWidget *Parent, QBoxLayout *Row, std::function<void(int)> Chosen)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QStringLiteral("eProduit"));
    edit->setPlaceholderText(QStringLiteral("Tous les produits"));
    edit->setMinimumWidth(200);
    Row->addWidget(new QLabel(QStringLiteral("Produit :"), Parent));
    Row->addWidget(edit);
    QObject::connect(edit, &QLineEdit::returnPressed, edit, GuardSlot([edit, Chosen] {
                         const int code = FindProduct(edit->text());
                         Chosen(code);
                     }));
    return edit;
}

QList<TRecherche *> LineSearches(QWidget *Parent, QBoxLayout *Row, TDataSet *Lines,
                                 std::initializer_list<const char *> Fields, QWidget *Next)
{
    QList<TRecherche *> out;
    for (const char *field : Fields) {
        auto *search = new TRecherche(Parent);
        const QString name = QString::fromLatin1(field);
        search->setObjectName(name == QLatin1String("REF_O") ? QStringLiteral("eREF_O")
                                                             : QStringLiteral("rx") + name);
        search->setDataSet(Lines);
        search->setField(name);
        search->setPlaceholderText(name == QLatin1String("D")       ? QStringLiteral("Désignation")
                                   : name == QLatin1String("REF_O") ? QStringLiteral("Réf. d'origine")
                                                                    : QStringLiteral("Réf."));
        Row->addWidget(search, name == QLatin1String("D") ? 2 : 1);
        search->setOnKeyDown([Next](QObject *, int &Key, Qt::KeyboardModifiers Shift) {
            if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & Qt::ControlModifier) && Next &&
                Next->isVisible()) {
                Next->setFocus();
                Key = 0;
            }
        });
        out << search;
    }
    return out;
}

TLotEditor::TLotEditor(TProGrid *Grid, TDataSet *Lines, const char *Column)
    : TTypedQuantity(Grid, Lines, QString::fromLatin1(Column), "eLotFacture")
{
    Edit->setAlignment(Qt::AlignLeft);
    // The lot column is the last: its edit keeps to the column's width.
    Edit->setMaximumWidth(160);
}

QString TLotEditor::CellText() const
{
    return LotNumber(m_lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(),
                     m_lines->FieldByName(QStringLiteral("LOT"))->AsInteger());
}

void TLotEditor::StoreText(const QString &Text)
{
    const QString typed = Text.trimmed();
    int lot = 0;
    if (!typed.isEmpty() && typed != QLatin1String("0")) {
        const QVariant found = SelectValue(
            TDM::SQLConName, QStringLiteral("SELECT LOT FROM LOTS WHERE (PRODUIT=?) AND (NUMERO=?)"),
            {m_lines->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), typed});
        if (found.isNull())
            throw Exception(QStringLiteral("Ce lot n'existe pas pour ce produit : « %1 ».").arg(typed));
        lot = found.toInt();
    }
    if (m_lines->FieldByName(QStringLiteral("LOT"))->AsInteger() == lot)
        return;
    m_lines->Edit();
    m_lines->FieldByName(QStringLiteral("LOT"))->setAsInteger(lot);
    m_lines->Post();
}

} // namespace SalesLists
