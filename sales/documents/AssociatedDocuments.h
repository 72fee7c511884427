#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

class QLabel;
class QTabWidget;
class TSalesEditor;

// "Documents associés" of the current line of a note or invoice: the document it was taken
// from ("Issu(e) de : "), the documents made from it ("Associé(e) à (aux)") and the depot it
// is served from. The documents made from a document are read once per document.
class TAssociatedDocuments : public QObject
{
    Q_OBJECT
public:
    // ChildLabel: how a document made from this one is named ("F. N° ", "BL. N° ").
    TAssociatedDocuments(TSalesEditor *Editor, QTabWidget *Pages, const char *ChildLabel);

    QLabel *DocOriginal = nullptr;
    QLabel *DocEnfants = nullptr;
    QLabel *Origine = nullptr;

    // "Tous les documents associés": the delivery notes and customer orders the document's
    // lines come from, on a page of Pages, read when the page is shown.
    void AddAllDocumentsPage(QTabWidget *Pages);
    class QTableWidget *Docs = nullptr;

    // The document changed (or its lines were taken over): the children are read again.
    void DocumentChanged();
    void LineChanged();
    // The children of line Nauto of the current document, one per text line.
    QString Children(int Nauto);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void readSources();

    TSalesEditor *m_editor;
    const QString m_childLabel;
    QHash<int, QStringList> m_children; // line -> documents made from it
    QVariant m_document;
    bool m_read = false;
    bool m_sourcesRead = false; // the page shows the current document's sources
};
