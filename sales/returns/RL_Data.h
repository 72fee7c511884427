#pragma once

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/KeyRead.h"
#include "documents/editor/LineOperations.h"
#include "documents/lineentry/LineOutcome.h"

#include <QHash>

class TClientDataSet;
class TDataSet;

// The data of one customer return (Tag 0) or credit note (Tag 1): header RL, lines
// DETAILSRL with their placeholder row, the products that may be returned, the kit
// components of a source line, the credit-note kinds and the disbursement vouchers. The
// database keeps totals, stock and balances; the frame writes header and lines and re-reads
// what they moved.
class TFDataRL : public TDataFrame, public IDocumentLines
{
    Q_OBJECT
public:
    explicit TFDataRL(int Tag, QObject *parent = nullptr);

    const int Tag;
    static constexpr int Placeholder = 2147483647;

    TSQLQuery *QRL = nullptr;
    TqoDataSet *RL = nullptr;
    TDataSource *dsRL = nullptr;
    TSQLQuery *QDetailsRL = nullptr;
    TqoDataSet *DetailsRL = nullptr;
    TDataSource *dsDetailsRL = nullptr;
    TqoDataSet *Produits = nullptr;
    TDataSource *dsProduits = nullptr;
    TqoDataSet *KitRL = nullptr;
    TClientDataSet *TRL = nullptr;
    TDataSource *dsTRL = nullptr;
    TqoDataSet *Debours = nullptr;
    TDataSource *dsDebours = nullptr;
    TqoDataSet *BEC = nullptr;
    TDataSource *dsBEC = nullptr;

    // The next number of the frame's series in the open fiscal year.
    int NextRL() const;
    // Saves the header; a new one takes Numero and the next key. True when a document is
    // stored and current.
    bool PostRL(int Numero);
    void OpenRL();
    void OpenKit();
    // An amount of the entry row as the window read it.
    struct TTypedAmount {
        bool Shown = false; // its edit is on the row (the quantity's always counts)
        bool Empty = false; // nothing typed: the line keeps its own value
        double Value = 0;   // 0 when empty
        QString Refusal;    // what was typed is no number: why, in French
    };
    // The line typed on the entry row over the current line (a stored one, or the new-line row).
    struct TTypedLine {
        int Product = 0;       // the product chosen in the list, on the new-line row
        bool Searched = false; // a search holds text or a product was chosen
        TTypedAmount Quantity;
        TTypedAmount Price;
        TTypedAmount Cost;
        int Numero = 0; // the number in the number edit, for a document stored by this line
        TLineAnswers Answers;
    };
    // Checks the typed line and writes it over the current line or as a new one on the new-line
    // row (the header stored first), the current line standing on what was written, or the
    // new-line row again. Refused without a text: a negative cost or no quantity. Asks the zero
    // price and, for goods coming back into stock, the lot. The database's refusals raise.
    TLineOutcome ConfirmLine(const TTypedLine &Typed);
    bool IsNewLineRow() const;

    // Posts the current line and re-reads the stock it moved and the header. A product
    // that may not be returned is refused in French; nothing is written then.
    void PostDetails();
    // Copies the picked source lines (the line picker's rows with MVT above 0) into the
    // document; a return takes the retail flag of what it takes back. The number of lines
    // written.
    int AddPickedLines(TDataSet *Picked, bool UseMult);
    // Deletes the stored document with its lines (one statement: the database removes the
    // lines and frees its vouchers with the header). A refusal leaves it as it was.
    void DeleteDocument();
    void OpenDebours();
    // Links the free voucher Voucher to the current document / takes it back. False when
    // the voucher was linked meanwhile (here or on another workstation), is no longer
    // linked to this document, or the database refused; nothing changed then.
    bool LinkVoucher(int Voucher);
    bool UnlinkVoucher(int Voucher);
    // The code of the current stored document, 0 when none.
    int DocumentCode() const;
    bool IsCreditNote() const { return Tag != 0; }
    bool HasLines() const;
    // A stored line of a stored document is current.
    bool HasLine() const override;
    bool LineDeletable() const override { return HasLine(); }
    QString DeleteLineQuestion() const override
    {
        return QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?");
    }
    // Deletes the current line; the stock it moved and the header are read again.
    void DeleteLine() override;

    // Forgets the names read for the list (a list read again reads them again).
    void ForgetNames();
    // The customer's code and name, read by its key (empty for none).
    QPair<QString, QString> CustomerCodeAndName(int Client);

private:
    // The names of the users and customers of the documents listed, and the references and
    // designations of the products of the lines shown, read by key as the rows are painted.
    TKeyedTexts m_users{"SELECT COMMERCIAL FROM COMMERCIAUX WHERE CODE=?"};
    TKeyedTexts m_customers{"SELECT RSOUNOM FROM CLIENTS WHERE CODE=?"};
    TKeyRead m_customerRead{"SELECT PRINCIPAL, RSOUNOM FROM CLIENTS WHERE CODE=?"};
    TKeyRead m_productRead{"SELECT REF, D FROM PRODUITS WHERE CODE=?"};
    QHash<int, QPair<QString, QString>> m_productTexts;
    int m_linesOf = -1; // the document whose lines DetailsRL holds
    void rlCalcFields(TDataSet *D);
    void detailsCalcFields(TDataSet *D);
    void produitsCalcFields(TDataSet *D);
    void detailsBeforePost(TDataSet *D);
    bool changeVoucher(int Voucher, bool (*Change)(const QString &, int, int, const QString &));
};
