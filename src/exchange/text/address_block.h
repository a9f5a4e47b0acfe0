#pragma once
// An address as the exchange records carry it: the composed text that goes
// into the file, and the parts it is composed from (country, postal index,
// five named parts with their type abbreviations, house, building, flat).
#include <QString>

class TAddressBlock {
public:
  static constexpr int kTextWidth = 200;
  static constexpr int kNameWidth = 40;
  static constexpr int kTypeWidth = 10;
  static constexpr int kHouseWidth = 7;
  static constexpr int kBuildingWidth = 4;
  static constexpr int kFlatWidth = 4;
  static constexpr int kRussia = 643;

  QString text;          // composed form, at most 200 characters
  int country = 0;       // country code (a word); 0 or 643 are not written
  int index = 0;         // postal index; 0 is not written
  QString region, regionType;
  QString district, districtType;
  QString city, cityType;
  QString settlement, settlementType;
  QString street, streetType;
  QString house, building, flat;

  // The ten parts joined by ",": country, index, region, district, city,
  // settlement, street, house, building, flat. Commas and double quotes
  // inside a part are dropped, so the text always splits back. Empty when
  // every part is empty.
  QString Compose() const;
  // Compose() stored into `text`.
  void UpdateText();
  // The text an address field of the file holds: the parts composed and
  // cut to the width; a text without parts (a foreign address as another
  // program wrote it) as it is.
  QString FileText() const;
  // Keeps `text` as given and fills the parts from it. True only for
  // exactly ten parts that all parse; a part that fails, and every part
  // after it, stays empty.
  bool Split(const QString& composed);
  // Clears the parts, keeps nothing.
  void Clear();
  bool PartsEmpty() const;

  bool operator==(const TAddressBlock& o) const = default;
};
