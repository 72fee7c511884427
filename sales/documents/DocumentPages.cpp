/*
 * Puts the shared pieces together around a sales editor's lines, then passes two events on to
 * them: a change of document and a change of current line. BuildPages has to run first, because
 * ShowPages and LineShown use the pointers it fills without testing them.
 */
#include "sales/documents/DocumentPages.h"

#include "sales/documents/AssociatedDocuments.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "sales/documents/DocumentPaymentsPage.h"
#include "sales/documents/KitBL.h"
#include "sales/documents/LineEntryTools.h"
#include "sales/documents/ListCriteria.h"
#include "sales/documents/SalesEditor.h"

#include <QTabWidget>

void TDocumentPages::BuildPages(TSalesEditor *Editor, const TSalesEditorRows &Rows, QBoxLayout *LineTools,
                                TqoDataSet *Criteria, bool OriginStored, const char *ChildLabel, bool Stamp)
{
    // Who made the document and every amount its total with tax is made of.
    Editor->AddEtabliPar();
    Editor->AddHeaderTotals(Stamp, true);
    HeaderWidgets = new TDocumentHeaderWidgets(Editor, Rows, OriginStored);
    EntryTools = new TLineEntryTools(Editor, LineTools);
    Payments = AttachDocumentPayments(Editor, QStringLiteral("Règlements"));
    Echeances = AddInstalmentsPage(Editor);
    Kit = new TKitPage(Editor);
    // This piece is given the eBas tab widget of the header widgets, so HeaderWidgets has to exist
    // by now.
    Associated = new TAssociatedDocuments(Editor, HeaderWidgets->eBas, ChildLabel);
    ListCriteria = new TDocumentListCriteria(Editor, Rows, Criteria);
    RunFolderScripts();
}

void TDocumentPages::ShowPages(TSalesEditor *Editor, bool Ready, bool TariffShown, bool Kits)
{
    HeaderWidgets->Show(Ready, TariffShown);
    // The tab is hidden rather than removed, so the page keeps its place for the next document.
    Editor->Corps->setTabVisible(Editor->Corps->indexOf(Echeances), Ready);
    Associated->DocumentChanged();
    Kit->Follow(Kits);
}

void TDocumentPages::LineShown()
{
    Kit->LineChanged();
    Associated->LineChanged();
}
