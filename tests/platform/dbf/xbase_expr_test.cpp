/*
 * Checks the xBase expression engine: TExpr::Parse takes the text, a field source and a code page,
 * and returns an expression whose Type() is already known, then Eval and Test run it against a
 * record. Field names are looked up through the source during Parse, so an unknown name or a type
 * mismatch throws TKvError there, before any record is read. TFakeRecord stands in for a table row
 * with a fixed set of fields of every kind, and ForEachCaseOnBothRecords runs the same cases with
 * text fields handed out as copies and as in-place views. The cases cover text, number, date and
 * logical results, the error messages, and the limits on nesting, chain length and generated
 * string size.
 */
#include "platform/dbf/xbase_expr.h"

#include <gtest/gtest.h>

#include <QDate>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace {

using Xb::TCodePage;
using Xb::TExpr;
using Xb::TType;
using Xb::TValue;

// A record of a few fields of every kind, values as the table engine hands
// them out: C fields blank-padded cp866 bytes, empty N/D/L as 0/0/false.
class TFakeRecord : public Xb::TFieldSource {
public:
  // Fields are added in a fixed order, so a field's index is its position here. Text fields are
  // padded to their width: "Иванов" becomes 6 cp866 bytes plus 34 blanks, which is why LEN(Fam) is
  // 40 and LEN(TRIM(Fam)) is 6. A number 0, a date 0 and false stand for empty values, as the
  // EMPTY cases expect.
  TFakeRecord() {
    AddChar("FAM", 40, "Иванов");
    AddChar("NAME1", 40, "Пётр");
    AddChar("NAME2", 40, "Сергеевич");
    AddChar("DOCTYPE", 4, "ИН41");
    AddChar("CODE", 13, "7700100100000");
    AddChar("LEVEL", 1, "3");
    AddChar("NAME", 40, "Зеленоград");
    AddChar("INDEX", 6, "124460");
    AddChar("PFNUM", 11, "11223344595");
    AddChar("BASIS", 20, "ВОДОЛАЗ ДЕКРЕТ");
    AddChar("EMPTYC", 10, "");
    Add("UNIQLEV1", TValue::Num(123));
    Add("INFOYEAR", TValue::Num(2004));
    Add("PACKNUM", TValue::Num(7));
    Add("PAYCHARGID", TValue::Num(0));
    Add("SUMMA", TValue::Num(1234.565));
    Add("NEGNUM", TValue::Num(-42));
    Add("BIRTHDAY", TValue::Date(QDate(1975, 3, 9).toJulianDay()));
    Add("D_END", TValue::Date(QDate(2004, 12, 31).toJulianDay()));
    Add("DEADDAY", TValue::Date(0));
    Add("FLAG", TValue::Bool(true));
    Add("NOFLAG", TValue::Bool(false));
  }

  // Replaces the value of a field the constructor added, padding it to the given width. A
  // different width changes the field's length; the address test widens CODE from 13 to 19 this
  // way.
  void SetChar(const char* name, int width, const char* utf8) {
    values_[size_t(FieldIndex(QLatin1String(name)))] = Padded(width, utf8);
  }
  // Replaces a value with any TValue, including one of another kind; FieldType then reports the
  // new kind.
  void Set(const char* name, TValue v) { values_[size_t(FieldIndex(QLatin1String(name)))] = std::move(v); }
  // Replaces the default of 17 that the RECNO() cases expect.
  void SetRecNo(quint32 n) { recno_ = n; }

  // Linear search, ignoring case, so "UniqLev1", "UNIQLEV1" and "uniqlev1" all reach the same
  // field; -1 means no such field.
  int FieldIndex(const QString& name) const override {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
  }
  // The type is read from the stored value rather than kept separately, so it always matches what
  // FieldValue returns.
  TType FieldType(int index) const override { return values_[size_t(index)].type; }
  TValue FieldValue(int index) const override { return values_[size_t(index)]; }
  // As the table engine does: a text field's bytes seen in place.
  bool FieldBytes(int index, QByteArrayView& bytes) const override {
    if (!inPlace || values_[size_t(index)].type != TType::Char) return false;
    bytes = values_[size_t(index)].str;
    return true;
  }
  quint32 RecNo() const override { return recno_; }
  // Switched on by ForEachCaseOnBothRecords so that every case runs against both ways of handing
  // out text.
  bool inPlace = false;

private:
  // Encodes to cp866 first and pads afterwards, so the width counts bytes: one byte per Cyrillic
  // letter here. An empty string gives a field of blanks only, as EMPTYC shows.
  static TValue Padded(int width, const char* utf8) {
    QByteArray b = Text::ToOem(QString::fromUtf8(utf8));
    b.append(width - b.size(), ' ');
    return TValue::Char(b);
  }
  void AddChar(const char* name, int width, const char* utf8) { Add(name, Padded(width, utf8)); }
  // Names and values are pushed together, so the same index reaches both vectors.
  void Add(const char* name, TValue v) {
    names_.push_back(QLatin1String(name));
    values_.push_back(std::move(v));
  }

  // Parallel to values_; the position in both is the field index.
  std::vector<QString> names_;
  std::vector<TValue> values_;
  quint32 recno_ = 17;
};

// Gives the cp866 bytes of a UTF-8 literal, for comparing raw results.
QByteArray Oem(const char* utf8) { return Text::ToOem(QString::fromUtf8(utf8)); }

// Uses the OEM code page unless told otherwise; errors come out as TKvError.
Xb::TExprPtr Parse(const char* text, const TFakeRecord& rec, TCodePage cp = TCodePage::Oem) {
  return TExpr::Parse(QString::fromUtf8(text), rec, cp);
}

// Checks every case on a record that hands its text fields out as copies
// and on one that shows them in place, as the table engine does.
template <class TCase, size_t N, class F>
void ForEachCaseOnBothRecords(const TCase (&cases)[N], F check) {
  // A fresh record on each pass keeps the two modes independent of each other.
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "text fields in place" : "text fields copied");
    TFakeRecord rec;
    rec.inPlace = inPlace;
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.expr);
      check(c, rec);
    }
  }
}

// ------------------------------------------------------------ string results

struct TStrCase {
  const char* expr;
  const char* expected;  // UTF-8; compared after encoding to cp866
};

// Results are decoded back from cp866 before comparison, so the trailing blanks of padded fields
// count: LOWER(Name) keeps all 40 bytes of its field.
TEST(XbaseExpr, StringResults) {
  const TStrCase cases[] = {
      // keys of the tables
      {"STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)", "00000001232004"},
      {"STRZERO(InfoYear,4,0)+STRZERO(PackNum,5,0)+DocType+STRZERO(PayChargID,9,0)",
       "200400007ИН41000000000"},
      {"IIF(Left(DocType,3) = \"ДСВ\", \"ДВ\"+Right(DocType,1), Left(DocType,3)) "
       "+STRZERO(InfoYear,4,0)",
       "ИН42004"},
      {"Trim(Fam)+\" \"+SubStr(Trim(Name1),1,1)+\".\"+SubStr(Trim(Name2),1,1)+\".\"", "Иванов П.С."},
      {"SUBSTR(Code,1,11)", "77001001000"},
      {"SUBSTR(Code,1,5)+LOWER(Name)", "77001зеленоград                              "},
      {"INDEX", "124460"},
      {"sxChar(5)", "     "},
      // STRZERO and STR
      {"STRZERO(5)", "0000000005"},
      {"STRZERO(-5,5)", "-0005"},
      {"STRZERO(12345,4,0)", "****"},
      {"STRZERO(1.5,6,2)", "001.50"},
      {"STRZERO(7,0)", ""},
      {"STRZERO(7,-3)", ""},
      {"STR(42)", "        42"},
      {"STR(NegNum,5)", "  -42"},
      {"STR(Summa,10,2)", "   1234.57"},  // half away from zero, 2.675-style
      {"STR(2.675,5,2)", " 2.68"},
      {"STR(0.5,3)", "  1"},
      {"STR(-0.5,3)", " -1"},
      {"STR(-0.001,6,2)", "  0.00"},
      {"STR(1.5,3,2)", "***"},
      {"STR(123456789012,5)", "*****"},
      {"STR(1/0,4)", "   0"},
      // substrings, trimming
      {"LEFT(Fam,3)", "Ива"},
      {"LEFT(Fam,0)", ""},
      {"LEFT(Fam,-2)", ""},
      {"LEFT(\"ab\",10)", "ab"},
      {"RIGHT(DocType,1)", "1"},
      {"RIGHT(\"ab\",10)", "ab"},
      {"RIGHT(\"ab\",-1)", ""},
      {"SUBSTR(\"abcdef\",3)", "cdef"},
      {"SUBSTR(\"abcdef\",3,2)", "cd"},
      {"SUBSTR(\"abcdef\",5,10)", "ef"},
      {"SUBSTR(\"abcdef\",7,1)", ""},
      {"SUBSTR(\"abcdef\",100)", ""},
      {"SUBSTR(\"abcdef\",0,2)", "ab"},
      {"SUBSTR(\"abcdef\",-2)", "ef"},
      {"SUBSTR(\"abcdef\",-10,2)", "ab"},
      {"SUBSTR(\"abcdef\",2,-1)", ""},
      {"TRIM(\"  ab  \")", "  ab"},
      {"RTRIM(\"  ab  \")", "  ab"},
      {"LTRIM(\"  ab  \")", "ab  "},
      {"ALLTRIM(\"  ab  \")", "ab"},
      {"ALLTRIM(\"    \")", ""},
      {"TRIM(EmptyC)", ""},
      // case, Cyrillic in cp866 with Ё/ё
      {"UPPER(Name1)", "ПЁТР                                    "},
      {"LOWER(\"ЁЛКА Ёж АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ abcXYZ\")",
       "ёлка ёж абвгдежзийклмнопрстуфхцчшщъыьэюя abcxyz"},
      {"UPPER(\"ёлка абвгдежзийклмнопрстуфхцчшщъыьэюя №1\")",
       "ЁЛКА АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ №1"},
      // dates
      {"DTOC(BirthDay)", "09.03.1975"},
      {"DTOC(DeadDay)", "  .  .    "},
      {"DTOS(BirthDay)", "19750309"},
      {"DTOS(DeadDay)", "        "},
      {"DTOS(CTOD(\"29.02.2004\"))", "20040229"},
      {"DTOS(CTOD(\"31.02.2004\"))", "        "},
      {"DTOS(CTOD(\"  .  .    \"))", "        "},
      {"DTOS(CTOD(\"01/02/75\"))", "19750201"},
      {"DTOS(STOD(\"20040115\"))", "20040115"},
      {"DTOS(STOD(\"2004011\"))", "        "},
      {"DTOS(BirthDay+30)", "19750408"},
      {"DTOS(1+BirthDay)", "19750310"},
      {"DTOS(BirthDay-9)", "19750228"},
      {"DTOS(DeadDay+5)", "        "},
      {"DTOC(BirthDay+5000000000)", "  .  .    "},
      // generated strings
      {"SPACE(3)+\"|\"", "   |"},
      {"SPACE(-3)+\"|\"", "|"},
      {"REPLICATE(\"ab\",3)", "ababab"},
      {"REPLICATE(\"ab\",-3)", ""},
      {"REPLICATE(\"\",1000)", ""},
      // operators
      {"\"ab  \"-\"cd\"", "abcd  "},
      {"'single'+[bracket]", "singlebracket"},
      {"IIF(.F., \"a\", IIF(Flag, \"b\", \"c\"))", "b"},
      {"IF(NoFlag, \"a\", \"b\")", "b"},
  };
  ForEachCaseOnBothRecords(cases, [](const TStrCase& c, const TFakeRecord& rec) {
    const auto e = Parse(c.expr, rec);
    // The result type is checked on the parsed expression before evaluation, since it is fixed at
    // parse time.
    ASSERT_EQ(e->Type(), TType::Char);
    const TValue v = e->Eval(rec);
    ASSERT_EQ(v.type, TType::Char);
    EXPECT_EQ(Text::FromOem(v.str).toStdString(), std::string(c.expected));
  });
}

// Three 40-byte fields plus a 10-character date give a 130-byte key.
TEST(XbaseExpr, PersonKeyOfFieldsAndLiteralsWithLetters) {
  TFakeRecord rec;
  // Fam+Name1+Name2+DToC(BirthDay): three padded fields then the date.
  const QByteArray fio = Parse("Fam+Name1+Name2+DToC(BirthDay)", rec)->Eval(rec).str;
  ASSERT_EQ(fio.size(), 130);
  EXPECT_TRUE(fio.startsWith(Oem("Иванов ")));
  // Bytes 40 to 43 are the start of Name1, right after the padded Fam.
  EXPECT_EQ(fio.mid(40, 4), Oem("Пётр"));
  EXPECT_TRUE(fio.endsWith("09.03.1975"));
  // An empty date still takes up 10 characters, so the key keeps its length.
  rec.Set("BIRTHDAY", TValue::Date(0));
  EXPECT_TRUE(Parse("Fam+Name1+Name2+DToC(BirthDay)", rec)->Eval(rec).str.endsWith("  .  .    "));
}

// A DocType starting with ДСВ becomes ДВ plus its last character, and any other becomes its first
// three characters. Ten digits of UniqLev1 and four of the year follow: ДСВ1 gives "ДВ1" +
// "0000000123" + "2004".
TEST(XbaseExpr, FindWMKeyByDocumentKind) {
  const char* findWM =
      "IIF(Left(DocType,3) = \"ДСВ\", \"ДВ\"+Right(DocType,1), Left(DocType,3)) + "
      "STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)";
  const struct {
    const char* docType;
    const char* key;
  } cases[] = {
      {"ДСВ1", "ДВ100000001232004"},
      {"ДСВ3", "ДВ300000001232004"},
      {"ИН41", "ИН400000001232004"},
      {"ИН42", "ИН400000001232004"},
      {"АНКТ", "АНК00000001232004"},
  };
  TFakeRecord rec;
  // Parsed once and evaluated after each change, because fields are read at Eval time and not at
  // parse time.
  const auto e = Parse(findWM, rec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.docType);
    rec.SetChar("DOCTYPE", 4, c.docType);
    EXPECT_EQ(e->Eval(rec).str, Oem(c.key));
  }
}

// An empty name trims to nothing, and SubStr of it gives nothing, so only the dot stays: "Ёлкина"
// + " " + "Ю" + "." + "" + "." gives "Ёлкина Ю..".
TEST(XbaseExpr, QuickSearchKeyWithMissingNames) {
  const char* qs = "Trim(Fam)+\" \"+SubStr(Trim(Name1),1,1)+\".\"+SubStr(Trim(Name2),1,1)+\".\"";
  TFakeRecord rec;
  const auto e = Parse(qs, rec);
  rec.SetChar("FAM", 40, "Ёлкина");
  rec.SetChar("NAME1", 40, "Юлия");
  rec.SetChar("NAME2", 40, "");
  EXPECT_EQ(e->Eval(rec).str, Oem("Ёлкина Ю.."));
  rec.SetChar("NAME1", 40, "");
  EXPECT_EQ(e->Eval(rec).str, Oem("Ёлкина .."));
}

// ------------------------------------------------------------ numbers, dates

TEST(XbaseExpr, NumberAndDateResults) {
  // Subtraction groups from the left (10-4-3 is 3), and division or remainder by zero gives 0
  // here.
  const struct {
    const char* expr;
    double expected;
  } nums[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"10-4-3", 3},
      {"2*3/4", 1.5},
      {"-UniqLev1+3", -120},
      {"--2", 2},
      {"+4", 4},
      {"7%3", 1},
      {"7%0", 0},
      {"1/0", 0},
      {".5+1", 1.5},
      {"VAL(\"  12.5abc\")", 12.5},
      {"VAL(\"-7\")", -7},
      {"VAL(\"abc\")", 0},
      {"VAL(\"\")", 0},
      {"VAL(Index)", 124460},
      {"LEN(Fam)", 40},
      {"LEN(TRIM(Fam))", 6},
      {"LEN(\"\")", 0},
      {"RECNO()", 17},
      {"D_END-BirthDay", double(QDate(2004, 12, 31).toJulianDay() - QDate(1975, 3, 9).toJulianDay())},
      {"D_END-DeadDay", 0},
      {"IIF(Flag, 1, 2)", 1},
  };
  TFakeRecord rec;
  for (const auto& c : nums) {
    SCOPED_TRACE(c.expr);
    const auto e = Parse(c.expr, rec);
    ASSERT_EQ(e->Type(), TType::Num);
    EXPECT_DOUBLE_EQ(e->Eval(rec).num, c.expected);
  }
  // CTOD yields a Date, held as a Julian day number.
  const auto d = Parse("CTOD(\"09.03.1975\")", rec);
  ASSERT_EQ(d->Type(), TType::Date);
  EXPECT_EQ(d->Eval(rec).date, QDate(1975, 3, 9).toJulianDay());
  // The empty date evaluates to day 0.
  EXPECT_EQ(Parse("DeadDay", rec)->Eval(rec).date, 0);
}

// ------------------------------------------------------------ logical results

struct TBoolCase {
  const char* expr;
  bool expected;
};

TEST(XbaseExpr, ComparisonsAndLogic) {
  const TBoolCase cases[] = {
      // = : the right side is a prefix of the left one
      {"\"ИВАНОВА\" = \"ИВАНОВ\"", true},
      {"\"ИВАНОВ\" = \"ИВАНОВА\"", false},
      {"\"abc\" = \"\"", true},
      {"\"\" = \"\"", true},
      {"\"\" = \"a\"", false},
      {"\"ab \" = \"ab\"", true},
      {"\"ab\" = \"ab \"", false},
      {"Fam = \"Иванов\"", true},
      {"Fam = \"Иванова\"", false},
      {"\"abc\" <> \"ab\"", false},
      {"\"abc\" # \"abd\"", true},
      {"\"abc\" != \"x\"", true},
      // == : exact
      {"\"abc\" == \"ab\"", false},
      {"\"ab\" == \"ab\"", true},
      {"\"ab \" == \"ab\"", false},
      {"TRIM(Fam) == \"Иванов\"", true},
      // ordering, blank-padded bytes
      {"\"ab\" < \"abc\"", true},
      {"\"abc\" > \"ab\"", true},
      {"\"ab\" < \"ab \"", false},
      {"\"ab\" <= \"ab   \"", true},
      {"\"ab\" >= \"ab   \"", true},
      {"\"Я\" > \"А\"", true},
      {"\"я\" > \"Я\"", true},   // cp866 bytes: я 0xEF above Я 0x9F
      {"\"ё\" > \"я\"", true},   // ё 0xF1 sorts after я 0xEF as stored
      {"DTOS(D_End) >= \"20040101\"", true},
      {"DTOS(D_End) >= \"20050101\"", false},
      {"DTOS(DeadDay) >= \"20040101\"", false},
      // $
      {"\"ДЕКРЕТ\" $ TRIM(Basis)", true},
      {"\"ДЕТИ\" $ Basis", false},
      {"\"\" $ \"abc\"", false},
      {"\"ДЕКРЕТ\" $ TRIM(Basis) .AND. DTOS(D_End) >= \"20040101\"", true},
      // numbers, dates, logicals
      {"UNIQLEV1=123", true},
      {"UniqLev1 <> 123", false},
      {"InfoYear >= 2004 .AND. InfoYear < 2005", true},
      {"1.5 > 1.25", true},
      {"BirthDay < D_End", true},
      {"DeadDay < BirthDay", true},  // the empty date is the earliest
      {"DeadDay = CTOD(\"\")", true},
      {"Flag = .T.", true},
      {"NoFlag < Flag", true},
      {".T. == .T.", true},
      // logic and precedence
      {".T. .OR. .F. .AND. .F.", true},   // .AND. binds tighter than .OR.
      {".F. .AND. .F. .OR. .T.", true},
      {"!.F. .AND. .F.", false},          // ! binds tighter than .AND.
      {".NOT. .T. .OR. .T.", true},
      {".NOT. 1 = 2", true},              // comparison binds tighter than .NOT.
      {"1 + 1 = 2 .AND. \"a\" + \"b\" = \"ab\"", true},
      {".not.Flag", false},
      {"Flag.and.NoFlag", false},
      {"Flag.Or.NoFlag", true},
      {"!(Flag)", false},
      {"(.T.)", true},
      {".Y. .AND. !.N.", true},
      // EMPTY
      {"EMPTY(EmptyC)", true},
      {"EMPTY(Fam)", false},
      {"EMPTY(\" \t\r\n\")", true},
      {"EMPTY(PayChargID)", true},
      {"EMPTY(UniqLev1)", false},
      {"EMPTY(DeadDay)", true},
      {"EMPTY(BirthDay)", false},
      {"EMPTY(NoFlag)", true},
      {"EMPTY(Flag)", false},
      // conditions of the tags
      {"LEVEL=\"3\"", true},
      {"LEVEL=\"1\"", false},
  };
  // Each case is checked through both Eval().log and Test, which must agree for logical results.
  ForEachCaseOnBothRecords(cases, [](const TBoolCase& c, const TFakeRecord& rec) {
    const auto e = Parse(c.expr, rec);
    ASSERT_EQ(e->Type(), TType::Bool);
    EXPECT_EQ(e->Eval(rec).log, c.expected);
    EXPECT_EQ(e->Test(rec), c.expected);
  });
}

// Record filters as the person import builds them from a data line.
TEST(XbaseExpr, PersonSearchFilter) {
  // The literals are written in upper case and the fields go through upper(trim(...)), so case
  // does not matter. PFNUM is compared with = against an 11-character literal, the full width of
  // its field.
  const char* filter =
      "upper(trim(FAM))=\"ИВАНОВ\".and.upper(trim(NAME1))=\"ПЁТР\".and."
      "upper(trim(NAME2))=\"СЕРГЕЕВИЧ\".and.PFNUM=\"11223344595\"";
  TFakeRecord rec;
  const auto e = Parse(filter, rec);
  EXPECT_TRUE(e->Test(rec));
  rec.SetChar("PFNUM", 11, "11223344596");
  EXPECT_FALSE(e->Test(rec));
  rec.SetChar("PFNUM", 11, "11223344595");
  rec.SetChar("NAME1", 40, "ПЕТР");  // Е is not Ё
  EXPECT_FALSE(e->Test(rec));
}

// The address classifier's conditions select one level of objects each.
TEST(XbaseExpr, AddressClassifierLevels) {
  // Each condition looks at the first 11 characters of Code. For 7700100100000 these are
  // 77001001000: the last 9 are not all zeros, nor are the last 6, but the last 3 are, so only the
  // city condition holds.
  const char* reg =
      "RIGHT(SUBSTR(Code,1,11),11)<>\"00000000000\" .AND. RIGHT(SUBSTR(Code,1,11),9)=\"000000000\"";
  const char* raion =
      "RIGHT(SUBSTR(Code,1,11),11)<>\"00000000000\" .AND. RIGHT(SUBSTR(Code,1,11),9)<>\"000000000\" "
      ".AND. RIGHT(SUBSTR(Code,1,11),6)=\"000000\"";
  const char* city =
      "RIGHT(SUBSTR(Code,1,11),11)<>\"00000000000\" .AND. RIGHT(SUBSTR(Code,1,11),9)<>\"000000000\" "
      ".AND. RIGHT(SUBSTR(Code,1,11),6)<>\"000000\" .AND. RIGHT(SUBSTR(Code,1,11),3)=\"000\"";
  const char* settle =
      "RIGHT(SUBSTR(Code,1,11),11)<>\"00000000000\" .AND. RIGHT(SUBSTR(Code,1,11),9)<>\"000000000\" "
      ".AND. RIGHT(SUBSTR(Code,1,11),6)<>\"000000\" .AND. RIGHT(SUBSTR(Code,1,11),3)<>\"000\"";
  const struct {
    const char* code;
    int level;  // 0 region … 3 settlement, -1 none
  } cases[] = {
      {"7700000000000", 0}, {"7700100000000", 1}, {"7700100100000", 2},
      {"7700100100100", 3}, {"0000000000000", -1}, {"5000000100051", 2},
  };
  TFakeRecord rec;
  // The four conditions are parsed once and re-tested after each change of CODE.
  const Xb::TExprPtr conds[] = {Parse(reg, rec), Parse(raion, rec), Parse(city, rec), Parse(settle, rec)};
  const auto key = Parse("SUBSTR(Code,1,8)+LOWER(Name)", rec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    rec.SetChar("CODE", 13, c.code);
    // Exactly one level matches, or none for the all-zero code.
    for (int level = 0; level < 4; ++level) EXPECT_EQ(conds[level]->Test(rec), level == c.level) << level;
    // The key starts with the first 8 bytes of the code, whatever the name.
    EXPECT_TRUE(key->Eval(rec).str.startsWith(QByteArray(c.code, 8)));
  }
  // The resolving condition built from typed names.
  rec.SetChar("CODE", 13, "7700100100000");
  EXPECT_TRUE(Parse("SUBSTR(CODE,1,2)=\"77\".and.SUBSTR(CODE,3,3)=\"001\".and.LOWER(NAME)=\"зеленоград\"", rec)
                  ->Test(rec));
  // Houses: positions 16-17 lie past a 13-character code.
  EXPECT_FALSE(Parse("SUBSTR(Code,16,2)=\"00\"", rec)->Test(rec));
  // With 19 bytes the code reaches positions 16 and 17, which hold "00". With 13 bytes SUBSTR
  // returns an empty string, and an empty left side never equals "00".
  rec.SetChar("CODE", 19, "7700100100000010000");
  EXPECT_TRUE(Parse("SUBSTR(Code,16,2)=\"00\"", rec)->Test(rec));
}

TEST(XbaseExpr, RecordNumberKeyFollowsTheRecord) {
  TFakeRecord rec;
  const auto e = Parse("RecNo()", rec);
  rec.SetRecNo(1);
  EXPECT_EQ(e->Eval(rec).num, 1);
  // A record number above the int32 range still comes out exactly, since Eval returns a double.
  rec.SetRecNo(4000000000u);
  EXPECT_EQ(e->Eval(rec).num, 4000000000.0);
}

// Test gives true only for a logical true; text and numbers give false instead of throwing.
TEST(XbaseExpr, TestIsFalseForNonLogicalResults) {
  TFakeRecord rec;
  EXPECT_FALSE(Parse("Fam", rec)->Test(rec));
  EXPECT_FALSE(Parse("1", rec)->Test(rec));
  EXPECT_TRUE(Parse("Flag", rec)->Test(rec));
}

// Function names, field names, operators such as .AnD. and literals such as .t. are all read
// without regard to case.
TEST(XbaseExpr, NamesAreCaseInsensitive) {
  TFakeRecord rec;
  EXPECT_EQ(Parse("strzero(uniqlev1,10,0)", rec)->Eval(rec).str, "0000000123");
  EXPECT_EQ(Parse("StrZero(UNIQLEV1,10,0)", rec)->Eval(rec).str, "0000000123");
  EXPECT_EQ(Parse("Flag .AnD. .t.", rec)->Eval(rec).log, true);
}

TEST(XbaseExpr, ResultTypes) {
  TFakeRecord rec;
  EXPECT_EQ(Parse("Fam", rec)->Type(), TType::Char);
  EXPECT_EQ(Parse("UniqLev1", rec)->Type(), TType::Num);
  EXPECT_EQ(Parse("BirthDay", rec)->Type(), TType::Date);
  EXPECT_EQ(Parse("Flag", rec)->Type(), TType::Bool);
  // IIF takes the type of its two branches, which must agree.
  EXPECT_EQ(Parse("IIF(Flag, BirthDay, D_End)", rec)->Type(), TType::Date);
  const auto e = Parse("  Fam + Name1 ", rec);
  // Text returns the expression exactly as given, surrounding blanks included.
  EXPECT_EQ(e->Text(), QStringLiteral("  Fam + Name1 "));
}

// Literals are encoded into the code page of the table; case mapping uses it.
TEST(XbaseExpr, AnsiTables) {
  TFakeRecord rec;
  // Literals are encoded with the ANSI code page when the table uses it, and UPPER and LOWER map
  // its bytes.
  const auto lit = Parse("\"ДСВ\"", rec, TCodePage::Ansi);
  EXPECT_EQ(lit->Eval(rec).str, Text::ToAnsi(QStringLiteral("ДСВ")));
  EXPECT_EQ(Parse("UPPER(\"ёлка яя abc\")", rec, TCodePage::Ansi)->Eval(rec).str,
            Text::ToAnsi(QString::fromUtf8("ЁЛКА ЯЯ ABC")));
  EXPECT_EQ(Parse("LOWER(\"ЁЛКА ЯЯ ABC\")", rec, TCodePage::Ansi)->Eval(rec).str,
            Text::ToAnsi(QString::fromUtf8("ёлка яя abc")));
}

// The byte tables behind UPPER and LOWER agree with the QString mapping for
// every byte of both code pages, and keep what has no other case.
TEST(XbaseExpr, CaseTablesMatchTextMapping) {
  // For each of the 256 bytes of each code page, the byte is decoded, its case is mapped through
  // QString, and the byte tables are checked against that mapping. Only the first character of the
  // mapped string is tested for representability.
  for (auto cp : {Text::TCodePage::Cp866, Text::TCodePage::Cp1251}) {
    for (int b = 0; b < 256; ++b) {
      const QByteArray byte(1, char(b));
      const QString ch = Text::Decode(byte, cp);
      const QString up = Text::Upper(ch), low = Text::Lower(ch);
      const QByteArray u = Text::UpperBytes(byte, cp), l = Text::LowerBytes(byte, cp);
      if (Text::Representable(up[0], cp)) EXPECT_EQ(Text::Decode(u, cp), up) << b;
      else EXPECT_EQ(u, byte) << b;
      if (Text::Representable(low[0], cp)) EXPECT_EQ(Text::Decode(l, cp), low) << b;
      else EXPECT_EQ(l, byte) << b;
    }
  }
  EXPECT_EQ(Text::UpperTable(Text::TCodePage::Cp866)[0xF1], 0xF0);  // ё → Ё
  EXPECT_EQ(Text::LowerTable(Text::TCodePage::Cp866)[0x9F], 0xEF);  // Я → я
  EXPECT_EQ(Text::LowerTable(Text::TCodePage::Cp866)[0x8F], 0xAF);  // П → п
  EXPECT_EQ(Text::LowerTable(Text::TCodePage::Cp866)[0x90], 0xE0);  // Р → р
}

// ------------------------------------------------------------ errors

TEST(XbaseExpr, ErrorsNameTheExpression) {
  // Positions in the messages count characters from 1: in "1 2" the extra "2" is the third
  // character, and in "Fam)" the ")" is the fourth.
  const struct {
    const char* expr;
    const char* detail;  // part of the message after the expression
  } cases[] = {
      {"", "пустое выражение"},
      {"   ", "пустое выражение"},
      {"STRZERO(", "выражение оборвано"},
      {"STRZERO(UniqLev1", "ожидается \")\""},
      {"(1+2", "ожидается \")\""},
      {"1 2", "лишний текст в позиции 3"},
      {"Fam)", "лишний текст в позиции 4"},
      {"NoSuchField", "неизвестное поле NoSuchField"},
      {"NoSuch(1)", "неизвестная функция NoSuch"},
      {"\"abc", "не закрыта"},
      {"[abc", "не закрыта"},
      {"Fam @ 1", "недопустимый символ \"@\""},
      {"Фам", "недопустимый символ \"Ф\""},
      {"Flag .XOR. Flag", "неизвестное слово"},
      {"Flag . Flag", "недопустимый символ \".\""},
      {"Fam + 1", "несовместимые типы в операции \"+\""},
      {"Fam = 1", "несовместимые типы в операции \"=\""},
      {"BirthDay + BirthDay", "несовместимые типы"},
      {"Fam * 2", "\"*\""},
      {"-Fam", "\"-\""},
      {".NOT. Fam", "\".NOT.\""},
      {"Fam .AND. Flag", "\".AND.\""},
      {"Flag .OR. 1", "\".OR.\""},
      {"1 $ Fam", "\"$\""},
      {"LEFT(Fam)", "неверное число аргументов функции LEFT"},
      {"RECNO(1)", "неверное число аргументов функции RECNO"},
      {"STRZERO(1,2,3,4)", "неверное число аргументов функции STRZERO"},
      {"UPPER(1)", "аргумент 1 функции UPPER должен быть строкой"},
      {"STRZERO(Fam,10,0)", "аргумент 1 функции STRZERO должен быть числом"},
      {"LEFT(Fam,\"3\")", "аргумент 2 функции LEFT должен быть числом"},
      {"DTOS(Fam)", "аргумент 1 функции DTOS должен быть датой"},
      {"IIF(Fam, 1, 2)", "аргумент 1 функции IIF должен быть логическим значением"},
      {"IIF(Flag, 1, \"a\")", "одного типа"},
      {"IIF(Flag, 1)", "неверное число аргументов функции IIF"},
      {"LEFT(Fam,,1)", "ожидается значение"},
  };
  TFakeRecord rec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    // Parse must throw, and the message must begin with a prefix that quotes the whole expression
    // and then contain the case's detail.
    try {
      Parse(c.expr, rec);
      ADD_FAILURE() << "no error";
    } catch (const TKvError& e) {
      const QString prefix = QStringLiteral("Ошибка в выражении \"%1\": ").arg(QString::fromUtf8(c.expr));
      EXPECT_TRUE(e.Text().startsWith(prefix)) << e.Text().toStdString();
      EXPECT_TRUE(e.Text().contains(QString::fromUtf8(c.detail))) << e.Text().toStdString();
    }
  }
}

// 5000 nested parentheses, 5000 "!" in a row and a chain of 100001 terms are all rejected with
// TKvError. A 501-term sum and 50 levels of parentheses are accepted, so the limits lie between
// these.
TEST(XbaseExpr, HugeInputIsRefusedNotCrashed) {
  TFakeRecord rec;
  const QString deep = QString(5000, '(') + "1" + QString(5000, ')');
  EXPECT_THROW(TExpr::Parse(deep, rec), TKvError);
  QString nots;
  for (int i = 0; i < 5000; ++i) nots += "!";
  EXPECT_THROW(TExpr::Parse(nots + ".T.", rec), TKvError);
  QString chain = "1";
  for (int i = 0; i < 100000; ++i) chain += "+1";
  EXPECT_THROW(TExpr::Parse(chain, rec), TKvError);
  // A moderate chain still works.
  QString sum = "0";
  for (int i = 0; i < 500; ++i) sum += "+1";
  EXPECT_EQ(TExpr::Parse(sum, rec)->Eval(rec).num, 500);
  QString parens = QString(50, '(') + "2" + QString(50, ')');
  EXPECT_EQ(TExpr::Parse(parens, rec)->Eval(rec).num, 2);
}

TEST(XbaseExpr, GeneratedStringsAreCapped) {
  TFakeRecord rec;
  // SPACE stops at 65535 bytes; REPLICATE of "ab" stops at 65534, the most whole copies (32767)
  // that fit in 65535.
  EXPECT_EQ(Parse("SPACE(1000000000)", rec)->Eval(rec).str.size(), 65535);
  EXPECT_EQ(Parse("REPLICATE(\"ab\", 99999999)", rec)->Eval(rec).str.size(), 65534);
  // A product far beyond 12 digits does not fit, so STR fills the width with stars, as it does for
  // any number too wide.
  EXPECT_EQ(Parse("STR(99999999999*99999999999*99999999999*99999999999, 12)", rec)->Eval(rec).str,
            "************");
}

}  // namespace
