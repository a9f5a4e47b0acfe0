/*
 * Checks the record catalogue's tables against each other and against fixed expectations. Every
 * tag must map back to its type, and every layout must refer to real fields in line order. Nesting
 * rules, roles, readability and supported versions must match a table of cases. TRecord's typed
 * accessors are checked too, and FieldIndex must match a name by its characters.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "exchange/text/record.h"
#include "exchange/text/record_catalogue.h"

// The layouts are data; these checks keep them consistent with each other.
TEST(RecordCatalogue, LayoutsAreConsistent) {
  // Starts at 1: type 0 is what TypeOfTag returns for an unknown tag, as the last row of the cases
  // table below shows.
  for (int t = 1; t < RecType::Count; ++t) {
    const auto fields = RecordCatalogue::Fields(t);
    EXPECT_EQ(RecordCatalogue::TypeOfTag(RecordCatalogue::Tag(t)), t) << t;
    // A type with fields but no text layout, like DSV3 further down, must not be a readable
    // document, and the layout checks below do not apply to it.
    if (!RecordCatalogue::HasLayout(t)) {
      EXPECT_FALSE(RecordCatalogue::IsReadableDocument(t)) << t;
      continue;
    }
    // The written line: fields 0..n-1 at lines 1..n, in order.
    const auto v4 = RecordCatalogue::Layout(t, TLayoutVersion::V4);
    ASSERT_EQ(int(v4.size()), RecordCatalogue::LineFieldCount(t)) << t;
    for (size_t i = 0; i < v4.size(); ++i) {
      EXPECT_EQ(v4[i].line, int(i) + 1) << t;
      EXPECT_EQ(v4[i].field, int(i)) << t;
    }
    for (auto v : {TLayoutVersion::V2, TLayoutVersion::V3}) {
      int lastLine = 0;
      for (const TLineField& lf : RecordCatalogue::Layout(t, v)) {
        EXPECT_GT(lf.line, lastLine) << t;  // ascending, each line once
        EXPECT_LE(lf.line, 100) << t;
        lastLine = lf.line;
        ASSERT_GE(lf.field, 0) << t;
        ASSERT_LT(lf.field, int(fields.size())) << t;
        // AsDefined takes the field's declared kind; an AddrIndex or AddrPlain override is allowed
        // only on a field declared Addr.
        const TFieldKind k = lf.kind == TFieldKind::AsDefined ? fields[lf.field].kind : lf.kind;
        if (k == TFieldKind::AddrIndex || k == TFieldKind::AddrPlain) {
          EXPECT_EQ(fields[lf.field].kind, TFieldKind::Addr) << t;
        }
      }
    }
  }
  for (const auto& n : RecordCatalogue::Nestings()) {
    // Each nesting rule names the parent field that holds the child count; it must be a Byte
    // field, and the child must have the Nested role.
    EXPECT_EQ(RecordCatalogue::Fields(n.parent)[n.countField].kind, TFieldKind::Byte) << n.parent;
    EXPECT_EQ(RecordCatalogue::Role(n.child), TRecordRole::Nested);
    // Children are numbered, or keyed by month or year.
    const QString first = QString::fromLatin1(RecordCatalogue::Fields(n.child)[0].name);
    EXPECT_TRUE(first == QLatin1String("Number") || first == QLatin1String("Month") ||
                first == QLatin1String("Year"))
        << n.child;
  }
  // Every document that is read or written begins with its number.
  for (int t = 1; t < RecType::Count; ++t)
    if (RecordCatalogue::IsReadableDocument(t)) {
      EXPECT_STREQ(RecordCatalogue::Fields(t)[0].name, "Number") << t;
    }
}

TEST(RecordCatalogue, TagsRolesAndNesting) {
  struct {
    const char* tag;
    int type;
    TRecordRole role;
    bool readable;
  } cases[] = {
      {"ЗГЛВ", RecType::ZGLV, TRecordRole::Header, false},
      {"ТИПД", RecType::TIPD, TRecordRole::Header, false},
      {"АНКТ", RecType::ANKT, TRecordRole::Document, true},
      {"СМРТ", RecType::SMRT, TRecordRole::Document, true},
      {"СВОД", RecType::SVOD, TRecordRole::Document, false},
      {"СПВП", RecType::SPVP, TRecordRole::Document, true},
      {"ИНДС", RecType::INDS, TRecordRole::Document, true},
      {"ДСВ1", RecType::DSV1, TRecordRole::Document, true},
      {"ДСВ3", RecType::DSV3, TRecordRole::Document, false},
      {"ЛГОТ", RecType::LGOT, TRecordRole::Nested, false},
      {"ЗКНЦ", RecType::ZKNC, TRecordRole::Nested, false},
      {"ОБЩС", RecType::OBSCH, TRecordRole::None, false},
      {"ХХХХ", 0, TRecordRole::None, false},
  };
  for (const auto& c : cases) {
    // Tags are UTF-8 literals decoded before lookup; an unknown tag yields type 0, no role and no
    // readability.
    EXPECT_EQ(RecordCatalogue::TypeOfTag(QString::fromUtf8(c.tag)), c.type) << c.tag;
    EXPECT_EQ(RecordCatalogue::Role(c.type), c.role) << c.tag;
    EXPECT_EQ(RecordCatalogue::IsReadableDocument(c.type), c.readable) << c.tag;
  }
  EXPECT_EQ(RecordCatalogue::LayoutType(RecType::INDS), int(RecType::IN42));
  EXPECT_TRUE(RecordCatalogue::IsNestedIn(RecType::LGOT, RecType::IN41));
  EXPECT_TRUE(RecordCatalogue::IsNestedIn(RecType::PLGT, RecType::KONV));
  EXPECT_FALSE(RecordCatalogue::IsNestedIn(RecType::NCHSL, RecType::IN41));
  EXPECT_FALSE(RecordCatalogue::IsNestedIn(RecType::LGOT, RecType::KONV));
  EXPECT_EQ(RecordCatalogue::RuleFor(RecType::STAZH, RecType::IN30)->countField, int(In30::StazhCount));
  // Only these exact versions are accepted; their neighbours, such as 251 and 299, are refused.
  for (int v : {200, 210, 250, 300, 400}) EXPECT_TRUE(RecordCatalogue::IsSupportedVersion(v)) << v;
  for (int v : {0, 199, 251, 299, 301, 399, 401, 700}) EXPECT_FALSE(RecordCatalogue::IsSupportedVersion(v)) << v;
}

TEST(Record, TypedFieldsAndWidths) {
  TRecord r(RecType::ANKT);
  // The field holds one character, so the three-letter value is cut to its first letter.
  r.SetStr(Ankt::Sex, QStringLiteral("МУЖ"));
  EXPECT_EQ(r.Str(Ankt::Sex), QStringLiteral("М"));  // S 1
  // SetInt on a string field leaves it unchanged, and Int on it reads 0.
  r.SetInt(Ankt::Sex, 5);                            // wrong kind: ignored
  EXPECT_EQ(r.Int(Ankt::Sex), 0);
  r.SetDate(Ankt::BirthDate, 19700201);
  EXPECT_EQ(r.Date(Ankt::BirthDate), 19700201);
  r.Address(Ankt::RegAddress).city = QStringLiteral("ТВЕРЬ");
  EXPECT_EQ(r.Address(Ankt::RegAddress).city, QStringLiteral("ТВЕРЬ"));
  EXPECT_EQ(r.Str(999), QString());
  r.Clear();
  EXPECT_EQ(r, TRecord(RecType::ANKT));
  // A DSV-3 register line has fields for the XML format but no text line.
  EXPECT_EQ(TRecord(RecType::DSV3).FieldCount(), Dsv3::FieldCount);
  EXPECT_FALSE(RecordCatalogue::HasLayout(RecType::DSV3));
  EXPECT_TRUE(RecordCatalogue::HasFields(RecType::DSV3));
  // Fields kept for the XML format stay out of the written line.
  EXPECT_EQ(RecordCatalogue::LineFieldCount(RecType::PACHK), Pachk::MaxTerrCoef);
  EXPECT_EQ(RecordCatalogue::LineFieldCount(RecType::IN41), In41::PrevInsurance);
  EXPECT_EQ(RecordCatalogue::LineFieldCount(RecType::VUPL), Vupl::FormTypeText);
}

namespace {

// A field asked by a name that lives in one buffer, its text changed
// between questions, is found by its text, never by the buffer's place.
TEST(RecordCatalogue, FieldIndexFollowsTheNameNotItsPlace) {
  char name[32];
  for (int type = 1; type < RecType::Count; ++type) {
    const auto fields = RecordCatalogue::Fields(type);
    // Two rounds copy each name into the same array, so every lookup after the first sees one
    // address holding a different text.
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < fields.size(); ++i) {
        std::snprintf(name, sizeof name, "%s", fields[i].name);
        const int found = RecordCatalogue::FieldIndex(type, name);
        ASSERT_GE(found, 0) << type << " " << name;
        // Names are compared rather than indices, so a type with a repeated field name passes when
        // FieldIndex returns its first match.
        EXPECT_STREQ(fields[size_t(found)].name, fields[i].name);
      }
    std::snprintf(name, sizeof name, "%s", "NO_SUCH_FIELD");
    EXPECT_EQ(RecordCatalogue::FieldIndex(type, name), -1);
  }
}

}  // namespace
