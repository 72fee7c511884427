#pragma once

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "core/reports/_reports.h"

// The report engine as the program starts it (its data module, the runner's form, the script
// functions and the runner service), for the benchmarks that print; link vorna_admin.
struct BenchReportEngine {
    TfrDM Reports;
    TrepForm RunnerForm;
    TDataScript Script;
    BenchReportEngine()
    {
        RegisterReportScriptFunctions();
        registerReportRunnerService();
    }
};
