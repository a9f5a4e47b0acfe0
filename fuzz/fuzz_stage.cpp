// The period rules over outside values: field texts as the command line
// takes them ("PER_BEGIN=…", "REGKOEF=…"), then the entry window's rules,
// the free interval, the overlaps and both variants of the totals over the
// rows they make. Input: lines "FIELD=VALUE"; a line "--" starts the next
// period, "++" the next additional line of the last period.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "dues/money.h"
#include "stage/mem_stage.h"
#include "stage/stage_form_rules.h"
#include "stage/stage_row_text.h"
#include "stage/stage_totals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
  std::vector<TStageRow> rows(1);
  rows.back().uniqNum = 1;
  qint64 key = 1;
  for (const QString& line : text.split('\n')) {
    if (line == "--" || line == "++") {
      TStageRow r;
      if (line == "++") {
        r = rows.back();
        r.stageType = 1;
        r.mainKey = rows.back().IsMain() ? rows.back().uniqNum : rows.back().mainKey;
        r.uniqNum = 0;
      } else {
        r.uniqNum = ++key;
      }
      rows.push_back(r);
      if (rows.size() > 40) break;
      continue;
    }
    const int eq = line.indexOf('=');
    if (eq <= 0) {
      qint64 k = 0;
      Money::Parse(line, k);
      Money::Text(Money::ParseOr0(line));
      continue;
    }
    StageRowText::Set(rows.back(), line.left(eq), line.mid(eq + 1));
  }
  for (int mode : {4, 5, 6}) {
    for (TStageRow r : rows) {
      TStageFormContext ctx;
      ctx.mode = mode;
      ctx.year = mode == 6 ? 2002 : 2005;
      ctx.main = r.IsMain() ? nullptr : &rows.front();
      StageFormRules::Evaluate(r, ctx);
      for (const QString& f : StageRowText::Fields()) StageRowText::Get(r, f);
    }
  }
  TMemStage mem;
  mem.Load(rows);
  mem.FreeInterval(2005);
  mem.Overlaps();
  if (mem.Count() > 0) {
    mem.BeginEdit(0);
    mem.PendingRow().perBegin = 20050101;
    mem.Post();
    mem.MarkDeleted(0);
  }
  StageCalc::Compute(mem.Rows(), {1, true});
  StageCalc::Compute(mem.Rows(), {2, false});
  return 0;
}
