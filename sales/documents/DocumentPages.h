#pragma once

class QBoxLayout;
class TAssociatedDocuments;
class TDocumentHeaderWidgets;
class TDocumentListCriteria;
class TDocumentPaymentsPage;
class TInstalmentsPage;
class TKitPage;
class TLineEntryTools;
class TSalesEditor;
class TqoDataSet;
struct TSalesEditorRows;

// What the delivery-note and invoice editors add alike around their lines: the header
// fields, the line-entry tools, the payments and instalments, the kit composition, the list
// criteria and the documents associated with a line.
struct TDocumentPages {
    TDocumentHeaderWidgets *HeaderWidgets = nullptr;
    TLineEntryTools *EntryTools = nullptr;
    TDocumentPaymentsPage *Payments = nullptr; // "Règlements"
    TInstalmentsPage *Echeances = nullptr;     // "Echéances"
    TKitPage *Kit = nullptr;                   // "Nomenclature"
    TDocumentListCriteria *ListCriteria = nullptr;
    TAssociatedDocuments *Associated = nullptr; // "Documents associés"

    // OriginStored: the header's delegate (notes) rather than the depot of the lines typed
    // next (invoices); ChildLabel: how a document made from this one is named; Stamp: the
    // document carries a stamp duty (invoices).
    void BuildPages(TSalesEditor *Editor, const TSalesEditorRows &Rows, QBoxLayout *LineTools,
                    TqoDataSet *Criteria, bool OriginStored, const char *ChildLabel, bool Stamp);
    // The pages for the current document (Ready: there is one); TariffShown: its tariff may be
    // chosen; Kits: its lines may hold kits.
    void ShowPages(TSalesEditor *Editor, bool Ready, bool TariffShown, bool Kits);
    // The current line changed.
    void LineShown();
};
