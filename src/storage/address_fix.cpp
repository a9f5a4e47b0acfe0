#include "storage/address_fix.h"

#include "platform/dbf/dbf_table.h"

namespace AddressFix {

QString WithoutMark(const QString& text, const QString& mark) {
  QString s = text;
  for (int at = s.indexOf(mark, 0, Qt::CaseInsensitive); at >= 0; at = s.indexOf(mark, at, Qt::CaseInsensitive))
    s.remove(at, mark.size());
  return s.trimmed();
}

namespace {

// A name that ends in its type keeps the name; the type goes to the type
// field when that is empty. A text that is only a type word is left, as it
// may well be a name.
void SplitPart(QString& name, QString& type, const TSplit& split) {
  const QString whole = name.trimmed();
  if (whole.isEmpty()) return;
  const auto [bare, kind] = split(whole);
  if (kind.isEmpty() || bare.isEmpty() || bare == whole) return;
  name = bare;
  if (type.trimmed().isEmpty()) type = kind;
}

}  // namespace

bool Normalize(TAddress& a, const TSplit& split) {
  const TAddress was = a;
  if (a.index.trimmed() == QLatin1String("0")) a.index.clear();
  if (a.ext.trimmed() == QLatin1String("0")) a.ext.clear();
  // "КВ." before "К." would not matter here (different fields), but a
  // house "Д.12" and a flat "кв.5" are the usual ones.
  a.house = WithoutMark(a.house, QStringLiteral("Д."));
  a.ext = WithoutMark(a.ext, QStringLiteral("К."));
  a.flat = WithoutMark(a.flat, QStringLiteral("КВ."));
  SplitPart(a.region, a.regExt, split);
  SplitPart(a.distr, a.distrExt, split);
  SplitPart(a.city, a.cityExt, split);
  SplitPart(a.settle, a.setExt, split);
  SplitPart(a.street, a.strExt, split);
  // Untouched fields compare equal whatever their trailing blanks.
  auto same = [](const QString& x, const QString& y) { return x.trimmed() == y.trimmed(); };
  return !(same(a.index, was.index) && same(a.house, was.house) && same(a.ext, was.ext) && same(a.flat, was.flat) &&
           same(a.region, was.region) && same(a.regExt, was.regExt) && same(a.distr, was.distr) &&
           same(a.distrExt, was.distrExt) && same(a.city, was.city) && same(a.cityExt, was.cityExt) &&
           same(a.settle, was.settle) && same(a.setExt, was.setExt) && same(a.street, was.street) &&
           same(a.strExt, was.strExt));
}

bool NormalizeRow(Dbf::TDbfTable& t, const QString& prefix, const TSplit& split) {
  // The registration address has REGION, the actual one F_REGION and so on.
  const std::pair<const char*, QString TAddress::*> fields[] = {
      {"INDEX", &TAddress::index},       {"HOUSE", &TAddress::house},   {"EXT", &TAddress::ext},
      {"FLAT", &TAddress::flat},         {"REGION", &TAddress::region}, {"REGEXT", &TAddress::regExt},
      {"DISTR", &TAddress::distr},       {"DISTREXT", &TAddress::distrExt}, {"CITY", &TAddress::city},
      {"CITYEXT", &TAddress::cityExt},   {"SETTLE", &TAddress::settle}, {"SETEXT", &TAddress::setExt},
      {"STREET", &TAddress::street},     {"STREXT", &TAddress::strExt},
  };
  TAddress a;
  for (const auto& [name, member] : fields) {
    const QString f = prefix + QLatin1String(name);
    if (!t.HasField(f) || t.IsEmpty(f)) continue;
    // A number field reads "0" for a zero, as the rule wants.
    a.*member = t.GetString(f).trimmed();
  }
  const TAddress was = a;
  if (!Normalize(a, split)) return false;
  bool wrote = false;
  for (const auto& [name, member] : fields) {
    const QString f = prefix + QLatin1String(name);
    if (!t.HasField(f) || a.*member == was.*member) continue;
    if ((a.*member).isEmpty()) t.SetEmpty(f);
    else t.SetString(f, a.*member);
    wrote = true;
  }
  return wrote;
}

}  // namespace AddressFix
