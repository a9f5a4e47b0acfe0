// kvaris-cli stage add|edit|delete and dues set: the work-period tab, its
// entry window and the contribution controls without windows. Each runs
// through the person card (the same checks, the same save and
// completeness mark) and the period rules of the entry window; a refusal
// prints the window's messages and ends with code 1.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli_session.h"
#include "cli/person_by_id.h"
#include "cli/person_show_sections.h"
#include "codes/work_modes.h"
#include "dues/money.h"
#include "dues/pers_due.h"
#include "dues/pers_due_store.h"
#include "dues/stage_editor.h"
#include "dues/stage_store.h"
#include "person/card_due.h"
#include "person/card_parts.h"
#include "person/person_card.h"
#include "stage/stage_row_text.h"
#include "stage/stage_totals.h"

namespace {

const QString kPersInfo = QStringLiteral("Dbf_PersInfo");

// The data module on the organisation, mode and year asked for, standing
// on one person; the user's mode and year are put back at the end.
class TSession : public TCliSession {
public:
  // periods selects the rule. Stage commands allow modes 4 to 6, and dues set allows only 4 and 5.
  // With no --mode, Codes::kModeSZV4 is used, and mode 6 is refused for dues. The year is resolved
  // by YearOf for the chosen mode before Use switches the data module.
  explicit TSession(TCliContext& ctx, bool periods) : TCliSession(ctx) {
    const QString modeText = ctx.TakeOption("--mode");
    const QString yearText = ctx.TakeOption("--year");
    const int mode = modeText.isEmpty() ? Codes::kModeSZV4 : CliNumber(modeText, "--mode");
    if (periods ? (mode < 4 || mode > 6) : (mode != 4 && mode != 5))
      throw TUsageError(periods ? QStringLiteral("Стаж вводится в режимах 4, 5 и 6")
                                : QStringLiteral("Страховые взносы вводятся в режимах 4 и 5"));
    Use(mode, YearOf(mode, yearText));
  }
  void GoTo(const QString& id) { GoToPersonById(box, id); }
};

QList<std::pair<QString, QString>> SetOptions(TCliContext& ctx) {
  QList<std::pair<QString, QString>> values;
  // The loop ends at the first empty result. It relies on each TakeOption call consuming the
  // occurrence it returns, so repeated --set options come out in command-line order.
  for (QString set = ctx.TakeOption("--set"); !set.isEmpty(); set = ctx.TakeOption("--set")) {
    const int eq = set.indexOf('=');
    // eq is -1 when there is no '=' and 0 when the text starts with '='. Both are refused.
    if (eq <= 0) throw TUsageError(QStringLiteral("Ожидается ПОЛЕ=ЗНАЧЕНИЕ: ") + set);
    // Only the field name is trimmed. The value is kept as given and may be empty, so "PER_END="
    // yields the pair (PER_END, "").
    values.append({set.left(eq).trimmed(), set.mid(eq + 1)});
  }
  return values;
}

int RowNumber(const QString& text, const TMemStage& mem) {
  // The number is 1-based, as listed by PeriodRows, and is turned into a 0-based index. "3" with
  // five rows gives index 2. "0" and "6" are refused, as is any number when there are no rows.
  const int n = CliNumber(text, QStringLiteral("номер записи"));
  if (n < 1 || n > mem.Count()) throw TUsageError(QStringLiteral("Нет записи о стаже с номером ") + text);
  return n - 1;
}

// The period rows as the tab lists them (numbered from 1).
QJsonArray PeriodRows(const TMemStage& mem) {
  QJsonArray rows;
  for (int i = 0; i < mem.Count(); ++i) {
    const TStageRow& r = mem.Row(i);
    // The row key counts from 1 and matches the ROW argument of stage edit and stage delete.
    QJsonObject o{{"row", i + 1},
                  {"kind", r.IsMain() ? "main" : "additional"},
                  {"length", DateStr::PeriodText(r.perBegin, r.perEnd, true, r.stageType)}};
    if (r.IsMain()) o["uniqNum"] = double(r.uniqNum);
    if (r.deleted) o["deleted"] = true;
    // Only fields with non-empty text are written, so a row's object may lack PER_BEGIN or other
    // keys.
    for (const QString& f : StageRowText::Fields()) {
      const QString v = StageRowText::Get(r, f);
      if (!v.isEmpty()) o[f] = v;
    }
    rows.append(o);
  }
  return rows;
}

QJsonObject Length(StageCalc::TPackedPeriod p) {
  return QJsonObject{{"years", StageCalc::Years(p)}, {"months", StageCalc::Months(p)}, {"days", StageCalc::Days(p)}};
}

QJsonArray TotalRows(const TStageTotals& t) {
  QJsonArray rows;
  // The overall total comes first. Then come the per-code totals for TER_COND, SPEC_COND and
  // WRK_RSN, in that fixed order, each tagged with its kind and code.
  QJsonObject total = Length(t.total);
  total["kind"] = "total";
  rows.append(total);
  // The table holds pointers into t, so it is only valid while t is alive, which covers this
  // function.
  const struct {
    const char* kind;
    const std::vector<TStageCodeTotal>* list;
  } lists[] = {{"TER_COND", &t.ter}, {"SPEC_COND", &t.spec}, {"WRK_RSN", &t.wrk}};
  for (const auto& l : lists)
    for (const TStageCodeTotal& c : *l.list) {
      QJsonObject o = Length(c.total);
      o["kind"] = l.kind;
      o["code"] = c.code;
      rows.append(o);
    }
  return rows;
}

QJsonObject DueObject(const TPersDue& d) {
  // The sums go through Money::Text and come out as strings. The counts and codes are stored as
  // they are.
  return QJsonObject{{"CATCODE", d.catCode},
                     {"DOPCODE", PersDueRules::DopCodeText(d.dopCode)},
                     {"INFOTYPE", d.infoType},
                     {"CORRTYPE", d.corrType},
                     {"INSURPART", Money::Text(d.insurPart)},
                     {"ACCUMPART", Money::Text(d.accumPart)},
                     {"ADDTARIF", Money::Text(d.addTarif)},
                     {"PrevIns", Money::Text(d.prevIns)},
                     {"PrevAcc", Money::Text(d.prevAcc)},
                     {"M_WORKDIS", d.mWorkDis},
                     {"D_WORKDIS", d.dWorkDis},
                     {"M_SAL_LES", d.mSalLes},
                     {"D_SAL_LES", d.dSalLes},
                     {"FormType", d.formType},
                     {"SumPayOrg", Money::Text(d.sumPayOrg)},
                     {"SumTaxPers", Money::Text(d.sumTaxPers)}};
}

// The entry window's lines ("Ошибка: …"); the console puts its own prefix.
void PrintRefusal(TCliContext& ctx, const QStringList& lines) {
  const QString prefix = QStringLiteral("Ошибка: ");
  // "Ошибка: X" is printed as "X" so that the prefix added by the console is not doubled. Lines
  // without the prefix are passed through as they are.
  for (const QString& l : lines) ctx.io.Error(l.startsWith(prefix) ? l.mid(prefix.size()) : l);
}

int RunPeriodJob(TCliContext& ctx, TSession& s, const QString& person,
                 const std::function<bool(TStageEditor&)>& change) {
  // The order is fixed: the cursor goes to the person, the card and its parts are built, and Edit
  // is called. Then the editor changes the stage and Save runs. A refusal at any step returns 1
  // with nothing printed here.
  s.GoTo(person);
  Person::TPersonCard card(s.box);
  std::vector<std::unique_ptr<Person::TCardPart>> parts;
  Person::AddCardParts(card, parts);
  if (!card.Edit()) return 1;
  // The editor works on the box's in-memory stage for the card's person. The report year and work
  // mode come from the session's Use call.
  TStageEditor editor(s.box, s.box.MemStage(), card.PersonKey(), s.box.ReportYear(), s.box.WorkMode());
  if (!change(editor)) return 1;
  if (!card.Save()) return 1;
  TMemStage mem;
  // A fresh TMemStage is filled from the store after Save, so the output shows what was stored
  // rather than the editor's memory.
  StageStore::LoadInto(mem, s.box, card.PersonKey(), s.box.ReportYear(), s.box.WorkMode());
  if (ctx.json) {
    ctx.out() << QJsonDocument(QJsonObject{{"saved", true}, {"stage", PeriodRows(mem)}}).toJson(QJsonDocument::Indented);
  } else {
    for (const QJsonValue& v : PeriodRows(mem)) {
      const QJsonObject o = v.toObject();
      // A missing PER_BEGIN or PER_END key reads as an undefined value and prints as an empty
      // column.
      ctx.out() << o["row"].toInt() << '\t' << o["kind"].toString() << '\t' << o["PER_BEGIN"].toString() << '\t'
                << o["PER_END"].toString() << '\t' << o["length"].toString() << '\n';
    }
  }
  return 0;
}

// Fills the pending row from --set and runs the entry window's save.
bool FillAndPost(TCliContext& ctx, TStageEditor& ed, const QList<std::pair<QString, QString>>& values) {
  for (const auto& [field, text] : values) {
    QString error;
    // The values are applied to the pending row in command-line order. The first one that cannot
    // be parsed stops the run with its error text.
    if (!StageRowText::Set(ed.Mem().PendingRow(), field, text, &error)) {
      // The entry is cancelled before the usage error is thrown, so the pending row does not stay
      // open in the editor.
      ed.CancelEntry();
      throw TUsageError(error);
    }
  }
  const TStageFormState st = ed.Evaluate();
  // Errors from the entry window's evaluation refuse the save. The window's lines are printed,
  // then kSaveRefused. Warnings alone are printed and do not stop PostEntry.
  if (st.HasErrors()) {
    PrintRefusal(ctx, st.errors);
    ed.Mem().Cancel();
    ctx.io.Error(StageFormRules::kSaveRefused);
    return false;
  }
  for (const QString& w : st.warnings) ctx.io.Warning(w);
  return ed.PostEntry();
}

int StageAdd(TCliContext& ctx) {
  TSession s(ctx, true);
  const QString under = ctx.TakeOption("--additional");
  const auto values = SetOptions(ctx);
  const QStringList pos = ctx.Positionals(1, 1);
  return RunPeriodJob(ctx, s, pos[0], [&](TStageEditor& ed) {
    // Without --additional a main period is begun. With it, an additional period is begun under
    // the given 1-based row, which is checked against the current rows.
    if (under.isEmpty()) {
      if (!ed.BeginAddMain()) return false;
    } else if (!ed.BeginAddAdditional(RowNumber(under, ed.Mem()))) {
      return false;
    }
    return FillAndPost(ctx, ed, values);
  });
}

int StageEdit(TCliContext& ctx) {
  TSession s(ctx, true);
  const auto values = SetOptions(ctx);
  const QStringList pos = ctx.Positionals(2, 2);
  // Editing needs at least one --set. Adding does not, since the help text says a free interval of
  // the year is proposed.
  if (values.isEmpty()) throw TUsageError(QStringLiteral("Не заданы значения полей (--set)"));
  return RunPeriodJob(ctx, s, pos[0], [&](TStageEditor& ed) {
    // The row number is checked against the editor's current rows before the edit begins.
    ed.BeginEdit(RowNumber(pos[1], ed.Mem()));
    return FillAndPost(ctx, ed, values);
  });
}

int StageDelete(TCliContext& ctx) {
  TSession s(ctx, true);
  const QStringList pos = ctx.Positionals(2, 2);
  // Deletion takes no field values. The result of Delete decides whether the card is saved.
  return RunPeriodJob(ctx, s, pos[0], [&](TStageEditor& ed) { return ed.Delete(RowNumber(pos[1], ed.Mem())); });
}

// dues set: the contribution controls of the card, with the rules of the
// contribution row on top of the card's own checks.
int DuesSet(TCliContext& ctx) {
  TSession s(ctx, false);
  const auto values = SetOptions(ctx);
  const QStringList pos = ctx.Positionals(1, 1);
  if (values.isEmpty()) throw TUsageError(QStringLiteral("Не заданы значения полей (--set)"));
  s.GoTo(pos[0]);
  Person::TPersonCard card(s.box);
  std::vector<std::unique_ptr<Person::TCardPart>> parts;
  Person::AddCardParts(card, parts);
  if (!card.Edit()) return 1;
  // Each field name gets the table prefix, so CATCODE is set as "Dbf_PersDue.CATCODE" on the card.
  for (const auto& [field, text] : values) card.SetField(QStringLiteral("Dbf_PersDue.") + field, text);
  // The range check runs only in mode Codes::kModeSZV4. In the other allowed mode only the card's
  // own checks at Save apply.
  if (s.box.WorkMode() == Codes::kModeSZV4) {
    // The row as the card would save it, for the ranges of its counts and sums.
    const TPersDue d = Person::CardDue(card);
    // Range errors are printed like the window's messages and end with 1 before anything is saved.
    const QStringList errors = PersDueRules::RangeErrors(d);
    if (!errors.isEmpty()) {
      PrintRefusal(ctx, errors);
      return 1;
    }
  }
  if (!card.Save()) return 1;
  // The saved row is read back from the store for the output. In JSON a missing row gives an empty
  // "dues" object. In text mode nothing is printed on success.
  const auto saved = PersDueStore::Find(s.box, card.PersonKey(), s.box.ReportYear());
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"saved", true}, {"dues", saved ? DueObject(*saved) : QJsonObject()}})
                     .toJson(QJsonDocument::Indented);
  return 0;
}

const QString kCommon = QStringLiteral(
    "ID: ключ UNIQNUM или страховой номер лица. --org: организация (WDIR или рег. номер);\n"
    "--mode N: режим работы (по умолчанию 5); --year Y: отчетный год.");

}  // namespace

// The arguments are the section key, its caption, the modes the section appears in and the builder
// of its rows. Stage rows reuse PeriodRows, so the numbers person show prints are the ROW numbers
// stage edit and stage delete accept.
KV_PERSON_SHOW_SECTION(QStringLiteral("stage"), QStringLiteral("Стаж"), [](int mode) { return mode >= 4 && mode <= 6; },
                       [](TDataBox& box) {
                         TMemStage mem;
                         StageStore::LoadInto(mem, box, box.CurrentPerson(), box.ReportYear(), box.WorkMode());
                         return PeriodRows(mem);
                       });
KV_PERSON_SHOW_SECTION(QStringLiteral("stageTotals"), QStringLiteral("Расчет стажа"),
                       [](int mode) { return mode >= 4 && mode <= 6; },
                       [](TDataBox& box) {
                         // The totals are taken from the store for the box's current person, year
                         // and mode.
                         return TotalRows(StageStore::Totals(box, box.CurrentPerson(), box.ReportYear(), box.WorkMode()));
                       });
KV_PERSON_SHOW_SECTION(QStringLiteral("dues"), QStringLiteral("Страховые взносы"),
                       [](int mode) { return mode == 4 || mode == 5; },
                       [](TDataBox& box) {
                         QJsonArray rows;
                         // There are zero or one rows, depending on whether a contribution row
                         // exists for the person and year.
                         if (auto d = PersDueStore::Find(box, box.CurrentPerson(), box.ReportYear()))
                           rows.append(DueObject(*d));
                         return rows;
                       });

KV_CLI_COMMAND("stage add", "ID [--additional ROW] [--set ПОЛЕ=ЗНАЧЕНИЕ]... [--org ID] [--mode N] [--year Y] [--json]",
               "Добавить период стажа (основной или ДЛС) с проверками окна ввода и сохранением лица",
               "Без PER_BEGIN/PER_END берется предложенный свободный интервал года.\n"
               "--additional ROW: дополнительный льготный стаж к записи с номером ROW (как в person show).\n"
               "ПОЛЕ: PER_BEGIN, PER_END (дд.мм.гггг), TER_COND, REGKOEF, SPEC_COND, POSCODE, STG_RSN,\n"
               "STG_INFO0..3, WRK_RSN, WRK_INFO0..3, WRK_CALC, ACTCODE, ORGAN, CRAFT.\n" + kCommon,
               StageAdd);
KV_CLI_COMMAND("stage edit", "ID ROW --set ПОЛЕ=ЗНАЧЕНИЕ... [--org ID] [--mode N] [--year Y] [--json]",
               "Изменить период стажа с проверками окна ввода", "ROW: номер записи (как в person show).\n" + kCommon,
               StageEdit);
KV_CLI_COMMAND("stage delete", "ID ROW [--org ID] [--mode N] [--year Y] [--json]",
               "Удалить период стажа (спрашивает подтверждение; --yes)", kCommon, StageDelete);
KV_CLI_COMMAND("dues set", "ID --set ПОЛЕ=ЗНАЧЕНИЕ... [--org ID] [--mode N] [--year Y] [--json]",
               "Страховые взносы лица за год с проверками карточки",
               "ПОЛЕ: CATCODE, DOPCODE (АВИА или пусто), INFOTYPE, CORRTYPE, INSURPART, ACCUMPART, ADDTARIF,\n"
               "PrevIns, PrevAcc, M_WORKDIS, D_WORKDIS, M_SAL_LES, D_SAL_LES; суммы в рублях с копейками.\n" + kCommon,
               DuesSet);
