#include "exchange/text/address_block.h"

#include <QStringList>

namespace {
QString Clean(const QString& s) {
  QString r = s.trimmed();
  r.remove(QLatin1Char(','));
  r.remove(QLatin1Char('"'));
  return r;
}

QString Named(const QString& name, const QString& type) {
  const QString n = name.trimmed();
  if (n.isEmpty()) return QString();
  const QString t = type.trimmed();
  return Clean(t.isEmpty() ? n : n + QLatin1Char(' ') + t);
}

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

void SplitNamed(const QString& part, QString& name, QString& type) {
  const QString p = part.trimmed();
  const int blank = int(p.lastIndexOf(QLatin1Char(' ')));
  if (blank < 0) {
    name = p.left(TAddressBlock::kNameWidth);
    type.clear();
  } else {
    name = p.left(blank).trimmed().left(TAddressBlock::kNameWidth);
    type = p.mid(blank + 1).trimmed().left(TAddressBlock::kTypeWidth);
  }
}
}  // namespace

QString TAddressBlock::Compose() const {
  QStringList parts;
  parts << ((country == 0 || country == kRussia) ? QString() : QString::number(country));
  parts << (index == 0 ? QString() : QString::number(index));
  parts << Named(region, regionType) << Named(district, districtType) << Named(city, cityType)
        << Named(settlement, settlementType) << Named(street, streetType);
  parts << Clean(house);
  const QString b = Clean(building);
  parts << (b == QLatin1String("0") ? QString() : b);
  parts << Clean(flat);
  bool any = false;
  for (const QString& p : parts)
    if (!p.isEmpty()) any = true;
  return any ? parts.join(QLatin1Char(',')) : QString();
}

void TAddressBlock::UpdateText() { text = Compose().left(kTextWidth); }

void TAddressBlock::Clear() { *this = TAddressBlock(); }

bool TAddressBlock::PartsEmpty() const {
  return country == 0 && index == 0 && region.isEmpty() && regionType.isEmpty() && district.isEmpty() &&
         districtType.isEmpty() && city.isEmpty() && cityType.isEmpty() && settlement.isEmpty() &&
         settlementType.isEmpty() && street.isEmpty() && streetType.isEmpty() && house.isEmpty() &&
         building.isEmpty() && flat.isEmpty();
}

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
  for (int k = 0; k < 5 && 2 + k < n; ++k) SplitNamed(part(2 + k), *names[k][0], *names[k][1]);
  if (n >= 8) house = part(7).trimmed().left(kHouseWidth);
  if (n >= 9) building = part(8).trimmed().left(kBuildingWidth);
  if (n >= 10) flat = part(9).trimmed().left(kFlatWidth);
  return n == 10;
}
