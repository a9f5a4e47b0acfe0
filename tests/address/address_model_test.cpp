// The address editor's rules over the small classifier: resolving, filling
// from the classifier, implied levels, highlighting, restricted lists and
// the address block.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "address/address_model.h"
#include "support/kladr_fixture.h"
#include "support/qt_printers.h"

using S = TAddressSlot;

namespace {

// Each test gets a fresh temporary directory with the classifier fixture written into it, a reader
// opened on it and a model bound to that reader; changes counts onChanged calls.
class AddressModel : public ::testing::Test {
protected:
  void SetUp() override {
    WriteKladrFixture(tmp.path());
    ASSERT_TRUE(reader.Open(tmp.path())) << reader.LastError().toStdString();
    m.SetReader(&reader);
    m.onChanged = [this] { ++changes; };
  }
  // Types into a field the way the widget reports it: enter, text, exit.
  void Type(S slot, const QString& text) {
    m.Enter(slot);
    m.SetText(slot, text);
    m.Exit(slot);
  }
  // The five name fields from region down to street, in that order, so that one comparison checks
  // the whole chain; type and index fields are left out.
  QStringList Names() const {
    QStringList r;
    for (S s : {S::Region, S::District, S::City, S::Settlement, S::Street}) r << m.Text(s);
    return r;
  }
  // Declaration order matters: m is destroyed before reader, whose address it was given, and
  // reader is destroyed before tmp deletes the files it opened.
  QTemporaryDir tmp;
  TKLADR reader;
  TAddressModel m;
  int changes = 0;
};

}  // namespace

TEST_F(AddressModel, OneCityFillsItsParents) {
  struct {
    const char* city;
    bool minSubst;
    QStringList names;
    const char* regionType;
  } cases[] = {
      // An ordinary town: region and district come from the classifier.
      {"Городок", false, {"ТВЕРСКАЯ", "КАЛИНИНСКИЙ", "ГОРОДОК", "", ""}, "обл"},
      {"Городок", true, {"ТВЕРСКАЯ", "КАЛИНИНСКИЙ", "ГОРОДОК", "", ""}, "обл"},
      // A region centre (status 2): with MinSubst region and district stay empty.
      {"тверь", true, {"", "", "ТВЕРЬ", "", ""}, ""},
      {"тверь", false, {"ТВЕРСКАЯ", "", "ТВЕРЬ", "", ""}, "обл"},
  };
  // Clear and the switches come before Activate, so minSubst is in force when the city is typed.
  // Тверь, a region centre, loses its region only with minSubst on, while Городок fills region and
  // district either way.
  for (const auto& c : cases) {
    m.Clear();
    TKladrSwitches s;
    s.minSubst = c.minSubst;
    m.SetSwitches(s);
    m.Activate();
    Type(S::City, QString::fromUtf8(c.city));
    EXPECT_EQ(Names(), c.names) << c.city << " " << c.minSubst;
    EXPECT_EQ(m.Text(S::RegionType), QString::fromUtf8(c.regionType)) << c.city;
    EXPECT_EQ(m.Text(S::CityType), "г");
    EXPECT_FALSE(m.Red(S::Region)) << c.city;
    EXPECT_FALSE(m.Red(S::District)) << c.city;
    EXPECT_FALSE(m.Red(S::City)) << c.city;
  }
}

TEST_F(AddressModel, SettlementOfStatusOneLeavesDistrictAndCityEmpty) {
  m.Activate();
  Type(S::Settlement, "Заволжье");
  EXPECT_EQ(Names(), (QStringList{"ТВЕРСКАЯ", "", "", "ЗАВОЛЖЬЕ", ""}));
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::District], "001") << "resolved, though not shown";
  EXPECT_FALSE(m.Red(S::District));
  EXPECT_EQ(m.Text(S::Index), "171000") << "the index follows the address";
}

TEST_F(AddressModel, TheTypedAbbreviationPicksAmongEqualNames) {
  m.Activate();
  m.SetText(S::Region, "Тверская");
  m.SetText(S::District, "Калининский");
  // Entering the district with its type still empty picks 001. Typing у into the type field and
  // leaving it re-resolves to 002, and Лесной must then resolve under that district with nothing
  // red.
  m.Enter(S::District);
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::District], "001") << "without a type the first in key order";
  m.SetText(S::DistrictType, "у");
  m.Exit(S::DistrictType);
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::District], "002");
  m.SetText(S::Settlement, "Лесной");
  m.Exit(S::Settlement);
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::Settlement], "001");
  EXPECT_FALSE(m.Red(S::Settlement));
  EXPECT_FALSE(m.Red(S::DistrictType));
}

TEST_F(AddressModel, ListsFollowTheChosenParentsUnlessNoScopes) {
  m.Activate();
  Type(S::Region, "Москва");
  Type(S::RegionType, "г");
  auto codes = [](const std::vector<TKladrObject>& list) {
    QStringList r;
    for (const auto& o : list) r << o.code;
    return r;
  };
  // With the city-region Москва of type г, the lists are scoped to it: one street and no
  // districts. With noScopes set, they span the whole fixture, and TypeChoices answers only for
  // type slots (two street types, none for the street name).
  EXPECT_EQ(codes(m.Choices(S::Street)), QStringList{"77000000000000100"});
  EXPECT_TRUE(m.Choices(S::District).empty());
  TKladrSwitches s;
  s.noScopes = true;
  m.SetSwitches(s);
  EXPECT_EQ(m.Choices(S::Street).size(), FixtureStreets().size());
  EXPECT_EQ(m.Choices(S::District).size(), 3u);
  EXPECT_EQ(m.TypeChoices(S::StreetType).size(), 2u);
  EXPECT_TRUE(m.TypeChoices(S::Street).empty());
}

TEST_F(AddressModel, PostalIndexAgainstTheStreet) {
  m.Activate();
  m.SetText(S::City, "Тверь");
  m.SetText(S::Street, "Ленина");
  m.SetText(S::Index, "170010");
  // Entering the street checks the index typed before it. The index list then holds two entries
  // with displayNamesInIndexSubst off and three with it on.
  m.Enter(S::Street);
  EXPECT_FALSE(m.Red(S::Index)) << "a house's index of the street";
  m.SetText(S::Index, "170002");
  m.Exit(S::Index);
  EXPECT_TRUE(m.Red(S::Index)) << "another street's index";
  EXPECT_FALSE(m.Red(S::Street));

  TKladrSwitches s;
  s.displayNamesInIndexSubst = false;
  m.SetSwitches(s);
  EXPECT_EQ(m.IndexChoices().size(), 2u);
  s.displayNamesInIndexSubst = true;
  m.SetSwitches(s);
  EXPECT_EQ(m.IndexChoices().size(), 3u);
}

TEST_F(AddressModel, UnknownNamesAreRedAndNamesWithQuotesAreData) {
  m.Activate();
  m.SetText(S::City, "Тверь");
  // The quotes and .OR. .T. are part of the name to match, not an expression. The upper-case text
  // resolves to street 0002, while the bare quoted text matches nothing, leaves the code empty and
  // turns red. Switching diffHighlight off clears that red.
  m.SetText(S::Street, "ЛЕНИНА\" .OR. .T. .OR. \"");
  m.Exit(S::Street);
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::Street], "0002");
  EXPECT_FALSE(m.Red(S::Street));
  m.SetText(S::Street, "\" .OR. .T. .OR. \"");
  m.Exit(S::Street);
  EXPECT_TRUE(m.Resolved().parts[TKladrLevel::Street].isEmpty());
  EXPECT_TRUE(m.Red(S::Street));
  TKladrSwitches s;
  s.diffHighlight = false;
  m.SetSwitches(s);
  EXPECT_FALSE(m.Red(S::Street));
}

TEST_F(AddressModel, AnEmptyAddressFromItsIndex) {
  m.Activate();
  Type(S::Index, "171000");
  // Заволжье has status 1: its district and city are implied.
  EXPECT_EQ(Names(), (QStringList{"ТВЕРСКАЯ", "", "", "ЗАВОЛЖЬЕ", ""}));
  EXPECT_GT(changes, 0);
  // With substByIndex off, the same index fills nothing after Clear. EnterKey with its second
  // argument true fills it anyway.
  TKladrSwitches s;
  s.substByIndex = false;
  m.SetSwitches(s);
  m.Clear();
  Type(S::Index, "171000");
  EXPECT_EQ(Names(), (QStringList{"", "", "", "", ""}));
  // Shift+Enter fills it as if the switch were on.
  m.EnterKey(S::Index, true, false);
  EXPECT_EQ(m.Text(S::Settlement), "ЗАВОЛЖЬЕ");
}

TEST_F(AddressModel, ChoosingFromTheListReplacesWhatNoLongerBelongs) {
  m.Activate();
  m.SetText(S::City, "Тверь");
  m.SetText(S::Street, "Ленина");
  m.Exit(S::Street);
  const auto cities = m.Choices(S::City, "Гор");
  ASSERT_EQ(cities.size(), 1u);
  // Picking ГОРОДОК, the only city starting with Гор, replaces Тверь, clears the street that
  // belongs to Тверь and sets district 001 for the new city.
  m.Choose(cities.front());
  EXPECT_EQ(m.Text(S::City), "ГОРОДОК");
  EXPECT_EQ(m.Text(S::Street), "") << "Ленина is a street of Тверь";
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::City], "001");
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::District], "001");
}

TEST_F(AddressModel, BlockRoundTripAndPlainFields) {
  TAddressBlock b;
  b.index = 170001;
  b.region = "ТВЕРСКАЯ";
  b.regionType = "обл";
  b.city = "ТВЕРЬ";
  b.cityType = "г";
  b.street = "ЛЕНИНА";
  b.streetType = "ул";
  b.house = "5";
  b.building = "2";
  b.flat = "17";
  b.UpdateText();
  // A model without a reader loads the block and returns it unchanged. The text has an empty field
  // before the index, and the unset district and settlement leave empty fields between commas.
  TAddressModel plain;
  plain.Load(b);
  EXPECT_EQ(plain.Block(), b);
  EXPECT_EQ(plain.Block().text, ",170001,ТВЕРСКАЯ обл,,ТВЕРЬ г,,ЛЕНИНА ул,5,2,17");
  plain.Activate();
  plain.SetText(S::Street, "nowhere");
  plain.Exit(S::Street);
  EXPECT_FALSE(plain.Red(S::Street)) << "without a classifier nothing is red";
  EXPECT_TRUE(plain.Choices(S::Street).empty());

  // The same block in the classifier-backed model resolves street 0001 on Activate, and nothing
  // turns red.
  m.Load(b);
  m.Activate();
  EXPECT_EQ(m.Resolved().parts[TKladrLevel::Street], "0001");
  for (int i = 0; i < kAddressSlots; ++i) EXPECT_FALSE(m.Red(TAddressSlot(i))) << i;
  EXPECT_EQ(m.Block(), b) << "activating a consistent address changes nothing";
}

// A street with its own index chosen after the city: the city's index in
// the field gives way; an index the user chose, or one of a street
// without its own, stays.
TEST_F(AddressModel, StreetAfterCityTakesItsOwnIndex) {
  struct {
    const char* name;
    const char* street;
    const char* typedIndex;  // typed after the city filled its own; nullptr: left as filled
    bool autoSubst;
    const char* index;
  } cases[] = {
      {"the street's own", "Ленина", nullptr, true, "170001"},
      {"another street's own", "Советская", nullptr, true, "170001"},
      {"a street without one keeps the city's", "(Скобка)", nullptr, true, "170000"},
      {"a house's index the user typed", "Ленина", "170010", true, "170010"},
      {"without filling from the address", "Ленина", nullptr, false, "170000"},
  };
  // Each case types Тверь first, which fills 170000, may type a house index over it, and sets
  // autoSubstIndex before typing the street. With autoSubst off, the city's index stays and is red
  // against Ленина. With it on, no case ends red: neither the kept 170000 of (Скобка) nor the
  // typed 170010.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.Clear();
    TKladrSwitches s;
    s.minSubst = false;
    m.SetSwitches(s);
    m.Activate();
    Type(S::City, QString::fromUtf8("Тверь"));
    ASSERT_EQ(m.Text(S::Index), "170000");
    if (c.typedIndex) Type(S::Index, QString::fromLatin1(c.typedIndex));
    s.autoSubstIndex = c.autoSubst;
    m.SetSwitches(s);
    Type(S::Street, QString::fromUtf8(c.street));
    EXPECT_EQ(m.Text(S::Index), QString::fromLatin1(c.index));
    EXPECT_EQ(m.Red(S::Index), !c.autoSubst) << "the city's index is no index of the street";
  }
}

// Typed with Е, a name written with Ё in the classifier is resolved and
// not drawn red.
TEST(AddressModelYo, NamesTypedWithEAreTheClassifiersNames) {
  QTemporaryDir tmp;
  TKladrFixtureOptions o;
  // The extra rows write the city and a street with Ё. Typing орел and федорова with Е must still
  // resolve both, fill ОРЛОВСКАЯ above the city and take the street's own index 302001.
  o.moreKladr = {{"Орловская", "обл", "5700000000000", "302000", "0"}, {"Орёл", "г", "5700000100000", "302000", "0"}};
  o.moreStreets = {{"Фёдорова", "ул", "57000001000000100", "302001", ""}};
  WriteKladrFixture(tmp.path(), o);
  TKLADR reader;
  ASSERT_TRUE(reader.Open(tmp.path())) << reader.LastError().toStdString();
  TAddressModel m;
  m.SetReader(&reader);
  TKladrSwitches s;
  s.minSubst = false;
  m.SetSwitches(s);
  m.Activate();
  for (S slot : {S::City, S::Street}) {
    m.Enter(slot);
    m.SetText(slot, QString::fromUtf8(slot == S::City ? "орел" : "федорова"));
    m.Exit(slot);
  }
  EXPECT_EQ(m.Text(S::Region), QString::fromUtf8("ОРЛОВСКАЯ"));
  EXPECT_FALSE(m.Red(S::City));
  EXPECT_FALSE(m.Red(S::Street));
  EXPECT_EQ(m.Text(S::Index), "302001");
}
