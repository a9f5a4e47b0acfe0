#pragma once
// The document kinds that have an XML form: their template files, the
// names of their document elements and their kind names.
#include <QString>
#include <array>

#include "exchange/text/address_block.h"

namespace XmlKinds {

// "template_ANKT.xml" …; empty for a kind without a template.
QString TemplateFile(int kind);
// "АНКЕТА_ЗЛ" …; empty for a kind without a template.
QString ElementName(int kind);
// "Анкета застрахованного лица" …; "НЕИЗВЕСТНО" for any other kind.
QString KindName(int kind);
// The kind of a document element name; 0 for a name not in the table.
int KindOfElement(const QString& element);

// The named parts of a Russian address: the element of each and the
// address's name and abbreviation fields, for writing (a const address)
// and for reading.
template <class TAddress>
auto AddressParts(TAddress& a) {
  using TField = decltype(&a.region);
  struct TPart {
    const char* element;
    TField name, type;
  };
  return std::array<TPart, 5>{{{"Регион", &a.region, &a.regionType},
                               {"Район", &a.district, &a.districtType},
                               {"Город", &a.city, &a.cityType},
                               {"НаселенныйПункт", &a.settlement, &a.settlementType},
                               {"Улица", &a.street, &a.streetType}}};
}

}  // namespace XmlKinds
