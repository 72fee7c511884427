#include "sales/documents/AssociatedDocuments.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"

#include <QFormLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>

TAssociatedDocuments::TAssociatedDocuments(TSalesEditor *Editor, QTabWidget *Pages, const char *ChildLabel)
    : QObject(Editor), m_editor(Editor), m_childLabel(QString::fromUtf8(ChildLabel))
{
    auto *page = new QWidget;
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

void TAssociatedDocuments::DocumentChanged()
{
    m_read = false;
    m_children.clear();
    LineChanged();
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
    const TField *movement = l->FindField(QStringLiteral("MOVEMENT"));
    DocEnfants->setText(movement && movement->AsFloat() > 0
                            ? Children(l->FieldByName(QStringLiteral("NAUTO"))->AsInteger())
                            : QString());
    const TField *origin = l->FindField(QStringLiteral("ORIGINE"));
    const int depot = origin ? origin->AsInteger() : 0;
    Origine->setText(depot ? ThirdPartyName(depot) : QString());
}
