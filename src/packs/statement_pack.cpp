/*
 * Forms a pack holding one statement of payments through TPackForming. DefaultOptions takes the
 * options from the settings, and Form narrows them to a single statement row.
 */
#include "packs/statement_pack.h"

#include "dues/statement.h"
#include "dues/statement_store.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace StatementPack {

TFormingOptions DefaultOptions(TDataBox& box, int year) {
  const TCfgRec& cfg = box.Cfg();
  TFormingOptions o;
  o.mode = kKind;
  o.year = year;
  // Only an OutPutFormat of 1 selects XML.
  o.xml = cfg.OutPutFormat == 1;
  o.docLimit = cfg.DocLimit;
  o.sheetLimit = cfg.ListLimit;
  o.roundSums = cfg.RoundADV61Sums;
  // Any year-in-name method other than 1 puts the forming year into the XML name.
  o.formingYearInXmlName = cfg.YearInFileNameMethod != 1;
  o.testMode = cfg.TestMode;
  o.countForms = cfg.MakePrintForms;
  o.verify = cfg.VerifyPacks;
  return o;
}

TFormingResult Form(TDataBox& box, qint64 statement, TFormingOptions o) {
  if (o.year < StatementRules::kFirstYear) {
    box.Io().Warning(QStringLiteral("Формирование ведомости уплаты для отчетного периода\r\nдо 2002 года (старые "
                                    "индивидуальные сведения)\r\nбудет доступно только в следующих версиях программы."));
    TFormingResult none;
    none.nothingToDo = true;
    return none;
  }
  // One document from one row: no sorting, no list, quarter 0; a statement
  // already in a pack may be formed again.
  o.mode = kKind;
  o.quarter = 0;
  o.sortOrder = 0;
  o.listPosition = 0;
  o.includeUnloaded = true;
  o.reformPack = 0;
  // The report year is switched to the statement's for the run. TBack restores the previous year
  // when Form leaves by return or by exception, swallowing any exception so none escapes a
  // destructor.
  const int year = box.ReportYear();
  box.SetReportYear(o.year);
  struct TBack {
    TDataBox& box;
    int year;
    ~TBack() {
      try {
        box.SetReportYear(year);
      } catch (...) {
      }
    }
  } back{box, year};
  // Declared after back, so the statement restriction ends before the report year is restored.
  StatementStore::TOnlyStatement only(box, statement);
  if (!only.Ok()) throw TKvError(QStringLiteral("Ведомость уплаты не найдена"));
  return TPackForming(box).Run(o);
}

}  // namespace StatementPack
