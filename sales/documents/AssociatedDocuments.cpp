/*
 * Shows where the current line of a sales document came from and which documents were made from
 * its lines. Two caches carry the work: m_children, with m_document and m_read, holds the children
 * of every line of one document after a single query, and m_sourcesRead tells whether the optional
 * table already shows that document's sources. DocumentChanged drops both before it refreshes the
 * labels, whereas LineChanged on its own reuses the children already read.
 */
#include "sales/documents/AssociatedDocuments.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"

#include <QFormLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>

// The editor is the QObject parent, so this object goes with it, while the page and its labels
// belong to the tab widget. Docs stays null until AddAllDocumentsPage is called, which is why
// DocumentChanged tests it.
TAssociatedDocuments::TAssociatedDocuments(TSalesEditor *Editor, QTabWidget *Pages, const char *ChildLabel)
    : QObject(Editor), m_editor(Editor), m_childLabel(QString::fromUtf8(ChildLabel))
{
    auto *page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("DocumentsAssocies"));
    auto *form = new QFormLayout(page);
    DocOriginal = new QLabel(page);
    DocOriginal->setObjectName(QStringLiteral("DocOriginal"));
    DocEnfants = new QLabel(page);
    DocEnfants->setObjectName(QStringLiteral("DocEnfants"));
    Origine = new QLabel(page);
    Origine->setObjectName(QStringLiteral("eORIGINE"));
    form->addRow(QStringLiteral("Issu(e) de : "), DocOriginal);
    form->addRow(QStringLiteral("Associé(e) à (aux)"), DocEnfants);
    form->addRow(QStringLiteral("Origine :"), Origine);
    Pages->addTab(page, QStringLiteral("Documents associés"));
}

void TAssociatedDocuments::AddAllDocumentsPage(QTabWidget *Pages)
{
    Docs = new QTableWidget(0, 4, Pages);
    Docs->setObjectName(QStringLiteral("Docs"));
    Docs->setHorizontalHeaderLabels({QStringLiteral("Type de document"), QStringLiteral("N° de document"),
                                     QStringLiteral("N° Interne"), QStringLiteral("Date de saisie")});
    Docs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Docs->setSelectionBehavior(QAbstractItemView::SelectRows);
    Docs->verticalHeader()->hide();
    Docs->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The filter starts the reading when the page comes into view. Without it the table would stay
    // empty until a DocumentChanged that happens to find it visible.
    Docs->installEventFilter(this);
    Pages->addTab(Docs, QStringLiteral("Tous les documents associés"));
}

bool TAssociatedDocuments::eventFilter(QObject *Watched, QEvent *Event)
{
    // Show arrives at each visit to the tab, and m_sourcesRead keeps a second visit from querying
    // again. The read runs inside Guarded because an exception must not cross Qt's event dispatch.
    if (Watched == Docs && Event->type() == QEvent::Show && !m_sourcesRead)
        Guarded([this] { readSources(); });
    return QObject::eventFilter(Watched, Event);
}

void TAssociatedDocuments::DocumentChanged()
{
    // Reset even if the key is the same: lines taken over meanwhile change the children, and the
    // key comparison in Children would not notice. It has to precede LineChanged, which may fill
    // the cache again at once.
    m_read = false;
    m_children.clear();
    LineChanged();
    if (!Docs)
        return;
    // The sources are read for the page the operator looks at, not for every document the
    // list passes by.
    m_sourcesRead = false;
    if (Docs->isVisible())
        readSources();
    else
        Docs->setRowCount(0);
}

void TAssociatedDocuments::readSources()
{
    // Set before the query, so a failing read is not repeated at each Show; the next
    // DocumentChanged allows another try.
    m_sourcesRead = true;
    Docs->setRowCount(0);
    const QVariant key = m_editor->IsReady() ? m_editor->Frame()->DocumentKey() : QVariant();
    if (key.isNull())
        return;
    // Lines taken from a delivery note point to its line (LINE above 0), those taken from a
    // customer order to the order's line (LINE below 0).
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    // From the document's own lines to their sources: a search from the sources' side would
    // walk every note and order of the folder.
    q.prepare(QStringLiteral("SELECT 'BL', B.NUMERO, CAST(NULL AS VARCHAR(50)), B.OPDATE\n"
                             "FROM DETAILBL D JOIN BL B ON B.CODE=D.DOCUMENT\n"
                             "WHERE (D.BL=?) AND (D.LINE>0)\n"
                             "UNION\n"
                             "SELECT 'BC', C.NUMERO, C.REFBON, C.OPDATE\n"
                             "FROM DETAILBL D JOIN BCC C ON C.CODE=D.DOCUMENT\n"
                             "WHERE (D.BL=?) AND (D.LINE<0)\n"
                             "ORDER BY 1, 4, 2"));
    // The key is bound once for each half of the UNION. UNION without ALL also folds several lines
    // taken from one note into a single row.
    q.addBindValue(key);
    q.addBindValue(key);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    while (q.next()) {
        const int row = Docs->rowCount();
        Docs->insertRow(row);
        // The values change order here: REFBON goes under "N° de document" and NUMERO under "N°
        // Interne". A delivery note selects NULL for the former, so its cell stays blank.
        const QString cells[] = {q.value(0).toString().trimmed(), q.value(2).toString().trimmed(),
                                 QString::number(q.value(1).toInt()),
                                 q.value(3).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"))};
        for (int c = 0; c < 4; ++c)
            Docs->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

QString TAssociatedDocuments::Children(int Nauto)
{
    const QVariant key = m_editor->Frame()->DocumentKey();
    if (!m_read || key != m_document) {
        m_children.clear();
        m_document = key;
        m_read = true;
        if (!key.isNull()) {
            QSqlQuery q(ConnectionByName(TDM::SQLConName));
            // DOCUMENT may also hold the code of a customer order, then with a negative LINE. The
            // test LINE>0 keeps an order with the same code from lending its children to this
            // document.
            q.prepare(
                QStringLiteral("select DISTINCT LINE, BL\nfrom DETAILBL\nWHERE (DOCUMENT=?)\nAND (LINE>0)\n"
                               "ORDER BY BL"));
            q.addBindValue(key);
            if (!q.exec())
                RaiseSqlError(q.lastError());
            while (q.next())
                m_children[q.value(0).toInt()] << m_childLabel + BLRef(q.value(1).toInt());
        }
    }
    return m_children.value(Nauto).join(QLatin1Char('\n'));
}

void TAssociatedDocuments::LineChanged()
{
    const TSalesDocumentData *d = m_editor->Frame();
    const TDataSet *l = d->Lines;
    const bool line = m_editor->IsReady() && l->Active() && !l->IsEmpty() && !d->IsPlaceholder();
    if (!line) {
        DocOriginal->clear();
        DocEnfants->clear();
        Origine->clear();
        return;
    }
    DocOriginal->setText(l->FieldByName(QStringLiteral("DocOriginal"))->AsString());
    // MOVEMENT and ORIGINE may be absent from the lines, hence FindField and the null tests. A
    // line whose MOVEMENT is not above 0 shows no children and spares the query.
    const TField *movement = l->FindField(QStringLiteral("MOVEMENT"));
    DocEnfants->setText(movement && movement->AsFloat() > 0
                            ? Children(l->FieldByName(QStringLiteral("NAUTO"))->AsInteger())
                            : QString());
    const TField *origin = l->FindField(QStringLiteral("ORIGINE"));
    const int depot = origin ? origin->AsInteger() : 0;
    Origine->setText(depot ? ThirdPartyName(depot) : QString());
}
