/*
 * Turns an address's parts into the comma-joined text of the exchange files and back. Compose
 * always writes ten comma-separated slots in a fixed order, empty ones included, so Split can read
 * them back by position. FileText uses a stored text only when there are no named parts. Cutting a
 * part to its width on reading goes through TTextCutWatch with a caption naming that part.
 */
#include "exchange/text/address_block.h"

#include <QStringList>

#include "exchange/text/text_cut_watch.h"

namespace {
// An empty text is 0 and succeeds, so an empty slot is no failure; a non-number, a negative or a
// value over max fails. E.g. " 190000 " gives 190000, while "-1" fails.
bool ParseNumber(const QString& s, int max, int& out) {
  const QString t = s.trimmed();
  if (t.isEmpty()) {
    out = 0;
    return true;
  }
  bool ok = false;
  const qlonglong v = t.toLongLong(&ok);
  if (!ok || v < 0 || v > max) return false;
  out = int(v);
  return true;
}

// A named part of a composed address: the name and, after the last blank,
// its type abbreviation.
void SplitNamed(const QString& part, QString& name, QString& type, QStringView caption) {
  const QString p = part.trimmed();
  const int blank = int(p.lastIndexOf(QLatin1Char(' ')));
  if (blank < 0) {
    name = TTextCutWatch::Part(p, TAddressBlock::kNameWidth, caption);
    type.clear();
  } else {
    name = TTextCutWatch::Part(p.left(blank).trimmed(), TAddressBlock::kNameWidth, caption);
    type = TTextCutWatch::Part(p.mid(blank + 1).trimmed(), TAddressBlock::kTypeWidth, caption);
  }
}
}  // namespace

// Every part except the first adds its comma before filling, so the text always has nine commas;
// any records whether some slot wrote characters, so an address with no parts gives an empty
// string, not nine commas.
QString TAddressBlock::Compose() const {
  // Parts joined by commas: each trimmed, a name followed by its type, and
  // commas and quotes inside a part dropped.
  QString out;
  out.reserve(160);
  bool any = false;
  auto cleanInto = [&out](QStringView s) {
    for (QChar c : s)
      if (c != QLatin1Char(',') && c != QLatin1Char('"')) out += c;
  };
  auto part = [&](auto fill, bool first = false) {
    if (!first) out += QLatin1Char(',');
    const qsizetype before = out.size();
    fill();
    any = any || out.size() > before;
  };
  // A type without a name is dropped; a name is followed by its type after one blank.
  auto named = [&](const QString& name, const QString& type) {
    part([&] {
      const QStringView n = QStringView(name).trimmed();
      if (n.isEmpty()) return;
      cleanInto(n);
      const QStringView t = QStringView(type).trimmed();
      if (t.isEmpty()) return;
      out += QLatin1Char(' ');
      cleanInto(t);
    });
  };
  // Country 0 and 643 (kRussia) both leave the first slot empty.
  part([&] { if (country != 0 && country != kRussia) out += QString::number(country); }, true);
  part([&] { if (index != 0) out += QString::number(index); });
  named(region, regionType);
  named(district, districtType);
  named(city, cityType);
  named(settlement, settlementType);
  named(street, streetType);
  part([&] { cleanInto(QStringView(house).trimmed()); });
  // A building of exactly "0" is taken out again, leaving the slot empty; "10" or "0A" stays.
  part([&] {
    const qsizetype before = out.size();
    cleanInto(QStringView(building).trimmed());
    if (out.size() == before + 1 && out.back() == QLatin1Char('0')) out.chop(1);
  });
  part([&] { cleanInto(QStringView(flat).trimmed()); });
  if (!any) out.clear();
  return out;
}

// Compose itself does not cut; the stored text is limited to kTextWidth here.
void TAddressBlock::UpdateText() { text = Compose().left(kTextWidth); }

// Country and index do not count as parts here, so an address with only those and a stored text
// gives the stored text.
QString TAddressBlock::FileText() const {
  const bool noParts = region.isEmpty() && district.isEmpty() && city.isEmpty() && settlement.isEmpty() &&
                       street.isEmpty() && house.isEmpty() && building.isEmpty() && flat.isEmpty();
  if (noParts && !text.isEmpty()) return text.left(kTextWidth);
  return Compose().left(kTextWidth);
}

void TAddressBlock::Clear() { *this = TAddressBlock(); }

bool TAddressBlock::PartsEmpty() const {
  return country == 0 && index == 0 && region.isEmpty() && regionType.isEmpty() && district.isEmpty() &&
         districtType.isEmpty() && city.isEmpty() && cityType.isEmpty() && settlement.isEmpty() &&
         settlementType.isEmpty() && street.isEmpty() && streetType.isEmpty() && house.isEmpty() &&
         building.isEmpty() && flat.isEmpty();
}

// composed is copied first because it may be a reference to text, which Clear empties.
bool TAddressBlock::Split(const QString& composed) {
  const QString keep = composed;
  Clear();
  text = keep;
  const QStringList parts = composed.split(QLatin1Char(','));
  const int n = int(parts.size());
  auto part = [&](int i) { return i < n ? parts[i] : QString(); };
  // Each step may fail; from there on the parts stay empty.
  if (n >= 1 && !ParseNumber(part(0), 65535, country)) return false;
  if (n >= 2 && !ParseNumber(part(1), 0x7FFFFFFF, index)) return false;
  QString* names[5][2] = {{&region, &regionType},
                          {&district, &districtType},
                          {&city, &cityType},
                          {&settlement, &settlementType},
                          {&street, &streetType}};
  static constexpr QStringView kCaptions[5] = {u"адрес: регион", u"адрес: район", u"адрес: город",
                                               u"адрес: населенный пункт", u"адрес: улица"};
  for (int k = 0; k < 5 && 2 + k < n; ++k) SplitNamed(part(2 + k), *names[k][0], *names[k][1], kCaptions[k]);
  if (n >= 8) house = TTextCutWatch::Part(part(7).trimmed(), kHouseWidth, u"адрес: дом");
  if (n >= 9) building = TTextCutWatch::Part(part(8).trimmed(), kBuildingWidth, u"адрес: корпус");
  if (n >= 10) flat = TTextCutWatch::Part(part(9).trimmed(), kFlatWidth, u"адрес: квартира");
  return n == 10;
}
