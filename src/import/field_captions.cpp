/*
 * Gives captions to the fields of five known tables and decides which of their fields are offered
 * for binding. A table name resolves through the schema to one of five label hashes built from
 * static arrays. A field is offered exactly when its upper-cased name is a key there. TypeCaption
 * and TemplateType turn a field type and its decimals into a caption and a numeric code.
 * OfferedFields walks a table's schema fields and keeps the offered ones.
 */
#include "import/field_captions.h"

#include <QHash>

#include "storage/schema.h"

namespace FieldCaptions {
namespace {

// One label entry: the upper-case field name and its caption as UTF-8 text.
struct TLabel {
  const char* field;
  const char* label;
};

// These arrays list exactly the fields offered; a field left out here gets no caption and is not
// offered. INFOYEAR appears in three arrays, and each table keeps its own caption for it.
const TLabel kPersInf[] = {
    {"OFFICE", "Подразделение"}, {"CLOCKNUM", "Табельный номер"}, {"FAM", "Фамилия"}, {"NAME1", "Имя"},
    {"NAME2", "Отчество"}, {"PFNUM", "Страховой номер"}, {"SEX", "Пол"}, {"TBIRTHDAY", "Тип даты рождения"},
    {"BIRTHDAY", "Дата рождения"}, {"DAYBIRTH", "День рождения"}, {"MONBIRTH", "Месяц рождения"},
    {"YEARBIRTH", "Год рождения"}, {"TBIRTHPL", "Тип места рождения"}, {"BSETTLE", "Место рождения: город"},
    {"BDISTR", "Место рождения: район"}, {"BREGION", "Место рождения: область"},
    {"BCOUNTRY", "Место рождения: страна"}, {"NATIONAL", "Гражданство"}, {"TDOC", "Вид документа"},
    {"NDOC", "Наименование документа"}, {"DOCSERROM", "Серия документа (римские)"},
    {"DOCSERRUS", "Серия документа (русские)"}, {"DOCNUM", "Номер документа"}, {"DATEGIVE", "Дата выдачи"},
    {"WHOGIVE", "Кем выдан"}, {"COUNTRY", "Адрес регистрации: страна"}, {"INDEX", "Адрес регистрации: индекс"},
    {"REGION", "Адрес регистрации: регион"}, {"REGEXT", "Адрес регистрации: тип региона"},
    {"DISTR", "Адрес регистрации: район"}, {"DISTREXT", "Адрес регистрации: тип района"},
    {"CITY", "Адрес регистрации: город"}, {"CITYEXT", "Адрес регистрации: тип города"},
    {"SETTLE", "Адрес регистрации: нас. пункт"}, {"SETEXT", "Адрес регистрации: тип нас. пункта"},
    {"STREET", "Адрес регистрации: улица"}, {"STREXT", "Адрес регистрации: тип улицы"},
    {"HOUSE", "Адрес регистрации: дом"}, {"EXT", "Адрес регистрации: корпус"},
    {"FLAT", "Адрес регистрации: квартира"}, {"F_COUNTRY", "Адрес проживания: страна"},
    {"F_INDEX", "Адрес проживания: индекс"}, {"F_REGION", "Адрес проживания: регион"},
    {"F_REGEXT", "Адрес проживания: тип региона"}, {"F_DISTR", "Адрес проживания: район"},
    {"F_DISTREXT", "Адрес проживания: тип района"}, {"F_CITY", "Адрес проживания: город"},
    {"F_CITYEXT", "Адрес проживания: тип города"}, {"F_SETTLE", "Адрес проживания: нас. пункт"},
    {"F_SETEXT", "Адрес проживания: тип нас. пункта"}, {"F_STREET", "Адрес проживания: улица"},
    {"F_STREXT", "Адрес проживания: тип улицы"}, {"F_HOUSE", "Адрес проживания: дом"},
    {"F_EXT", "Адрес проживания: корпус"}, {"F_FLAT", "Адрес проживания: квартира"}, {"PHONE", "Телефон"},
    {"DEADDAY", "Дата смерти"}, {"ACTNUM", "Номер акта о смерти"}, {"ACTDATE", "Дата акта о смерти"},
    {"LASTWORK", "Последнее место работы"}, {"DATEREG", "Дата регистрации"},
    {"DATEANKT", "Дата заполнения анкеты"}, {"LIVECOND", "Условия проживания"},
    {"DISTRKOEF", "Районный коэффициент"}, {"SZVKCTYPE", "Тип СЗВ-К"},
    {"DATEDECLAP", "Дата заявления о доп. взносах"}, {"DECLADDPAY", "Заявление о доп. взносах"},
};

const TLabel kStage[] = {
    {"INFOYEAR", "Год"}, {"PER_BEGIN", "Начало периода"}, {"PER_END", "Конец периода"},
    {"SPEC_COND", "Территориальные условия"}, {"POSCODE", "Код позиции списка"},
    {"STG_RSN", "Исчисляемый стаж: основание"}, {"STG_INFO1", "Исчисляемый стаж: месяцы"},
    {"STG_INFO2", "Исчисляемый стаж: дни"}, {"STG_INFO3", "Вид периода"},
    {"WRK_RSN", "Выслуга лет: основание"}, {"WRK_INFO1", "Выслуга лет: часы"},
    {"WRK_INFO2", "Выслуга лет: минуты"}, {"WRK_INFO3", "Выслуга лет: доля ставки"},
    {"WRK_CALC", "Выслуга лет: порядок исчисления"}, {"TER_COND", "Особые условия труда"},
    {"REGKOEF", "Районный коэффициент"},
};

const TLabel kPersDue[] = {
    {"INFOYEAR", "Год"}, {"INSURPART", "Начислено на страховую часть"},
    {"ACCUMPART", "Начислено на накопительную часть"}, {"ADDTARIF", "Дополнительный тариф"},
    {"PREVINS", "Уплачено на страховую часть"}, {"PREVACC", "Уплачено на накопительную часть"},
    {"M_WORKDIS", "Нетрудоспособность: месяцы"}, {"D_WORKDIS", "Нетрудоспособность: дни"},
    {"M_SAL_LES", "Отпуск без сохранения: месяцы"}, {"D_SAL_LES", "Отпуск без сохранения: дни"},
    {"PER_WORKB", "Период работы: начало"}, {"PER_WORKE", "Период работы: конец"},
    {"CATCODE", "Категория плательщика"}, {"INFOTYPE", "Тип сведений"}, {"CORRTYPE", "Тип корректировки"},
    {"DOPCODE", "Дополнительный код"}, {"DATEPINF", "Дата составления"}, {"FORMTYPE", "Тип формы"},
    {"CONTRNO", "Номер договора"}, {"CONTRDATE", "Дата договора"},
    {"SUMPAYORG", "Сумма взносов работодателя"}, {"SUMTAXPERS", "Сумма взносов застрахованного"},
    {"CURRTYPE", "Вид валюты"}, {"PAYTYPE", "Вид платежа"}, {"PAYNAME", "Наименование платежа"},
};

const TLabel kAddPays[] = {
    {"INFOYEAR", "Год"}, {"SUM", "Сумма взносов застрахованного"}, {"SUMORG", "Сумма взносов работодателя"},
};

const TLabel kPayCharges[] = {
    {"PAYNUM", "Номер платежного поручения"}, {"PAYDATE", "Дата платежного поручения"},
    {"MAKEDATE", "Дата исполнения"}, {"TOTALSUM", "Сумма платежного поручения"},
};

using TLabels = QHash<QString, QString>;

// Keys are decoded as Latin-1 and labels as UTF-8, since the labels hold Cyrillic text. A repeated
// field name would keep the last label.
template <size_t N>
TLabels Build(const TLabel (&a)[N]) {
  TLabels h;
  for (const TLabel& l : a) h.insert(QString::fromLatin1(l.field), QString::fromUtf8(l.label));
  return h;
}

const TLabels* LabelsOf(const QString& table) {
  // Function-local statics: the five hashes are built once, on the first call, and shared by all
  // later calls.
  static const TLabels pers = Build(kPersInf), stage = Build(kStage), due = Build(kPersDue),
                       add = Build(kAddPays), pay = Build(kPayCharges);
  // The table may be named by object name or by file name, and the object name is tried first.
  // Either spelling then leads to the same hash through the schema's object name.
  const TTableDef* def = TSchema::FindByObject(table);
  if (!def) def = TSchema::FindByFile(table);
  if (!def) return nullptr;
  const QString o = def->objectName;
  if (o == QLatin1String("Dbf_PersInfo")) return &pers;
  if (o == QLatin1String("Dbf_Stage")) return &stage;
  if (o == QLatin1String("Dbf_PersDue")) return &due;
  if (o == QLatin1String("Dbf_AddPays")) return &add;
  if (o == QLatin1String("Dbf_PayCharges")) return &pay;
  // A table the schema knows but that has no label array gets no labels.
  return nullptr;
}

}  // namespace

// The lookup is case-insensitive through toUpper. When the table or field is unknown, the field
// name comes back exactly as passed, not upper-cased.
QString Label(const QString& table, const QString& field) {
  const TLabels* l = LabelsOf(table);
  return l ? l->value(field.toUpper(), field) : field;
}

// True only when the table resolves to a label hash and the upper-cased field is a key in it.
bool Offered(const QString& table, const QString& field) {
  const TLabels* l = LabelsOf(table);
  return l && l->contains(field.toUpper());
}

// A Num field with decimals is captioned as real; without decimals it gets the same integer
// caption as Integer.
QString TypeCaption(Dbf::TFieldType type, int decimals) {
  using T = Dbf::TFieldType;
  switch (type) {
    case T::Char: return QStringLiteral("Строка");
    case T::Num: return decimals > 0 ? QStringLiteral("Вещественный") : QStringLiteral("Целое [–2147483648;2147483647]");
    case T::Float: case T::Double: return QStringLiteral("Вещественный");
    case T::Integer: return QStringLiteral("Целое [–2147483648;2147483647]");
    case T::Currency: return QStringLiteral("Денежный");
    case T::Logical: return QStringLiteral("Логический");
    case T::Date: return QStringLiteral("Дата");
    case T::DateTime: return QStringLiteral("Дата и время");
    case T::Memo: return QStringLiteral("Memo");
  }
  // Reached for any type value that no case above handles.
  return QStringLiteral("Неописанный");
}

// Follows the same split as TypeCaption. Num with decimals shares the code of Float, Double and
// Currency, Num without decimals shares Integer's, and types with no case get 0.
int TemplateType(Dbf::TFieldType type, int decimals) {
  using T = Dbf::TFieldType;
  switch (type) {
    case T::Char: return 1;
    case T::Num: return decimals > 0 ? 6 : 2;
    case T::Integer: return 2;
    case T::Logical: return 4;
    case T::Float: case T::Double: case T::Currency: return 6;
    case T::Date: return 5;
    default: return 0;
  }
}

// Finds the table by object name only, unlike Label and Offered, so a file name yields an empty
// list. Fields come in schema order, each with the schema's object name, name, caption, type and
// decimals.
QList<TOffered> OfferedFields(const QString& objectName) {
  QList<TOffered> out;
  const TTableDef* def = TSchema::FindByObject(objectName);
  if (!def) return out;
  for (const Dbf::TFieldDef& f : def->fields)
    if (Offered(objectName, f.name))
      out << TOffered{def->objectName, f.name, Label(objectName, f.name), f.type, f.decimals};
  return out;
}

}  // namespace FieldCaptions
