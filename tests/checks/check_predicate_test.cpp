#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include "checks/check_predicate.h"
#include "memory_check_table.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

using K = TCheckFieldKind;

// A table with one field of every kind the predicates tell apart.
TMemoryCheckTable MakeTable() {
  return TMemoryCheckTable({{"TXT", K::Text},
                            {"TXT2", K::Text},
                            {"NUM", K::Number},
                            {"NUM2", K::Number},
                            {"DAT", K::Date},
                            {"LOG", K::Logical},
                            {"MEMO", K::Memo}});
}

TCheckOutcome Check(const QString& text, TCheckTable& t) { return EvaluateCheckPredicate(ParseCheckRule(text), t); }
}  // namespace

TEST(CheckPredicate, FilledPerFieldKind) {
  struct {
    K kind;
    const char* text;
    double number;
    bool strict;   // "ВсеЗаполнены"
    bool trimmed;  // "NЗаполнено", "ЕстьЗаполненнаяЗапись"
  } cases[] = {
      {K::Text, "", 0, false, false},
      {K::Text, "  ", 0, true, false},  // taken as read: blanks count for the strict test
      {K::Text, " X", 0, true, true},
      {K::Text, "0", 0, true, true},    // a text "0" is filled: only numbers and dates are zero-tested
      {K::Memo, "", 0, false, false},
      {K::Memo, "note", 0, true, true},
      {K::Number, "0", 0, false, false},
      {K::Number, "0.00", 0, false, false},
      {K::Number, "12.5", 12.5, true, true},
      {K::Number, "-1", -1, true, true},
      {K::Date, "", 0, false, false},
      {K::Date, "01.02.2003", 2452672, true, true},
      // A logical always reads as a letter, so it is always filled.
      {K::Logical, "F", 0, true, true},
      {K::Logical, "T", 0, true, true},
  };
  for (const auto& c : cases) {
    TCheckValue v;
    v.kind = c.kind;
    v.text = U(c.text);
    v.number = c.number;
    EXPECT_EQ(IsFilledStrict(v), c.strict) << c.text << " kind " << int(c.kind);
    EXPECT_EQ(IsFilledTrimmed(v), c.trimmed) << c.text << " kind " << int(c.kind);
  }
}

TEST(CheckPredicate, OverTheCurrentRow) {
  struct {
    const char* rule;
    QMap<QString, QString> row;
    bool result;
  } cases[] = {
      {"x@И$T:ВсеЗаполнены,0>>TXT*NUM*DAT", {{"TXT", "a"}, {"NUM", "3"}, {"DAT", "01.01.2001"}}, true},
      {"x@И$T:ВсеЗаполнены,0>>TXT*NUM*DAT", {{"TXT", "a"}, {"NUM", "0"}, {"DAT", "01.01.2001"}}, false},
      {"x@И$T:ВсеЗаполнены,0>>TXT*NUM*DAT", {{"TXT", "a"}, {"NUM", "3"}}, false},
      {"x@И$T:ВсеЗаполнены,0>>TXT", {{"TXT", " "}}, true},
      {"x@И$T:ВсеЗаполнены,0>>LOG*MEMO", {{"LOG", "F"}, {"MEMO", "m"}}, true},
      {"x@И$T:ВсеЗаполнены,0>>", {}, true},  // an empty list
      // The argument of "ВсеЗаполнены" is not read.
      {"x@И$T:ВсеЗаполнены,zz>>TXT", {{"TXT", "a"}}, true},
      {"x@И$T:NЗаполнено,1>>NUM*NUM2", {{"NUM", "0"}, {"NUM2", "7"}}, true},
      {"x@И$T:NЗаполнено,1>>NUM*NUM2", {{"NUM", "0"}, {"NUM2", "0"}}, false},
      {"x@И$T:NЗаполнено,2>>TXT*TXT2*NUM", {{"TXT", "a"}, {"TXT2", "  "}, {"NUM", "1"}}, true},
      {"x@И$T:NЗаполнено,3>>TXT*TXT2*NUM", {{"TXT", "a"}, {"TXT2", "  "}, {"NUM", "1"}}, false},
      {"x@И$T:NЗаполнено, 2 >>TXT*DAT", {{"TXT", "a"}, {"DAT", "02.02.2002"}}, true},
      {"x@И$T:NЗаполнено,0>>TXT", {}, true},
      {"x@И$T:NЗаполнено,1>>", {}, false},
      {"x@И$T:ЗначенияПоля,LOG>>1", {{"LOG", "T"}}, true},
      {"x@И$T:ЗначенияПоля,LOG>>1", {{"LOG", "F"}}, false},
      {"x@И$T:ЗначенияПоля,LOG>>0", {{"LOG", ""}}, true},  // an empty logical reads as false
      {"x@И$T:ЗначенияПоля,TXT>>ДЕТИ*ДЕКРЕТ", {{"TXT", " декрет"}}, true},
      {"x@И$T:ЗначенияПоля,TXT>>дети", {{"TXT", "ДЕТИ"}}, true},
      {"x@И$T:ЗначенияПоля,TXT>> ДЕТИ", {{"TXT", "ДЕТИ"}}, false},  // items are not trimmed
      {"x@И$T:ЗначенияПоля,NUM>>2", {{"NUM", "2"}}, true},
      {"x@И$T:ЗначенияПоля,TXT>>", {{"TXT", "A"}}, false},
      // Unknown predicates, the bracket rules' among them, are true.
      {"x@И$T:==========,3>>", {}, true},
      {"x@И$T:НетТакого,0>>NOFIELD", {}, true},
      {"x@И$T:ТаблицаНеПуста,0>>", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    TMemoryCheckTable t = MakeTable();
    t.Row(c.row);
    const TCheckOutcome o = Check(U(c.rule), t);
    EXPECT_EQ(o.status, TCheckOutcome::TStatus::Ok);
    EXPECT_EQ(o.result, c.result);
  }
}

TEST(CheckPredicate, NFilledStopsCountingOnceReached) {
  TMemoryCheckTable t = MakeTable();
  t.Row({{"TXT", "a"}, {"TXT2", "b"}, {"NUM", "1"}});
  EXPECT_TRUE(Check(U("x@И$T:NЗаполнено,1>>TXT*TXT2*NUM"), t).result);
  EXPECT_EQ(t.reads, 1);
}

TEST(CheckPredicate, EmptyTableOrEndOfTable) {
  struct {
    const char* rule;
    bool result;
  } cases[] = {
      {"x@И$T:ВсеЗаполнены,0>>TXT", false},
      {"x@И$T:ВсеЗаполнены,0>>", true},
      {"x@И$T:NЗаполнено,1>>TXT", false},
      {"x@И$T:ЗначенияПоля,LOG>>0", false},
      {"x@И$T:ЕстьЗаписьСоЗначениемПоля,TXT>>", false},
      {"x@И$T:ЕстьЗаполненнаяЗапись,0>>", false},
      {"x@И$T:ТаблицаНеПуста,0>>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    TMemoryCheckTable empty = MakeTable();
    EXPECT_EQ(Check(U(c.rule), empty).result, c.result);
  }
  // At the end of a walk the cursor still stands on the last row: the
  // filled-ness tests read it, the value test is false there.
  TMemoryCheckTable t = MakeTable();
  t.Row({{"TXT", "b"}, {"LOG", "T"}}).Row({{"TXT", "a"}, {"LOG", "F"}});
  t.Go(1);
  t.GoEof();
  EXPECT_TRUE(Check(U("x@И$T:ВсеЗаполнены,0>>TXT"), t).result);
  EXPECT_TRUE(Check(U("x@И$T:NЗаполнено,1>>TXT"), t).result);
  EXPECT_FALSE(Check(U("x@И$T:ЗначенияПоля,LOG>>0*1"), t).result);
  EXPECT_TRUE(Check(U("x@И$T:ТаблицаНеПуста,0>>"), t).result);
}

TEST(CheckPredicate, SearchesLeaveTheCursorWhereTheyStopped) {
  TMemoryCheckTable t = MakeTable();
  t.Row({{"TXT", "РАБОТА"}}).Row({{"TXT", "декрет"}}).Row({{"TXT", "ДЕТИ"}});
  struct {
    const char* rule;
    int startPos;
    bool result;
    int endPos;
  } cases[] = {
      // Always from the first row, whatever the starting position.
      {"x@И$T:ЕстьЗаписьСоЗначениемПоля,TXT>>ДЕКРЕТ*ДЕТИ", 2, true, 1},
      {"x@И$T:ЕстьЗаписьСоЗначениемПоля,TXT>>ДЕТИ", 0, true, 2},
      {"x@И$T:ЕстьЗаписьСоЗначениемПоля,TXT>>ОТПУСК", 1, false, -1},
      {"x@И$T:ЕстьЗаполненнаяЗапись,0>>NUM", 1, false, -1},
      {"x@И$T:ЕстьЗаполненнаяЗапись,0>>TXT", 2, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    t.Go(c.startPos);
    EXPECT_EQ(Check(U(c.rule), t).result, c.result);
    EXPECT_EQ(t.Pos(), c.endPos);
  }
}

TEST(CheckPredicate, FilledRecordMatchesFieldNamesInsideTheList) {
  TMemoryCheckTable t({{"UNIQLEV1", K::Number}, {"SUM", K::Number}, {"SUMDIS", K::Number}, {"NOTE", K::Text}});
  t.Row({{"UNIQLEV1", "5"}, {"SUM", "0"}, {"SUMDIS", "0"}, {"NOTE", "x"}})
      .Row({{"UNIQLEV1", "5"}, {"SUM", "0"}, {"SUMDIS", "12.40"}, {"NOTE", " "}});
  struct {
    const char* list;
    bool result;
  } cases[] = {
      {"Sum", false},          // SUM only; SUMDIS is not inside "SUM"
      {"Sum*SumDis", true},    // the second row's SUMDIS
      {"xxsumdisxx", true},    // a substring test on names, not a list of names
      {"Note", true},
      {"NoSuchField", false},  // names nothing: no field takes part
      {"", true},              // a blank list: every field takes part (UNIQLEV1 is filled)
      {"   ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const TCheckOutcome o = Check(U("x@И$T:ЕстьЗаполненнаяЗапись,0>>") + U(c.list), t);
    EXPECT_EQ(o.status, TCheckOutcome::TStatus::Ok);
    EXPECT_EQ(o.result, c.result);
  }
}

TEST(CheckPredicate, MissingFieldsAndBadArguments) {
  struct {
    const char* rule;
    TCheckOutcome::TStatus status;
    const char* detail;
  } cases[] = {
      {"x@И$T:ВсеЗаполнены,0>>TXT*NOPE", TCheckOutcome::TStatus::MissingField, "NOPE"},
      // Found before any row is read: also when counting would have stopped early.
      {"x@И$T:NЗаполнено,1>>TXT*NOPE", TCheckOutcome::TStatus::MissingField, "NOPE"},
      {"x@И$T:NЗаполнено,1>> TXT", TCheckOutcome::TStatus::MissingField, " TXT"},
      {"x@И$T:ВсеЗаполнены,0>>TXT*", TCheckOutcome::TStatus::MissingField, ""},
      {"x@И$T:ЗначенияПоля,NOPE>>1", TCheckOutcome::TStatus::MissingField, "NOPE"},
      {"x@И$T:ЕстьЗаписьСоЗначениемПоля,NOPE>>1", TCheckOutcome::TStatus::MissingField, "NOPE"},
      {"x@И$T:NЗаполнено,два>>TXT", TCheckOutcome::TStatus::BadArgument, "два"},
      {"x@И$T:NЗаполнено,>>TXT", TCheckOutcome::TStatus::BadArgument, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    TMemoryCheckTable t = MakeTable();
    t.Row({{"TXT", "a"}});
    const TCheckOutcome o = Check(U(c.rule), t);
    EXPECT_EQ(o.status, c.status);
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.detail, U(c.detail));
  }
  // Also over an empty table.
  TMemoryCheckTable empty = MakeTable();
  EXPECT_EQ(Check(U("x@И$T:ЕстьЗаписьСоЗначениемПоля,NOPE>>1"), empty).status,
            TCheckOutcome::TStatus::MissingField);
}
