#pragma once
// Lays a template's bands out on pages and fills in the values.
//
// Bands flow down the page in file order: a title or summary band once, a
// data band once for every row of its data set, then blank rows up to its
// min-rows. A band that does not fit in what is left of the page starts a
// new page. Header bands stand at the top of every page (on the first
// page after the leading title bands), footer bands at the bottom.
#include "platform/report/prepared_report.h"
#include "platform/report/report_source.h"

namespace ReportPreparer {
TPreparedReport Prepare(const TReportTemplatePtr& report, TReportSource& source);
}  // namespace ReportPreparer
