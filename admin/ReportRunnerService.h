#pragma once

// Offers the report runner to the other libraries (core/services/ReportRunner.h).
void registerReportRunnerService();
