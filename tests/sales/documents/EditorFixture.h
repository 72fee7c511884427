#pragma once

// The signed-in folder with the report engine ready, for the frame checks of the sales editors:
// a runner that prints one template by name into PDF files, and an editor shown over it.

#include "DocumentFixture.h"
#include "tests/support/ReportCapture.h"

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "components/Recherche.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/Facture.h"
#include "sales/documents/SalesEditor.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

struct EditorFixture : DocumentFixture {
    QTemporaryDir work;
    QStringList errors;
    std::unique_ptr<ReportPrinting> printing;

    EditorFixture()
    {
        if (ok)
            printing = std::make_unique<ReportPrinting>(work.path(), errors);
    }
    QString failures() const { return errors.join(QLatin1Char('\n')); }
};

// The delivery-note (or product invoice) editor shown over the folder.
inline std::unique_ptr<TSalesEditor> ShownEditor(bool Invoice)
{
    std::unique_ptr<TSalesEditor> w;
    if (Invoice)
        w = std::make_unique<TFactureF>();
    else
        w = std::make_unique<TBLF>();
    w->resize(1300, 760);
    w->show();
    return w;
}
