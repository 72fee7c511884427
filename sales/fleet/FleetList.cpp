/*
 * Turns blank required values into nulls before a post, leaving the refusal to the data set's
 * required check, and adds titled grids with in-place editing to the details panel. Both hooks
 * read m_required when they run, so the derived window can fill it after this constructor, but
 * before the data set opens.
 */
#include "sales/fleet/FleetList.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "platform/data/Field.h"

#include <QLabel>

TFleetList::TFleetList(const QString &Caption, const QString &Table, const QString &Sql, QWidget *parent)
    : TRefTableF(Caption, Table, Sql, TDM::ppMasterData, false, parent)
{
    setNewRecordDefaults({{"CODE", 1}});
    X->BeforePost = [this](TDataSet *D) {
        if (BeforePostRule)
            BeforePostRule(D);
        // Only the test is trimmed: "   " becomes null, while " A " is stored with its spaces.
        for (const auto &[name, label] : m_required) {
            TField *field = D->FieldByName(name);
            if (field->AsString().trimmed().isEmpty())
                field->Clear();
        }
    };
    // Fields set after an open get their required flag and label only at the next one.
    X->AfterOpen = [this](TDataSet *D) {
        for (const auto &[name, label] : m_required) {
            TField *field = D->FieldByName(name);
            field->setRequired(true);
            field->setDisplayLabel(label);
        }
    };
}

void TFleetList::setRequiredFields(const QList<QPair<QString, QString>> &Fields)
{
    m_required = Fields;
}

TGridRowEditor *TFleetList::addTypedGrid(const QString &Title, const QString &Name, TDataSource *Source,
                                         std::initializer_list<TypedColumn> Columns,
                                         const QList<TRowField> &Fields, bool CanAppend, TProGrid *&Grid)
{
    addPanelWidget(new QLabel(Title));
    auto *page = new QWidget(this);
    page->setObjectName(Name + QStringLiteral("Page"));
    Grid = new TProGrid(page);
    Grid->setObjectName(Name);
    Grid->setDataSource(Source);
    for (const TypedColumn &c : Columns) {
        TFieldColumn *col = Grid->AddColumn();
        // Captions may carry accents because they are read as UTF-8; field names are read as
        // Latin-1.
        col->setFieldName(QString::fromLatin1(c.Field));
        col->Title()->setCaption(QString::fromUtf8(c.Caption));
        col->setWidth(c.Width);
    }
    page->setMinimumHeight(180);
    TGridRowEditor *editor = TypedRows(Grid, Source, Fields, CanAppend);
    addPanelWidget(page);
    return editor;
}
