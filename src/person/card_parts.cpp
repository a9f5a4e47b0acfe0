/*
 * Creates the card's extra parts for work periods, dues and additional contributions, and hands
 * each to the card in that order. Ownership stays in the caller's vector.
 */
#include "person/card_parts.h"

#include "person/add_pays_part.h"
#include "person/stage_parts.h"

namespace Person {

void AddCardParts(TPersonCard& card, std::vector<std::unique_ptr<TCardPart>>& owned) {
  // Each part: owned.push_back(std::make_unique<TXxxPart>(card.Box()));
  owned.push_back(std::make_unique<TStagePart>(card.Box()));
  owned.push_back(std::make_unique<TDuesPart>());
  owned.push_back(std::make_unique<TAddPaysPart>(card.Box()));
  for (auto& part : owned) card.AddPart(part.get());
}

}  // namespace Person
