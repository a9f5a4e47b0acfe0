#pragma once
// The contribution row of the year as the person card holds it in its
// controls: what the save checks and the command line's range checks read.
#include "dues/pers_due.h"

namespace Person {

class TPersonCard;

// Sums in kopecks (an unreadable sum counts as 0), counts as numbers; the
// fields the mode's card does not show stay at their defaults.
TPersDue CardDue(const TPersonCard& card);

}  // namespace Person
