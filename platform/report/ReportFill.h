#pragma once

#include "platform/report/PreparedReport.h"

class ReportEngine;

// Lays the template's bands out page by page from the bound data (one pass). Relative
// picture paths are read from templateFolder. Throws Exception.
PreparedReport fillReport(ReportEngine &engine, const QString &templateFolder);
