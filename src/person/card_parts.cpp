#include "person/card_parts.h"

#include "person/stage_parts.h"

namespace Person {

void AddCardParts(TPersonCard& card, std::vector<std::unique_ptr<TCardPart>>& owned) {
  // Each part: owned.push_back(std::make_unique<TXxxPart>(card.Box()));
  owned.push_back(std::make_unique<TStagePart>(card.Box()));
  owned.push_back(std::make_unique<TDuesPart>());
  for (auto& part : owned) card.AddPart(part.get());
}

}  // namespace Person
