/*
 * Builds a contribution row from the texts in the person card's controls. It finds each control
 * through the mode's bindings for the Dbf_PersDue table.
 */
#include "person/card_due.h"

#include "dues/money.h"
#include "person/person_card.h"

namespace Person {

namespace {

const QString kPersDue = QStringLiteral("Dbf_PersDue");

QString Text(const TPersonCard& card, const char* field) {
  const TPersonBinding* b = TPersonBindings::FindField(card.Mode(), kPersDue, QString::fromLatin1(field));
  // A field the mode does not bind gives "", which reads as 0 for both sums and counts.
  return b ? card.Value(b->control).trimmed() : QString();
}

}  // namespace

TPersDue CardDue(const TPersonCard& card) {
  TPersDue d;
  d.uniqLev1 = card.PersonKey();
  // Sums go through Money::ParseOr0 and counts through toInt, so unreadable text such as "abc"
  // gives 0 either way.
  auto sum = [&card](const char* f) { return Money::ParseOr0(Text(card, f)); };
  auto count = [&card](const char* f) { return Text(card, f).toInt(); };
  d.catCode = Text(card, "CATCODE").toUpper();
  d.dopCode = PersDueRules::DopCodeFromText(Text(card, "DOPCODE"));
  d.infoType = count("INFOTYPE");
  d.corrType = count("CORRTYPE");
  d.insurPart = sum("INSURPART");
  d.accumPart = sum("ACCUMPART");
  d.addTarif = sum("ADDTARIF");
  d.prevIns = sum("PrevIns");
  d.prevAcc = sum("PrevAcc");
  d.mWorkDis = count("M_WORKDIS");
  d.dWorkDis = count("D_WORKDIS");
  d.mSalLes = count("M_SAL_LES");
  d.dSalLes = count("D_SAL_LES");
  return d;
}

}  // namespace Person
