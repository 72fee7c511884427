/*
 * Adds the customer, product and removal-voucher boxes to a sales editor's document list and turns
 * what is typed there into criteria. For the customer and the product, Enter looks the text up as
 * a code, set() writes that code into the criteria record and the editor searches again. The
 * voucher words take a shorter way: they filter the header data set directly, so set() has to
 * apply them again after a search. RunFolderScripts stands apart from the boxes and works on the
 * program's database connection.
 */
#include "sales/documents/ListCriteria.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SqlScript.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/PickerTools.h"
#include "sales/documents/SalesEditor.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

TDocumentListCriteria::TDocumentListCriteria(TSalesEditor *Editor, const TSalesEditorRows &Rows,
                                             TqoDataSet *Criteria, TOptions Options)
    : QObject(Editor), m_editor(Editor), m_criteria(Criteria)
{
    setObjectName(QStringLiteral("ListCriteria"));
    // A row of their own under the number and the period: beside them, the window would be
    // wider than the screen.
    QWidget *selection = Rows.Selection;
    // Without a parent widget there is no page to insert into: the panel then becomes a child of
    // the selection and joins its row.
    QWidget *host = selection->parentWidget();
    auto *panel = new QWidget(host ? host : selection);
    panel->setObjectName(QStringLiteral("CriteriaPanel"));
    auto *customers = new QHBoxLayout(panel);
    customers->setContentsMargins(selection->layout()->contentsMargins());
    if (auto *page = host ? qobject_cast<QBoxLayout *>(host->layout()) : nullptr)
        page->insertWidget(page->indexOf(selection) + 1, panel);
    else
        Rows.SelectionRow->addWidget(panel);
    customers->addWidget(new QLabel(QString::fromUtf8(Options.CustomerCaption), panel));
    // The lookup keeps this bare pointer and uses it at each Enter, so the text it points to must
    // outlive the boxes.
    const char *kinds = Editor->Frame()->Kind.CustomerKinds;
    ePrincipal = SalesLists::CriterionEdits(
        panel, customers,
        {"CLIENTS", "PRINCIPAL", "RSOUNOM", "ePrincipal", "eDenomination", Options.AnyCustomer,
         [kinds](const QString &Typed, bool ByName) { return FindCustomer(Typed, kinds, ByName); }},
        [this](int Customer) { set("CLIENT", Customer); }, &eDenomination);
    eProduit = SalesLists::ProductCriterion(
        panel, customers, [this](int Product) { set("PRODUIT", Product); }, &eProduitD, Options.AnyProduct);
    if (Options.RemovalVoucher) {
        customers->addWidget(new QLabel(QStringLiteral("Bon d'enlèvement :"), panel));
        ePiece = new QLineEdit(panel);
        ePiece->setObjectName(QStringLiteral("ePiece"));
        customers->addWidget(ePiece);
        // Unlike the other boxes, this one acts on each change of its text and needs no Enter.
        // ePiece stays null when the option is off, which is why set() tests it.
        connect(ePiece, &QLineEdit::textChanged, this, GuardSlot([this](const QString &Text) {
                    ApplyWordsFilter(m_editor->Frame()->Header, QStringLiteral("BE"), Text);
                    m_editor->ScrollDocument();
                }));
    }
    customers->addStretch();
}

// Kinds goes into both statements as it stands, so it must be a non-empty SQL list: an empty one
// would leave "IN ()", which the server refuses. The typed text is bound instead. A code must
// match whole while a name may be begun: "dup" finds DUPONT, and the first by name wins when
// several fit.
int TDocumentListCriteria::FindCustomer(const QString &Typed, const char *Kinds, bool ByName)
{
    // Kinds is the program's own list of FRCLT values, never typed.
    const QString kinds = QString::fromLatin1(Kinds);
    return SalesLists::FindByCodeOrName(
        Typed, ByName,
        QStringLiteral(
            "SELECT FIRST 1 CODE FROM CLIENTS WHERE (UPPER(PRINCIPAL)=UPPER(?)) AND (FRCLT IN (%1))")
            .arg(kinds),
        QStringLiteral("SELECT FIRST 1 CODE FROM CLIENTS WHERE (UPPER(RSOUNOM) STARTING WITH UPPER(?)) AND "
                       "(FRCLT IN (%1)) ORDER BY RSOUNOM")
            .arg(kinds),
        QStringLiteral("Client introuvable : « %1 »."));
}

void TDocumentListCriteria::set(const char *Field, int Value)
{
    // With no criteria record to edit, no value is stored and no search is made.
    if (!m_criteria->Active() || m_criteria->IsEmpty())
        return;
    m_criteria->Edit();
    // 0 means no choice and is stored as null: emptying the customer box gives CLIENT null,
    // choosing customer 152 gives CLIENT 152.
    m_criteria->FieldByName(QString::fromLatin1(Field))->setValue(Value ? QVariant(Value) : QVariant());
    m_criteria->Post();
    // The record is posted before this search. The voucher filter, the lines and the document
    // shown follow it, since they depend on the list it finds.
    m_editor->FindCriteria();
    if (ePiece && !ePiece->text().isEmpty())
        ApplyWordsFilter(m_editor->Frame()->Header, QStringLiteral("BE"), ePiece->text());
    m_editor->ForgetLines();
    m_editor->ScrollDocument();
}

void RunFolderScripts()
{
    // The name is joined without a separator, so ExeFolder must end with one.
    const QString file = ExeFolder + QStringLiteral("Scripts.sql");
    if (!QFile::exists(file))
        return;
    Guarded([&] { RunSqlScript(nullptr, QSqlDatabase::database(TDM::SQLConName), file, QString()); });
}
