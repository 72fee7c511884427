/*
 * Holds the program-wide settings as plain globals; the file-kind strings are empty until
 * InitFileKinds has run, so code that needs them must come after it or supply a default.
 */
#include "core/Globals.h"

QString DbExt;
QString DotDbExt;
QString CopyExt;
QString DbFileKind;
QString LinkExt;
QString CopyTempExt;

QString ExeFolder;
QString MessagesFile;
QString ServerCharSet = QStringLiteral("UNICODE_FSS");
QString UIFontName;
int UIFontSize = 8;

QString DbServer;
QString DbFolder;
QString DbName;

int UserCode = 0;
int CurrentYear = 0;
int DBVersion = 0;
bool DataSetsOpen = false;

QString DefaultPrinterName;
bool PrintingFlag = false;

void InitFileKinds()
{
    // Set first, because later lines build on it: "QVB" gives ".QVB" and "QVB_File".
    DbExt = QStringLiteral("QVB");
    DotDbExt = QStringLiteral(".") + DbExt;
    CopyExt = QStringLiteral("QVK");
    DbFileKind = DbExt + QStringLiteral("_File");
    LinkExt = QStringLiteral("qvl");
    CopyTempExt = CopyExt + QStringLiteral(".IP");
}
