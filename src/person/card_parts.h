#pragma once
// The further parts of the person card (work periods, contributions …),
// made for one card. The window and kvaris-cli both call this, so that a
// part saves the same way in both.
#include <memory>
#include <vector>

#include "person/person_card.h"

namespace Person {

// Makes every part, hands each to the card, and keeps them in `owned`.
void AddCardParts(TPersonCard& card, std::vector<std::unique_ptr<TCardPart>>& owned);

}  // namespace Person
