/*
 * Builds, checks and stores a person's contribution row of one year. A row starts from NewRecord
 * or from Read over the current PersDue.dbf cursor row. While it is edited, ApplyEnabling keeps
 * the closed amounts at zero. RangeErrors and then ValidateForSave decide whether it may be saved,
 * and Write puts it back into the cursor's current row. Except for UNIQLEV1, Read and Write look
 * each field up by name and skip any the table lacks. Sums pass as text in both directions.
 */
#include "dues/pers_due.h"

#include "codes/type_codes.h"
#include "dues/money.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"

namespace PersDueRules {

TPersDue NewRecord(qint64 person, int year, int mode) {
  TPersDue d;
  d.uniqLev1 = person;
  d.infoYear = year;
  d.catCode = QStringLiteral("НР");
  d.infoType = 1;
  // Only mode 4 gets these three extra defaults; every other mode leaves them empty.
  if (mode == 4) {
    d.formType = QStringLiteral("ИСХД");
    d.currType = QStringLiteral("РУБ");
    d.payType = QStringLiteral("ПРОЧЕЕ");
  }
  return d;
}

int DopCodeFromText(const QString& text) { return Codes::TariffCode(text); }
QString DopCodeText(int code) { return Codes::TariffText(code); }

// The test is strictly above zero, so a negative sum, which RangeErrors reports, does not open the
// earlier-accrued amounts.
bool PrevEnabled(const TPersDue& d) { return d.insurPart > 0 || d.accumPart > 0 || d.addTarif > 0; }
bool AddTarifEnabled(const TPersDue& d) { return d.dopCode == 1; }

// The order matters: addTarif is zeroed first, and PrevEnabled then sees the result. For example,
// with dopCode 0, addTarif 500 and both parts 0, addTarif becomes 0, and then prevIns and prevAcc
// are zeroed as well.
void ApplyEnabling(TPersDue& d) {
  if (!AddTarifEnabled(d)) d.addTarif = 0;
  if (!PrevEnabled(d)) d.prevIns = d.prevAcc = 0;
}

QStringList RangeErrors(const TPersDue& d) {
  QStringList e;
  const struct {
    int v, max;
    const char* caption;
  } counts[] = {{d.mWorkDis, 12, "Месяцев по временной нетрудоспособности"},
                {d.dWorkDis, 29, "Дней по временной нетрудоспособности"},
                {d.mSalLes, 12, "Месяцев отпуска без сохранения зарплаты"},
                {d.dSalLes, 29, "Дней отпуска без сохранения зарплаты"}};
  // Each count outside its range adds one message naming its upper bound. For example, dWorkDis 30
  // gives the days caption followed by "допустимо от 0 до 29".
  for (const auto& c : counts)
    if (c.v < 0 || c.v > c.max)
      e << QString::fromUtf8(c.caption) + QStringLiteral(": допустимо от 0 до ") + QString::number(c.max);
  const struct {
    qint64 v;
    const char* caption;
  } sums[] = {{d.insurPart, "Страховая часть"}, {d.accumPart, "Накопительная часть"},
              {d.addTarif, "По дополнительному тарифу"}, {d.prevIns, "Начислено ранее: страховая часть"},
              {d.prevAcc, "Начислено ранее: накопительная часть"}};
  // Sums have no upper bound here; only a negative value is reported.
  for (const auto& s : sums)
    if (s.v < 0) e << QString::fromUtf8(s.caption) + QStringLiteral(": сумма не может быть отрицательной");
  return e;
}

// Only main periods not marked deleted are counted, with their STG_INFO3 code trimmed and
// upper-cased. The checks run in the order below, and the first one that fails ends the call. fail
// beeps, shows the error and then fills refusal; refuse only fills refusal.
bool ValidateForSave(const TPersDue& d, const std::vector<TStageRow>& periods, TUserIo& io, TDueRefusal* refusal) {
  int mains = 0;
  bool contractOrLeave = false, longLeave = false;
  for (const TStageRow& r : periods) {
    if (r.deleted || !r.IsMain()) continue;
    ++mains;
    const QString code = r.stgInfo3.trimmed().toUpper();
    contractOrLeave = contractOrLeave || code == "ДОГОВОР" || code == "ДЛОТПУСК";
    longLeave = longLeave || code == "ДЛОТПУСК";
  }
  // A negative count also makes this true, because the test is for non-zero.
  const bool counts = d.mWorkDis != 0 || d.dWorkDis != 0 || d.mSalLes != 0 || d.dSalLes != 0;
  auto refuse = [refusal](const QString& text, const char* field) {
    if (refusal) *refusal = {text, QString::fromLatin1(field)};
    return false;
  };
  auto fail = [&io, &refuse](const QString& text, const char* field) {
    io.Beep();
    io.Error(text);
    return refuse(text, field);
  };
  if (contractOrLeave && counts)
    return fail(QStringLiteral(
                    "При наличии записей о стаже с кодами ДОГОВОР и ДЛОТПУСК, \rполя \"По временной нетрудоспособности\" и "
                    "\r\"Отпуск без сохранения зарплаты\"\rдолжны быть равны нулю (не заполнены)!"),
                "M_WORKDIS");
  // A ДЛОТПУСК code allows exactly one main period. Two main periods, one of them ДЛОТПУСК, are
  // refused with field "STAGE".
  if (longLeave && mains != 1)
    return fail(QStringLiteral("Запись с кодом ДЛОТПУСК должна быть\rпервой и единственной записью о стаже!"), "STAGE");
  const int days = d.dWorkDis + d.dSalLes;
  // The days of both kinds together count as extra months: 0 days as 0, 1 to 30 days as 1, and 31
  // or more as 2. For example, months 6 + 5 with days 10 + 25 = 35 gives 6 + 5 + 2 = 13, which is
  // over 12 and refused.
  const int dayMonths = days >= 31 ? 2 : days >= 1 ? 1 : 0;
  if (d.mWorkDis + d.mSalLes + dayMonths > 12)
    return fail(QStringLiteral("Сумма месяцев отпуска/нетрудоспособности больше 12!"), "M_WORKDIS");
  if (counts && mains == 0)
    return fail(QStringLiteral(
                    "Поля \"По временной нетрудоспособности\" и \r\"Отпуск без сохранения зарплаты\" заполняются только\rпри "
                    "наличии записей о стаже в отчетном периоде!"),
                "M_WORKDIS");
  const QString cat = d.catCode.trimmed().toUpper();
  // A yes answer means ignore and go on. A no answer refuses with an empty message and field
  // "CATCODE", and no error box is shown.
  if (cat == "ДП" && mains > 0 &&
      !io.Ask(QStringLiteral("Для выбранной категории \"ДП\" стаж не заполняется!\rИспользуйте категорию \"СДП\" (со "
                             "стажем)) либо удалите стаж.\rИгнорировать? "),
              QString()))
    return refuse(QString(), "CATCODE");
  if (cat == "СДП" && mains == 0 &&
      !io.Ask(QStringLiteral("Для выбранной категории \"СДП\" должен быть заполнен стаж!\rИспользуйте категорию \"ДП\" "
                             "(без стажа)) либо введите стаж.\rИгнорировать? "),
              QString()))
    return refuse(QString(), "CATCODE");
  return true;
}

namespace {

// A field the table lacks reads as empty; each name is looked up once.
qint64 SumField(const Dbf::TDbfTable& t, const char* name) {
  const int i = t.FieldIndex(name);
  // The sum is parsed from the field's text rather than read as a number, which matches how SetSum
  // writes it.
  return i >= 0 ? Money::ParseOr0(t.GetString(i)) : 0;
}
int IntField(const Dbf::TDbfTable& t, const char* name) {
  const int i = t.FieldIndex(name);
  return i >= 0 ? int(t.GetInt(i)) : 0;
}
QString TextField(const Dbf::TDbfTable& t, const char* name) {
  const int i = t.FieldIndex(name);
  return i >= 0 ? t.GetString(i).trimmed() : QString();
}

// Sums are written as their text, right-aligned in the field, so that no
// kopeck passes through a floating-point number on the way.
void SetSum(Dbf::TDbfTable& t, const char* name, qint64 v) {
  const int i = t.FieldIndex(name);
  // A missing field is skipped silently, the same as in SetInt and SetText.
  if (i < 0) return;
  const int width = t.Field(i).width;
  const QByteArray text = Money::Text(v).toLatin1();
  // A text wider than the field throws TKvError instead of being cut. A text that fits gets
  // leading blanks; for example, 7 characters in a 15-wide field get 8.
  if (text.size() > width)
    throw TKvError(QStringLiteral("Сумма %1 не помещается в поле %2").arg(QString::fromLatin1(text), QString::fromLatin1(name)));
  t.SetRaw(i, text.rightJustified(width, ' '));
}
void SetInt(Dbf::TDbfTable& t, const char* name, int v) {
  // The number is stored through its decimal text.
  if (t.HasField(name)) t.SetString(name, QString::number(v));
}
void SetText(Dbf::TDbfTable& t, const char* name, const QString& v) {
  if (t.HasField(name)) t.SetString(name, v);
}

}  // namespace

TPersDue Read(const Dbf::TDbfTable& t) {
  TPersDue d;
  // Unlike every other field, UNIQLEV1 is read without the presence check.
  d.uniqLev1 = t.GetInt("UNIQLEV1");
  d.infoYear = IntField(t, "InfoYear");
  d.catCode = TextField(t, "CATCODE");
  d.dopCode = IntField(t, "DOPCODE");
  d.infoType = IntField(t, "INFOTYPE");
  d.corrType = IntField(t, "CORRTYPE");
  d.insurPart = SumField(t, "INSURPART");
  d.accumPart = SumField(t, "ACCUMPART");
  d.addTarif = SumField(t, "ADDTARIF");
  d.prevIns = SumField(t, "PrevIns");
  d.prevAcc = SumField(t, "PrevAcc");
  d.mWorkDis = IntField(t, "M_WORKDIS");
  d.dWorkDis = IntField(t, "D_WORKDIS");
  d.mSalLes = IntField(t, "M_SAL_LES");
  d.dSalLes = IntField(t, "D_SAL_LES");
  d.formType = TextField(t, "FormType");
  d.contrNo = TextField(t, "ContrNo");
  // When ContrDate is absent, contrDate stays a null QDate.
  if (t.HasField("ContrDate")) d.contrDate = t.GetDate("ContrDate");
  d.sumPayOrg = SumField(t, "SumPayOrg");
  d.sumTaxPers = SumField(t, "SumTaxPers");
  d.currType = TextField(t, "CurrType");
  d.payType = TextField(t, "PayType");
  d.payName = TextField(t, "PayName");
  return d;
}

// Only UNIQLEV1 is written without a presence check. If a sum does not fit, SetSum throws after
// the fields before it have already been set in the row.
void Write(const TPersDue& d, Dbf::TDbfTable& t) {
  t.SetString("UNIQLEV1", QString::number(d.uniqLev1));
  SetInt(t, "InfoYear", d.infoYear);
  SetText(t, "CATCODE", d.catCode);
  SetInt(t, "DOPCODE", d.dopCode);
  SetInt(t, "INFOTYPE", d.infoType);
  SetInt(t, "CORRTYPE", d.corrType);
  SetSum(t, "INSURPART", d.insurPart);
  SetSum(t, "ACCUMPART", d.accumPart);
  SetSum(t, "ADDTARIF", d.addTarif);
  SetSum(t, "PrevIns", d.prevIns);
  SetSum(t, "PrevAcc", d.prevAcc);
  SetInt(t, "M_WORKDIS", d.mWorkDis);
  SetInt(t, "D_WORKDIS", d.dWorkDis);
  SetInt(t, "M_SAL_LES", d.mSalLes);
  SetInt(t, "D_SAL_LES", d.dSalLes);
  SetText(t, "FormType", d.formType);
  SetText(t, "ContrNo", d.contrNo);
  if (t.HasField("ContrDate")) t.SetDate("ContrDate", d.contrDate);
  SetSum(t, "SumPayOrg", d.sumPayOrg);
  SetSum(t, "SumTaxPers", d.sumTaxPers);
  SetText(t, "CurrType", d.currType);
  SetText(t, "PayType", d.payType);
  SetText(t, "PayName", d.payName);
}

}  // namespace PersDueRules
