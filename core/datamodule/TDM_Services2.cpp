#include "core/datamodule/TDM.h"
#include "core/datamodule/DataFrame.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoRich.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/session/Rights.h"
#include "core/services/PostingAnswers.h"
#include "core/services/Service.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"
#include "platform/data/Statements.h"
#include "platform/data/SqlDataSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>

#include <memory>
#include <new>

// ---- Rich text as plain text -------------------------------------------------------------

QString TDM::StoredTextToPlainText(const QString &Stored)
{
    try {
        // Older folders hold RTF, some of it under a "{urtf" header.
        if (Stored.startsWith(QLatin1String("{\\rtf")) || Stored.startsWith(QLatin1String("{urtf")))
            return RtfToPlainText(QStringLiteral("{\\rtf") + Stored.mid(5));
        if (!Qt::mightBeRichText(Stored))
            return Stored;
        QTextDocument doc;
        doc.setHtml(Stored);
        return doc.toPlainText();
    } catch (const std::exception &e) {
        return QStringLiteral("(%1)").arg(QString::fromLocal8Bit(e.what()));
    }
}

QString TDM::BlobToPlainText(TField *Field, QString &Text)
{
    Text = Field && !Field->IsNull() ? StoredTextToPlainText(Field->AsString()) : QString();
    return Text;
}

QString TDM::GetRS()
{
    QString text;
    if (Entreprise && Entreprise->Active())
        if (TField *f = Entreprise->FindField(QStringLiteral("RSENTREPRISE")))
            BlobToPlainText(f, text);
    return text;
}

// ---- Required fields of a third party ----------------------------------------------------

void TDM::CheckClientFields(int Code)
{
    struct Rule {
        const char *column;
        int option; // entry of OptFields
        QStringList empty;
        const char *label;
    };
    // A null value is missing whatever the column. FAMILLE's "none" is the placeholder key
    // 2147483647, its default: a third party created without a family has none.
    static const Rule rules[] = {
        {"ADRESSE", 2, {QString()}, "Adresse"},
        {"NRC", 3, {QString()}, "Registre de commerce"},
        {"AI", 4, {QString()}, "N° d'article d'imposition"},
        {"MF", 5, {QString()}, "Matricule fiscal /NIF"},
        {"NIS", 6, {QString()}, "N° d'identification statistique (NIS)"},
        {"DECOUPAGE", 7, {QStringLiteral("0")}, "Découpage ou localisation du tiers"},
        {"REGION", 8, {QStringLiteral("2147483647")}, "Région"},
        {"FAMILLE", 9, {QString(), QStringLiteral("2147483647")}, "Famille de tiers"},
        {"ACTIVITY", 10, {QString()}, "Activité"},
    };

    QSqlQuery q(ConnectionByName(SQLConName));
    q.setForwardOnly(true);
    if (!Statements::Prepare(
            q,
            QStringLiteral("SELECT FRCLT, ADRESSE, NRC, AI, MF, NIS, DECOUPAGE, REGION, FAMILLE, ACTIVITY\r"
                           "FROM CLIENTS\rWHERE CODE=?")))
        RaiseSqlError(q.lastError());
    q.addBindValue(Code);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    const bool found = q.next();
    const auto value = [&](int i) { return found ? q.value(i) : QVariant(); };

    QString message;
    if (!value(0).isNull() && value(0).toInt() == 5)
        message =
            QStringLiteral("Convertissez d'abord le prospect en client pour pouvoir compléter l'opération.");
    int column = 1;
    for (const Rule &r : rules) {
        const QVariant v = value(column++);
        if (!OptFields[size_t(r.option)])
            continue;
        const QString text = v.isNull() ? QString() : v.toString().trimmed();
        if (v.isNull() || r.empty.contains(text))
            message = QStringLiteral("Le champ \"%1\" doit avoir une valeur").arg(QString::fromUtf8(r.label));
    }
    if (!message.isEmpty())
        throw Exception(message);
}

// ---- Duplicate line ----------------------------------------------------------------------

int TDM::AskDuplicateLine()
{
    // The windows ask; unanswered, the entry is dropped as if cancelled.
    const auto answers = Service<IPostingAnswers>::Find();
    return answers ? answers->DuplicateLine() : 2;
}

// ---- Small system services ---------------------------------------------------------------

int TDM::YearOfDate(const QDate &Date)
{
    return Date.year();
}

QFont TDM::SystemMessageFont()
{
    return QApplication::font("QMessageBox");
}

// ---- Grid columns ------------------------------------------------------------------------

namespace
{

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TDataSetTableModel *modelOf(QTableView *grid)
{
    return grid ? qobject_cast<TDataSetTableModel *>(grid->model()) : nullptr;
}

} // namespace

bool TDM::IsBoundColumnOf(const TFieldColumn *Column, const QString &Name)
{
    if (!Column)
        return false;
    const TField *f = Column->Field();
    return f && sameName(f->FieldName(), Name);
}

bool TDM::IsColumnOf(const TFieldColumn *Column, const QString &Name)
{
    return Column && sameName(Column->FieldName(), Name);
}

bool TDM::IsBoundColumnOf(QTableView *Grid, int Column, const QString &Name)
{
    TDataSetTableModel *model = modelOf(Grid);
    const TField *f = model ? model->fieldAt(Column) : nullptr;
    return f && sameName(f->FieldName(), Name);
}

bool TDM::IsColumnOf(QTableView *Grid, int Column, const QString &Name)
{
    return IsBoundColumnOf(Grid, Column, Name);
}

void TDM::SetGridColumnTitle(TProGrid *Grid, const QString &FieldName, const QString &Caption)
{
    if (!Grid)
        return;
    for (int i = 0; i < Grid->Columns().Count(); ++i)
        if (TFieldColumn *c = Grid->Columns()[i]; IsColumnOf(c, FieldName))
            c->Title()->setCaption(Caption);
}

void TDM::SetGridColumnTitle(QTableView *Grid, const QString &FieldName, const QString &Caption)
{
    TDataSetTableModel *model = modelOf(Grid);
    if (!model)
        return;
    // The grid's titles are the display labels of the fields it shows.
    for (int c = 0; c < model->columnCount(); ++c)
        if (TField *f = model->fieldAt(c); f && sameName(f->FieldName(), FieldName))
            f->setDisplayLabel(Caption);
    emit model->headerDataChanged(Qt::Horizontal, 0, qMax(0, model->columnCount() - 1));
}

void TDM::DeleteGridColumn(TProGrid *Grid, const QString &FieldName)
{
    if (!Grid)
        return;
    for (int i = 0; i < Grid->Columns().Count(); ++i)
        if (IsColumnOf(Grid->Columns()[i], FieldName)) {
            const int selected = Grid->SelectedIndex();
            Grid->Columns().Delete(i);
            if (i < selected)
                Grid->setSelectedIndex(selected - 1);
            return;
        }
}

void TDM::DeleteGridColumn(QTableView *Grid, const QString &FieldName)
{
    TDataSetTableModel *model = modelOf(Grid);
    if (!model)
        return;
    const QHeaderView *header = Grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (!Grid->isColumnHidden(c) && IsBoundColumnOf(Grid, c, FieldName)) {
            Grid->setColumnHidden(c, true);
            return;
        }
    }
}

// ---- Unhooking a closing window ----------------------------------------------------------
//
// A form's handlers are lambdas over the form. Once the form starts to go, nothing may call
// them: its page controls and grids would signal while their pages and rows are torn
// down, its datasets would compute fields and post while being freed, and its data
// sources and navigator stay linked to shared datasets of the data module until the last
// moment. The window manager calls UnhookFieldLinks, then UnhookComponents, before it
// frees a form; a document form does the same for a frame it frees.

namespace
{

void clearFieldHandlers(TDataSet *d)
{
    for (TField *f : d->Fields())
        f->OnChange = nullptr;
}

// A client dataset of a closing form: closed, then stripped of every handler, those of the
// data module (posting and error handlers) as well as the form's own.
void releaseClientDataSet(TClientDataSet *d)
{
    d->OnCalcFields = nullptr;
    try {
        d->Close();
    } catch (const std::exception &) {
    }
    d->BeforeOpen = d->AfterOpen = d->BeforeClose = d->AfterClose = nullptr;
    d->BeforeInsert = d->AfterInsert = d->BeforeEdit = d->AfterEdit = nullptr;
    d->BeforePost = d->AfterPost = d->BeforeCancel = d->AfterCancel = nullptr;
    d->BeforeDelete = d->AfterDelete = d->BeforeScroll = d->AfterScroll = nullptr;
    d->BeforeRefresh = d->AfterRefresh = d->OnNewRecord = nullptr;
    d->OnPostError = d->OnDeleteError = d->OnEditError = nullptr;
    d->OnFilterRecord = nullptr;
    d->OnReconcileError = nullptr;
    for (TField *f : d->Fields()) {
        f->OnValidate = nullptr;
        f->OnGetText = nullptr;
        f->OnSetText = nullptr;
    }
}

void unhookPageControl(QTabWidget *pages)
{
    QObject::disconnect(pages, &QTabWidget::currentChanged, nullptr, nullptr);
    QObject::disconnect(pages, &QTabWidget::tabBarClicked, nullptr, nullptr);
}

void unhookGrid(QAbstractItemView *view)
{
    QObject::disconnect(view, &QAbstractItemView::clicked, nullptr, nullptr);
    QObject::disconnect(view, &QAbstractItemView::doubleClicked, nullptr, nullptr);
    QObject::disconnect(view, &QAbstractItemView::activated, nullptr, nullptr);
    QObject::disconnect(view, &QAbstractItemView::pressed, nullptr, nullptr);
    QObject::disconnect(view, &QAbstractItemView::entered, nullptr, nullptr);
}

} // namespace

void TDM::UnhookComponents(QObject *Owner)
{
    if (!Owner)
        return;
    for (QObject *c : Owner->children()) {
        if (auto *d = qobject_cast<TDataSet *>(c)) {
            clearFieldHandlers(d);
            if (auto *client = qobject_cast<TClientDataSet *>(d))
                releaseClientDataSet(client);
            continue;
        }
        if (auto *nav = qobject_cast<TqoDataLink *>(c)) {
            nav->OnScroll = nullptr;
            continue;
        }
        if (auto *source = qobject_cast<TDataSource *>(c)) {
            // A source of the form on a shared dataset hears every change made elsewhere.
            source->OnDataChange = nullptr;
            source->OnStateChange = nullptr;
            source->OnUpdateData = nullptr;
            continue;
        }
        if (auto *pages = qobject_cast<QTabWidget *>(c))
            unhookPageControl(pages);
        else if (auto *grid = qobject_cast<TProGrid *>(c))
            grid->OnDraw = nullptr;
        else if (auto *view = qobject_cast<QAbstractItemView *>(c))
            unhookGrid(view);
        // Frames, and the data frames that hold a form's datasets.
        UnhookComponents(c);
    }
}

void TDM::UnhookFieldLinks(QObject *Owner)
{
    if (!Owner)
        return;
    for (QObject *c : Owner->children()) {
        if (auto *d = qobject_cast<TDataSet *>(c)) {
            clearFieldHandlers(d);
            continue;
        }
        if (auto *nav = qobject_cast<TqoDataLink *>(c)) {
            nav->OnScroll = nullptr;
            continue;
        }
        if (qobject_cast<TDataFrame *>(c))
            UnhookFieldLinks(c);
        else if (qobject_cast<QWidget *>(c))
            UnhookComponents(c);
    }
}
