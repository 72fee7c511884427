#pragma once

#include "core/session/SignedInUser.h"

#include <QString>

// Process-wide values of the program and of the current folder.
// Paths use "/" and folders always end with "/".

// File kinds, set by the main routine.
extern QString DbExt;      // "QVB"
extern QString DotDbExt;   // ".QVB"
extern QString CopyExt;    // "QVK"
extern QString DbFileKind; // "QVB_File"
extern QString LinkExt;    // "qvl"
// The program's web address: the home screen's logo opens it, printed documents name it
// (none: neither does).
extern QString WebAddress;
// The currency text of the program's number formats: the company's CURRENCY when it is
// not blank, else the locale's symbol (set whenever the navigator's buttons change).
extern QString CurrencyString;
extern QString CopyTempExt; // "QVK.IP"

// Set at start.
extern QString ExeFolder;     // folder of the program, ending with "/"
extern QString MessagesFile;  // ExeFolder + "Messages.fr"
extern QString ServerCharSet; // "UNICODE_FSS"
extern QString UIFontName;
extern int UIFontSize;
// ExeFolder + "Reports/" + Kind (for example "BL", "Facture", "RL/STOCK").
QString DocumentReportFolder(const QString &Kind);

// The current folder: server (empty: this computer, opened embedded), folder path ending
// with "/", and the database file name without its extension.
extern QString DbServer;
extern QString DbFolder;
extern QString DbName;

// Sign-in state (the signed-in user: core/session/SignedInUser.h).
extern int CurrentYear; // the open fiscal year
extern int DBVersion;
extern bool DataSetsOpen;
// The CODE of the last delivery note or till ticket, invoice and customer order saved since
// the sign-in (0: none), and the ID of the last quote saved: with a zero edit-lock delay only
// that document may still be changed.
extern int LastBLCode;
extern int LastInvoiceCode;
extern int LastBCCCode;
extern int LastDevisCode;

extern QString DefaultPrinterName;
// Set by the report runner while it stamps a document as printed.
extern bool PrintingFlag;

// The one title of the program, used for captions, the mutex and the file types.
inline const QString AppTitle = QStringLiteral("VORNA - Café, Restaurant");

void InitFileKinds();
