#include "core/datamodule/Globals.h"

// Set again by the main routine; the same values from the start, so code run before it
// (tests, the forms' own helpers) never meets an empty extension.
QString DbExt = QStringLiteral("QVB");
QString DotDbExt = QStringLiteral(".QVB");
QString CopyExt = QStringLiteral("QVK");
QString DbFileKind = QStringLiteral("QVB_File");
QString LinkExt = QStringLiteral("qvl");
QString WebAddress;
QString CurrencyString;
QString CopyTempExt = QStringLiteral("QVK.IP");

QString ExeFolder;
QString MessagesFile;
QString ServerCharSet = QStringLiteral("UNICODE_FSS");
QString UIFontName;
int UIFontSize = 8;

QString DbServer;
QString DbFolder;
QString DbName;

int CurrentYear = 0;
int DBVersion = 0;
bool DataSetsOpen = false;
int LastBLCode = 0;
int LastInvoiceCode = 0;
int LastBCCCode = 0;
int LastDevisCode = 0;

QString DefaultPrinterName;
bool PrintingFlag = false;

void InitFileKinds()
{
    DbExt = QStringLiteral("QVB");
    DotDbExt = QStringLiteral(".") + DbExt;
    CopyExt = QStringLiteral("QVK");
    DbFileKind = DbExt + QStringLiteral("_File");
    LinkExt = QStringLiteral("qvl");
    CopyTempExt = CopyExt + QStringLiteral(".IP");
}

QString DocumentReportFolder(const QString &Kind)
{
    return ExeFolder + QStringLiteral("Reports/") + Kind;
}
