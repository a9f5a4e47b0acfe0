/*
 * Builds, once and on first use, the card's bindings for each work mode from per-tab strings of
 * space-separated control names, and answers lookups over them. Tabs() lists each mode's tabs.
 * Build splits every tab's controls, then takes the field from the control name, the table from
 * the tab, the spelling from the table's schema and the bind kind from the field name and then the
 * field type. All() caches the result in a function-local static, so ForMode, TabsOfMode,
 * FindControl and FindField all walk the same lists and can hand out pointers into them.
 */
#include "person/person_bindings.h"

#include <QHash>
#include <map>

#include "codes/work_modes.h"
#include "storage/schema.h"

namespace Person {

namespace {

// A tab and its editing controls, in the order the user goes through them.
struct TTabControls {
  const char* tab;
  const char* controls;
};

// Address blocks repeat on several tabs with their own group character.
QString Address(char group, const char* prefix) {
  const QString g(QChar::fromLatin1(group));
  const QString p = QString::fromLatin1(prefix);
  QStringList c;
  // Country and Index open the block, then ten look-up parts, then house, block and flat as "ED"
  // edits; group '1' with prefix "F_" gives "LE1_F_Country" first and "ED1_F_Flat" last.
  c << "LE" + g + "_" + p + "Country" << "ME" + g + "_" + p + "Index";
  for (const char* part : {"Region", "RegExt", "Distr", "DistrExt", "City", "CityExt", "Settle", "SetExt", "Street",
                           "StrExt"})
    c << "LE" + g + "_" + p + QString::fromLatin1(part);
  for (const char* part : {"House", "Ext", "Flat"}) c << "ED" + g + "_" + p + QString::fromLatin1(part);
  return c.join(' ');
}

QString BirthPlace(char group) {
  const QString g(QChar::fromLatin1(group));
  // arg fills every "%1" with the group, so '3' gives "CB3_TBirthPl LE3_BCountry LE3_BRegion
  // LE3_BDistr LE3_BSettle".
  return QStringLiteral("CB%1_TBirthPl LE%1_BCountry LE%1_BRegion LE%1_BDistr LE%1_BSettle").arg(g);
}

QString Docum(char group) {
  return QStringLiteral("LE%1_TDoc ED%1_NDoc ED%1_DocSerRom ED%1_DocSerRus ME%1_DocNum DE%1_DateGive ED%1_WhoGive")
      .arg(QChar::fromLatin1(group));
}

// The new data of an exchange or duplicate application.
QString NewData(char group) {
  return QStringLiteral(
             "DE%1_FillDate CB%1_DataMark LE%1_Fam LE%1_Name1 LE%1_Name2 CB%1_CancName CB%1_Sex CB%1_TBirthDay "
             "DE%1_BirthDay LE%1_National")
      .arg(QChar::fromLatin1(group));
}

QString OldData(char group) {
  return QStringLiteral(
             "ME%1_PFNum LE%1_Fam LE%1_Name1 LE%1_Name2 CB%1_Sex CB%1_TBirthDay DE%1_BirthDay LE%1_National")
      .arg(QChar::fromLatin1(group));
}

// Group characters: 1 questionnaire, 2 individual information, 3 and 0
// the old and new data of an exchange application, 4 and 5 those of a
// duplicate application, 6 service before registration, 7 application
// for additional contributions, 8 their register, 9 individual
// information before 2002.
std::map<int, QList<std::pair<QString, QString>>> Tabs() {
  // A std::map keyed by mode number, so All() and AllControls visit modes in ascending number, not
  // in the order they are assigned below.
  std::map<int, QList<std::pair<QString, QString>>> m;
  m[Codes::kModeADV1] = {
      {"TS_Anketa",
       "LE1_Fam LE1_Name1 LE1_Name2 CB1_Sex CB1_TBirthDay DE1_BirthDay ME1_PFNum LE1_National ED1_Office "
       "ME1_ClockNum DE1_DateAnkt ED1_Phone DE1_DeadDay ED1_ActNum DE1_ActDate"},
      {"TS_BirthPlace", BirthPlace('1')},
      {"TS_Docum", Docum('1')},
      {"TS_Address", Address('1', "")},
      {"TS_FAddress", Address('1', "F_")},
  };
  m[Codes::kModeADV2] = {
      {"TS_Change_Old", OldData('3') + ' ' + BirthPlace('3')},
      {"TS_Change_Docum", Docum('3')},
      {"TS_Change_New", NewData('0')},
      {"TS_Change_BirthPlace", BirthPlace('0') + " CB0_CancSetl"},
      {"TS_Change_Address", Address('0', "")},
      {"TS_Change_FAddress", Address('0', "F_")},
  };
  m[Codes::kModeADV3] = {
      {"TS_Dubl_Old", OldData('4') + ' ' + BirthPlace('4')},
      {"TS_Dubl_Docum", Docum('4')},
      {"TS_Dubl_New", NewData('5')},
      {"TS_Dubl_BirthPlace", BirthPlace('5') + " CB5_CancSetl"},
      {"TS_Dubl_Address", Address('5', "")},
      {"TS_Dubl_FAddress", Address('5', "F_")},
  };
  m[Codes::kModeOldInfo] = {
      {"TS_OldIndSved",
       "ME9_PFNum LE9_Fam LE9_Name1 LE9_Name2 ED9_Office ME9_ClockNum LE9_CatCode LE9_FormType CB9_DopCode "
       "ED9_ContrNo DE9_ContrDate"},
      {"TS_PayTax", "CE9_SumPayOrg CE9_SumTaxPers CB9_CurrType CB9_PayType ED9_PayName"},
  };
  m[Codes::kModeSZV4] = {
      {"TS_IndSved", "ME2_PFNum LE2_Fam LE2_Name1 LE2_Name2 ED2_Office ME2_ClockNum " + Address('2', "F_")},
      {"TS_Vznos",
       "LE2_CatCode CB2_DopCode LE2_InfoType LE2_CORRTYPE CE2_INSURPART CE2_ACCUMPART CE2_ADDTARIF CE2_PrevIns "
       "CE2_PrevAcc SE2_M_WORKDIS SE2_D_WORKDIS SE2_M_SAL_LES SE2_D_SAL_LES"},
  };
  m[Codes::kModeSZVK] = {
      {"TS_OldStage",
       "ME6_PFNum LE6_Fam LE6_Name1 LE6_Name2 CB6_TBirthDay DE6_BirthDay DE6_DateReg LE6_LiveCond FE6_DistrKoef "
       "SE6_SZVKCType"},
  };
  // The declaration carries the address of residence (F_), as its document writes it.
  m[Codes::kModeDSV1] = {
      {"TS_DeclAddPay",
       "ME7_PFNum LE7_Fam LE7_Name1 LE7_Name2 CB7_Sex CB7_TBirthDay DE7_BirthDay DE7_DateDeclAP CH7_DeclAddPay " +
           Address('7', "F_") + " ED7_Phone"},
  };
  m[Codes::kModeDSV3] = {
      {"TS_AddPaysRegistry", "ME8_PFNum LE8_Fam LE8_Name1 LE8_Name2"},
  };
  return m;
}

bool FieldIs(const QString& f, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (f.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Fixed field names take priority over the schema's field type. Only a character field, or one the
// schema lacks, falls to the control prefix: "ME1_PFNum" gives Text, which keeps case, while
// "LE1_Fam" gives UpperText.
TBindKind KindOf(const QString& control, const QString& table, const QString& field) {
  if (FieldIs(field, {"SEX"})) return TBindKind::Sex;
  if (FieldIs(field, {"TBIRTHDAY", "TBIRTHPL"})) return TBindKind::BirthType;
  if (FieldIs(field, {"BIRTHDAY"})) return TBindKind::BirthDate;
  if (FieldIs(field, {"DATEREG", "DATEANKT", "FILLDATE", "DATEDECLAP"})) return TBindKind::FillDate;
  if (FieldIs(field, {"COUNTRY", "F_COUNTRY", "BCOUNTRY"})) return TBindKind::Country;
  if (FieldIs(field, {"TDOC"})) return TBindKind::DocType;
  if (FieldIs(field, {"DOPCODE"})) return TBindKind::DopCode;
  if (FieldIs(field, {"CANCNAME", "CANCSETL"})) return TBindKind::Cancel;
  if (FieldIs(field, {"DATAMARK"})) return TBindKind::DataMark;
  const TTableDef& def = TSchema::Get(table);
  const int i = def.FieldIndex(field);
  // A field the schema does not list is handled as a character field.
  switch (i < 0 ? Dbf::TFieldType::Char : def.fields[i].type) {
    case Dbf::TFieldType::Date:
      return TBindKind::Date;
    case Dbf::TFieldType::Logical:
      return TBindKind::Check;
    case Dbf::TFieldType::Num:
    case Dbf::TFieldType::Float:
      return TBindKind::Number;
    default:
      break;
  }
  return control.startsWith(QLatin1String("ME"), Qt::CaseInsensitive) ? TBindKind::Text : TBindKind::UpperText;
}

QList<TPersonBinding> Build(int mode, const QList<std::pair<QString, QString>>& tabs) {
  QList<TPersonBinding> list;
  for (const auto& [tab, controls] : tabs) {
    // SkipEmptyParts keeps stray or doubled spaces from the concatenations above from producing
    // empty control names.
    for (const QString& c : controls.split(' ', Qt::SkipEmptyParts)) {
      TPersonBinding b;
      b.control = c;
      b.tab = tab;
      // FieldOfControl drops the first four characters, so "LE1_Fam" gives "Fam" and "ED1_F_House"
      // gives "F_House".
      const QString field = TPersonBindings::FieldOfControl(c);
      b.table = TPersonBindings::TableOfTab(tab, field);
      const TTableDef& def = TSchema::Get(b.table);
      // The field as the table spells it.
      b.loadField = b.saveField = def.fields[def.FieldIndex(field)].name;
      // The kind is computed from the name derived from the control, not from the schema's
      // spelling stored above.
      b.kind = KindOf(c, b.table, field);
      list << b;
    }
  }
  Q_UNUSED(mode);
  return list;
}

const std::map<int, QList<TPersonBinding>>& All() {
  // The lambda runs once, on the first call; C++ makes that static initialisation thread-safe.
  static const std::map<int, QList<TPersonBinding>> all = [] {
    std::map<int, QList<TPersonBinding>> m;
    for (const auto& [mode, tabs] : Tabs()) m[mode] = Build(mode, tabs);
    return m;
  }();
  return all;
}

}  // namespace

const QList<TPersonBinding>& TPersonBindings::ForMode(int mode) {
  // An unknown mode gets a shared, lasting empty list, so callers can keep the returned reference.
  static const QList<TPersonBinding> none;
  const auto it = All().find(mode);
  return it == All().end() ? none : it->second;
}

QStringList TPersonBindings::TabsOfMode(int mode) {
  QStringList tabs;
  // Tabs come out in the order of their first binding, which follows the order given in Tabs();
  // contains is case-sensitive here.
  for (const TPersonBinding& b : ForMode(mode))
    if (!tabs.contains(b.tab)) tabs << b.tab;
  return tabs;
}

QList<std::pair<QString, QString>> TPersonBindings::AddressTabPairs(int mode) {
  QList<std::pair<QString, QString>> pairs;
  const QStringList tabs = TabsOfMode(mode);
  for (const QString& tab : tabs) {
    if (!tab.endsWith(QLatin1String("_Address"))) continue;
    // Dropping the last seven characters removes "Address" but keeps the underscore, so
    // "TS_Change_Address" pairs with "TS_Change_FAddress". A mode with no tab ending in
    // "_Address", such as SZV4, whose residence address sits on TS_IndSved, gets no pairs.
    const QString residence = tab.left(tab.size() - 7) + QStringLiteral("FAddress");
    if (tabs.contains(residence)) pairs.append({tab, residence});
  }
  return pairs;
}

QStringList TPersonBindings::AllControls() {
  QStringList all;
  for (const auto& [mode, list] : All())
    for (const TPersonBinding& b : list)
      if (!all.contains(b.control)) all << b.control;
  return all;
}

QString TPersonBindings::FieldOfControl(const QString& control) { return control.mid(4); }

QString TPersonBindings::TableOfTab(const QString& tab, const QString& field) {
  static const QHash<QString, QString> tables = [] {
    QHash<QString, QString> h;
    for (const char* t : {"TS_Anketa", "TS_BirthPlace", "TS_Docum", "TS_Address", "TS_FAddress", "TS_IndSved",
                          "TS_OldIndSved", "TS_OldStage", "TS_DeclAddPay", "TS_AddPaysRegistry", "TS_Change_Old",
                          "TS_Change_Docum", "TS_Dubl_Old", "TS_Dubl_Docum"})
      h[QString::fromLatin1(t).toUpper()] = QStringLiteral("Dbf_PersInfo");
    for (const char* t : {"TS_Change_New", "TS_Change_BirthPlace", "TS_Change_Address", "TS_Change_FAddress"})
      h[QString::fromLatin1(t).toUpper()] = QStringLiteral("Dbf_Change");
    for (const char* t : {"TS_Dubl_New", "TS_Dubl_BirthPlace", "TS_Dubl_Address", "TS_Dubl_FAddress"})
      h[QString::fromLatin1(t).toUpper()] = QStringLiteral("Dbf_Dubl");
    for (const char* t : {"TS_Vznos", "TS_PayTax"}) h[QString::fromLatin1(t).toUpper()] = QStringLiteral("Dbf_PersDue");
    h[QStringLiteral("TS_UNLOAD")] = QStringLiteral("Dbf_ExpPack");
    return h;
  }();
  // On TS_OldIndSved, the category, form, contract and DopCode fields come from Dbf_PersDue, while
  // that tab's other controls stay on Dbf_PersInfo; FieldIs ignores case.
  if (tab.compare(QLatin1String("TS_OldIndSved"), Qt::CaseInsensitive) == 0 &&
      FieldIs(field, {"CatCode", "FormType", "DopCode", "ContrNo", "ContrDate"}))
    return QStringLiteral("Dbf_PersDue");
  return tables.value(tab.toUpper());
}

const TPersonBinding* TPersonBindings::FindControl(int mode, const QString& control) {
  for (const TPersonBinding& b : ForMode(mode))
    if (b.control.compare(control, Qt::CaseInsensitive) == 0) return &b;
  return nullptr;
}

const TPersonBinding* TPersonBindings::FindField(int mode, const QString& table, const QString& field) {
  for (const TPersonBinding& b : ForMode(mode))
    if (b.saveField.compare(field, Qt::CaseInsensitive) == 0 &&
        (table.isEmpty() || b.table.compare(table, Qt::CaseInsensitive) == 0))
      return &b;
  return nullptr;
}

const TPersonBinding* TPersonBindings::FindField(int mode, const QString& field) {
  return FindField(mode, QString(), field);
}

QStringList TPersonBindings::Choices(TBindKind kind, const QString& field) {
  switch (kind) {
    case TBindKind::Sex:
      // The leading empty text lets sex, DopCode, Cancel and DataMark be left unset; BirthType has
      // no empty entry.
      return {QString(), QStringLiteral("МУЖСКОЙ"), QStringLiteral("ЖЕНСКИЙ")};
    case TBindKind::BirthType:
      // TBIRTHPL offers "ОСОБОЕ", and any other field of this kind, such as TBIRTHDAY, offers
      // "ОСОБАЯ"; "СТАНДАРТ" comes first in both.
      return {QStringLiteral("СТАНДАРТ"),
              field.compare(QLatin1String("TBIRTHPL"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ОСОБОЕ")
                                                                                 : QStringLiteral("ОСОБАЯ")};
    case TBindKind::DopCode:
      return {QString(), QStringLiteral("АВИА")};
    case TBindKind::Cancel:
      return {QString(), QStringLiteral("ОТМЕНА")};
    case TBindKind::DataMark:
      return {QString(), QStringLiteral("ПРЕДСТАВЛЯЛИСЬ"), QStringLiteral("БУДУТ")};
    default:
      break;
  }
  // Kinds without a fixed list fall back to per-field lists matched without regard to case; any
  // other field gets an empty list, meaning free text.
  if (field.compare(QLatin1String("CurrType"), Qt::CaseInsensitive) == 0)
    return {QStringLiteral("РУБ"), QStringLiteral("ДОЛ"), QStringLiteral("ДМ")};
  if (field.compare(QLatin1String("PayType"), Qt::CaseInsensitive) == 0)
    return {QStringLiteral("АВАНС"), QStringLiteral("ПРОЧЕЕ")};
  return {};
}

}  // namespace Person
