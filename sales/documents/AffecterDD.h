#pragma once

#include <QString>
#include <QWidget>

class TDataFrame;
class TDataSet;
class TProGrid;
class TqoDataSet;
class QTabWidget;

// The customer's disbursement notes attached to a document (page "Débours" of the delivery
// note and invoice editors), and those still free to attach.
class TAffecterDDF : public QWidget
{
    Q_OBJECT
public:
    explicit TAffecterDDF(QWidget *parent = nullptr);
    // Over a credit note's own lists: Linked (parameter DocumentParam: the document) and
    // Free (parameter CLIENT), linked through the column Column of BED.
    TAffecterDDF(TqoDataSet *Linked, TqoDataSet *Free, const QString &Column, const QString &DocumentParam,
                 QWidget *parent = nullptr);

    // Attaches the free note Note to Document on a connection; false (nothing changed) when
    // the note was attached meanwhile, by this or another workstation, or the database
    // refused. Column is the link: DOCUMENT (delivery notes, invoices) or RL (credit notes).
    static bool AttachNote(const QString &Connection, int Document, int Note,
                           const QString &Column = QStringLiteral("DOCUMENT"));
    // Detaches Note from Document; false when it is not attached to it any more.
    static bool DetachNote(const QString &Connection, int Document, int Note,
                           const QString &Column = QStringLiteral("DOCUMENT"));

    // Adds to a list of notes the supplier's code and name (CODE_TIERS, TIERS), read from its
    // FOURNISSEUR.
    static void NameSuppliers(TDataSet *Notes);

    void OpenDebours(TDataSet *Header, int CanBL);
    void Attach();
    void Detach();

    TDataFrame *Data = nullptr;
    TqoDataSet *Debours = nullptr;
    TqoDataSet *BED = nullptr;
    QTabWidget *Pages = nullptr;

private:
    void build();
    void reopen();
    QString m_column = QStringLiteral("DOCUMENT");
    QString m_documentParam = QStringLiteral("BL");
    TDataSet *m_header = nullptr;
    int m_document = 0;
    int m_client = 0;
    int m_canBL = 0;
};
