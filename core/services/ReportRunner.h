#pragma once

#include <QString>

class TDataSet;

// The report runner (repForm), registered by admin. A document prints through it: bind
// the header (BindReportDocuments), set the report folder and the loaded dataset, then
// print one template at once or let the operator choose in the runner's dialog. The
// runner marks the document printed.
class IReportRunner
{
public:
    static constexpr const char *ServiceName = "TrepForm";
    virtual ~IReportRunner() = default;

    // The document being printed (the caller's header dataset); nullptr to clear.
    virtual void SetLoadedDataSet(TDataSet *DataSet) = 0;
    // The templates' folder: ExeFolder + "Reports/" + the document's kind (see
    // DocumentReportFolder in core/datamodule/Globals.h).
    virtual void SetReportFolder(const QString &Folder) = 0;
    // Prints template FileName of the folder on Printer (empty: the printer remembered
    // for it, else the default one), Copies times, without a window.
    virtual void PrintByName(const QString &FileName, const QString &Printer = QString(), int Copies = 1) = 0;
    // As PrintByName; when the printer it would use is not installed, the document opens in
    // the report preview instead, from which it can be printed or saved as PDF. True when it
    // was printed.
    virtual bool PrintOrPreview(const QString &FileName)
    {
        PrintByName(FileName);
        return true;
    }
    // The runner's dialog; its result.
    virtual int ShowModal() = 0;
    // When set, every print job is written as a PDF into Folder instead of reaching a
    // printer, named after the printer ("Caisse.pdf", then "Caisse-2.pdf" ...), one file
    // per copy; the custom reports' preview, named after the report. Empty: the printers
    // and the preview again.
    virtual void RouteOutputToPdf(const QString &Folder) = 0;
};
