#pragma once
// Shows prepared pages in the print preview, from which the user prints.
#include "platform/report/report_painter.h"

class QWidget;
class TPreparedReport;

void PreviewReport(const TPreparedReport& report, const TReportPaintOptions& options, const QString& title,
                   QWidget* parent);
