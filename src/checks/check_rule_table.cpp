/*
 * Holds the program's completeness rules as texts grouped by kind and gives them out in two forms:
 * as QStrings converted from UTF-8, and as TCheckRule values parsed from those strings. Both forms
 * are function-local statics built on first use. Rules() builds Texts() first, so each text is
 * converted and parsed once for the life of the program. Within a kind, the order of the texts is
 * the evaluation order, and the bracket rules "(И" and ")И" fold the rules between them into a
 * single value.
 */
#include "checks/check_rule_table.h"

namespace {
// One text per rule; see check_rule.h for the layout.
const char* const kRuleTexts[] = {
    // Questionnaire: name, sex and identity document; a birth date in some form.
    "АНК@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*Sex*TDoc*DocSerRom*DocSerRus*DocNum*DateGive",
    "АНК@И$Dbf_PersInfo:NЗаполнено,1>>BirthDay*DayBirth*MonBirth*YearBirth",
    // Birth place: two parts with the country, or one part without it.
    "АНК@(И$Dbf_PersInfo:==========,3>>",
    "АНК@И$Dbf_PersInfo:NЗаполнено,2>>BSettle*BDistr*BRegion*BCountry",
    "АНК@ИЛИ$Dbf_PersInfo:NЗаполнено,1>>BSettle*BDistr*BRegion",
    "АНК@)И$Dbf_PersInfo:==========,3>>",
    "АНК@И$Dbf_PersInfo:NЗаполнено,1>>DateAnkt",
    // An address: the actual one or the registered one.
    "АНК@(И$Dbf_PersInfo:==========,3>>",
    "АНК@И$Dbf_PersInfo:NЗаполнено,3>>F_Index*F_Region*F_Distr*F_City*F_Settle*F_Street*F_House",
    "АНК@ИЛИ$Dbf_PersInfo:NЗаполнено,3>>Index*Region*Distr*City*Settle*Street*House",
    "АНК@)И$Dbf_PersInfo:==========,3>>",
    // Individual information from 2002 on.
    "ИН4@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*PFNum",
    "ИН4@И$Dbf_PersInfo:NЗаполнено,3>>F_Index*F_Region*F_Distr*F_City*F_Settle*F_Street*F_House",
    "ИН4@И$Dbf_PersDue:ВсеЗаполнены,0>>CatCode*InfoType",
    "ИН4@(И$Dbf_PersDue:==========,0>>",
    "ИН4@И$Dbf_PersDue:ВсеЗаполнены,0>>InsurPart",
    "ИН4@ИЛИ$Dbf_PersDue:NЗаполнено,1>>M_WORKDIS*D_WORKDIS",
    "ИН4@ИЛИ$Dbf_Stage:ЕстьЗаписьСоЗначениемПоля,Stg_Info3>>ДЕКРЕТ*ДЕТИ",
    "ИН4@)И$Dbf_PersDue:==========,0>>",
    "ИН4@(И$Dbf_Stage:==========,0>>",
    "ИН4@И$Dbf_Stage:ТаблицаНеПуста,0>>",
    "ИН4@ИЛИ$Dbf_PersDue:NЗаполнено,1>>PrevIns*PrevAcc",
    "ИН4@)И$Dbf_Stage:==========,0>>",
    // A correction overrides everything before it.
    "ИН4@ИЛИ$Dbf_PersDue:NЗаполнено,1>>CorrType",
    // Exchange application: a fill-in date and at least one changed item.
    "ОБМ@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*PFNum",
    "ОБМ@И$Dbf_Change:ВсеЗаполнены,0>>FillDate",
    "ОБМ@(И$Dbf_Change:==========,0>>",
    "ОБМ@И$Dbf_Change:NЗаполнено,1>>Fam*Name1*Name2*National*Sex*CANCNAME*CANCSETL",
    "ОБМ@ИЛИ$Dbf_Change:NЗаполнено,1>>BirthDay*DayBirth*MonBirth*YearBirth",
    "ОБМ@ИЛИ$Dbf_Change:NЗаполнено,1>>BSettle*BDistr*BRegion*BCountry",
    "ОБМ@ИЛИ$Dbf_Change:NЗаполнено,3>>F_Index*F_Region*F_Distr*F_City*F_Settle*F_Street*F_House",
    "ОБМ@ИЛИ$Dbf_Change:NЗаполнено,3>>Index*Region*Distr*City*Settle*Street*House",
    "ОБМ@)И$Dbf_Change:==========,0>>",
    // Duplicate application.
    "ДУБ@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*PFNum*Sex*TDoc*DocSerRom*DocSerRus*DocNum*DateGive",
    "ДУБ@И$Dbf_PersInfo:NЗаполнено,1>>BirthDay*DayBirth*MonBirth*YearBirth",
    "ДУБ@И$Dbf_PersInfo:NЗаполнено,1>>BSettle*BDistr*BRegion*BCountry",
    "ДУБ@И$Dbf_Dubl:ВсеЗаполнены,0>>FillDate",
    "ДУБ@(И$Dbf_Dubl:==========,0>>",
    "ДУБ@И$Dbf_Dubl:ВсеЗаполнены,0>>DataMark",
    "ДУБ@ИЛИ$Dbf_Dubl:NЗаполнено,1>>Fam*Name1*Name2*National*Sex*CANCNAME*CANCSETL",
    "ДУБ@ИЛИ$Dbf_Dubl:NЗаполнено,1>>BirthDay*DayBirth*MonBirth*YearBirth",
    "ДУБ@ИЛИ$Dbf_Dubl:NЗаполнено,1>>BSettle*BDistr*BRegion*BCountry",
    "ДУБ@ИЛИ$Dbf_Dubl:NЗаполнено,3>>F_Index*F_Region*F_Distr*F_City*F_Settle*F_Street*F_House",
    "ДУБ@ИЛИ$Dbf_Dubl:NЗаполнено,3>>Index*Region*Distr*City*Settle*Street*House",
    "ДУБ@)И$Dbf_Dubl:==========,0>>",
    // Pre-registration service record.
    "КОН@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*PFNum*DateReg",
    "КОН@И$Dbf_PersInfo:NЗаполнено,1>>BirthDay*DayBirth*MonBirth*YearBirth",
    "КОН@И$Dbf_ConvOrg:ТаблицаНеПуста,0>>",
    // Individual information before 2002: earnings with their payments, or a work period.
    "ИН3@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*PFNum",
    "ИН3@И$Dbf_PersDue:ВсеЗаполнены,0>>CatCode*FormType",
    "ИН3@(И$Dbf_PersDue:==========,0>>",
    "ИН3@(И$Dbf_PersDue:==========,0>>",
    "ИН3@И$Dbf_Pays:ЕстьЗаполненнаяЗапись,0>>Sum*SumDis",
    "ИН3@И$Dbf_PersDue:NЗаполнено,1>>SumPayOrg*SumTaxPers",
    "ИН3@И$Dbf_PersDue:ВсеЗаполнены,0>>CurrType*PayType",
    "ИН3@)И$Dbf_PersDue:==========,0>>",
    "ИН3@ИЛИ$Dbf_Stage:ТаблицаНеПуста,0>>",
    "ИН3@)И$Dbf_PersDue:==========,0>>",
    // Additional contributions.
    "ДВ1@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*DateDeclAP*DeclAddPay",
    "ДВ1@И$Dbf_PersInfo:ЗначенияПоля,DeclAddPay>>1",
    "ДВ1@И$Dbf_PersInfo:NЗаполнено,3>>F_Index*F_Region*F_Distr*F_City*F_Settle*F_Street*F_House",
    "ДВ3@И$Dbf_PersInfo:ВсеЗаполнены,0>>Fam*Name1*PFNum",
    "ДВ3@И$Dbf_AddPays:ТаблицаНеПуста,0>>",
};
// Adding or removing a rule text needs kRuleCount changed as well, or the build fails. Example of
// how a group folds: in the questionnaire's birth-place group, "(И" opens a level at true. The И
// rule then gives true && A, the ИЛИ rule gives (true && A) || B, and ")И" ANDs that value into
// the level below. Because folding runs strictly left to right, the correction rule at the end of
// the ИН4 rules is ORed over all the rules before it. In ИН3, two "(И" in a row open nested levels
// that the two ")И" close in turn.
static_assert(std::size(kRuleTexts) == TCheckRuleTable::kRuleCount);
}  // namespace

const QStringList& TCheckRuleTable::Texts() {
  static const QStringList texts = [] {
    QStringList l;
    // The texts are decoded as UTF-8, so the Cyrillic kind prefixes, connectives and predicate
    // names must reach this file in that encoding to compare equal to the literals they are
    // matched against.
    for (const char* t : kRuleTexts) l << QString::fromUtf8(t);
    return l;
  }();
  return texts;
}

// The bracket rules name a table and a predicate that evaluates to true without reading rows. The
// evaluator still looks their table up, so that table must exist in the data module as well.
const std::vector<TCheckRule>& TCheckRuleTable::Rules() {
  static const std::vector<TCheckRule> rules = [] {
    std::vector<TCheckRule> v;
    // Parsing never fails outright: a malformed text stays in the list with wellFormed false and
    // is reported only when its kind is evaluated.
    for (const QString& t : Texts()) v.push_back(ParseCheckRule(t));
    return v;
  }();
  return rules;
}
