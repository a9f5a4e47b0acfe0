#include "person/card_parts.h"

namespace Person {

void AddCardParts(TPersonCard& card, std::vector<std::unique_ptr<TCardPart>>& owned) {
  // Each part: owned.push_back(std::make_unique<TXxxPart>(card.Box()));
  for (auto& part : owned) card.AddPart(part.get());
}

}  // namespace Person
