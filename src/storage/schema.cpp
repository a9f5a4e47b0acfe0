/*
 * Each function here builds one TTableDef: object name, file name, folder, field list and tags.
 * Build collects them once into the list that Tables keeps in a function-local static. DBSet is
 * built and kept separately, so FindByFile reaches it while FindByObject, Get and InFolder do not.
 * Lookups are linear and compare names case-insensitively. PersonYearKey produces in C++ the same
 * text as the index expression kPersonYear, so keys built in code match the person-year tags.
 */
#include "storage/schema.h"

#include "platform/error.h"

using Dbf::MakeTag;
using Dbf::TFieldDef;
using Dbf::TFieldList;
using Dbf::TTagDef;
using Dbf::TTagList;

namespace {

using F = TFieldDef;

// A unique tag over one field, named after the field.
TTagDef UniqueOn(const QString& field) { return MakeTag(field, field, true); }

// A 14-character key: UniqLev1 zero-padded to 10 digits, then InfoYear to 4. UniqLev1 42 in 2010
// gives "00000000422010".
const QString kPersonYear = QStringLiteral("STRZERO(UniqLev1,10,0)+STRZERO(InfoYear,4,0)");
// A DocType starting with "ДСВ" groups as "ДВ" plus its last character, so "ДСВ1" gives "ДВ1". Any
// other groups by its first three characters, so "ABCD" gives "ABC".
const QString kDocGroup =
    QStringLiteral("IIF(Left(DocType,3) = \"ДСВ\", \"ДВ\"+Right(DocType,1), Left(DocType,3))");

// The questionnaire fields from FAM to PHONE without PFNUM, as PersInf.dbf
// holds them; Change.DBF and Dupl.DBF repeat them.
TFieldList PersonFields() {
  // The order matters: PersInf splits this list after the first three entries to insert PFNUM, and
  // Change appends it whole.
  return {
      F::C("FAM", 40),       F::C("NAME1", 40),     F::C("NAME2", 40),     F::C("SEX", 1),
      F::N("TBIRTHDAY", 1),  F::D("BIRTHDAY"),      F::N("DAYBIRTH", 2),   F::N("MONBIRTH", 2),
      F::N("YEARBIRTH", 4),  F::N("TBIRTHPL", 1),   F::C("BSETTLE", 33),   F::C("BDISTR", 33),
      F::C("BREGION", 33),   F::N("BCOUNTRY", 3),   F::C("NATIONAL", 20),  F::N("TDOC", 2),
      F::C("NDOC", 80),      F::C("DOCSERROM", 8),  F::C("DOCSERRUS", 8),  F::C("DOCNUM", 8),
      F::D("DATEGIVE"),      F::C("WHOGIVE", 80),   F::N("COUNTRY", 3),    F::N("INDEX", 6),
      F::C("REGION", 40),    F::C("REGEXT", 10),    F::C("DISTR", 40),     F::C("DISTREXT", 10),
      F::C("CITY", 40),      F::C("CITYEXT", 10),   F::C("SETTLE", 40),    F::C("SETEXT", 10),
      F::C("STREET", 40),    F::C("STREXT", 10),    F::C("HOUSE", 7),      F::C("EXT", 4),
      F::C("FLAT", 4),       F::N("F_COUNTRY", 3),  F::N("F_INDEX", 6),    F::C("F_REGION", 40),
      F::C("F_REGEXT", 10),  F::C("F_DISTR", 40),   F::C("F_DISTREXT", 10), F::C("F_CITY", 40),
      F::C("F_CITYEXT", 10), F::C("F_SETTLE", 40),  F::C("F_SETEXT", 10),  F::C("F_STREET", 40),
      F::C("F_STREXT", 10),  F::C("F_HOUSE", 7),    F::C("F_EXT", 4),      F::C("F_FLAT", 4),
      F::C("PHONE", 40),
  };
}

TTableDef PersInf() {
  TTableDef t{"Dbf_PersInfo", "PersInf.dbf", TTableFolder::Org, {}, {}};
  t.fields = {F::N("UNIQNUM", 10), F::C("FULLINFSET", 32), F::C("OFFICE", 30), F::N("CLOCKNUM", 10)};
  const TFieldList person = PersonFields();
  // This relies on FAM, NAME1 and NAME2 being the first three of PersonFields. Reordering them
  // would move PFNUM elsewhere in PersInf.dbf.
  t.fields += person.mid(0, 3);            // FAM, NAME1, NAME2
  t.fields += F::C("PFNUM", 11);
  t.fields += person.mid(3);               // SEX … PHONE
  t.fields += {F::D("DEADDAY"),      F::C("ACTNUM", 8),     F::D("ACTDATE"),   F::C("LASTWORK", 80),
               F::D("DATEREG"),      F::D("DATEANKT"),      F::C("LIVECOND", 3), F::N("DISTRKOEF", 4, 2),
               F::N("SZVKCTYPE", 1), F::D("DATEDECLAP"),    F::L("DECLADDPAY")};
  // QS_FIO gives surname and initials, such as "Ivanov P.S." for Ivanov Petr Sidorovich. It
  // carries the same true flag UniqueOn passes.
  t.tags = {MakeTag("UniqNum", "UniqNum"), MakeTag("PFNum", "PFNum"),
            MakeTag("FIO", "Fam+Name1+Name2+DToC(BirthDay)"),
            MakeTag("QS_FIO", "Trim(Fam)+\" \"+SubStr(Trim(Name1),1,1)+\".\"+SubStr(Trim(Name2),1,1)+\".\"", true)};
  // Fifteen tags, each named after its field and flagged as UniqueOn flags them.
  for (const char* f : {"Fam", "Name1", "Name2", "BREGION", "BDISTR", "BSETTLE", "OFFICE", "CITY", "SETTLE",
                        "STREET", "F_CITY", "F_SETTLE", "F_STREET", "WhoGive", "NDoc"})
    t.tags += UniqueOn(QString::fromLatin1(f));
  t.tags += MakeTag("ClockNum", "ClockNum");
  return t;
}

TTableDef PersDue() {
  // One row per person and year, found through the person-year key.
  return {"Dbf_PersDue", "PersDue.dbf", TTableFolder::Org,
          {F::N("UNIQLEV1", 10), F::N("InfoYear", 4), F::N("INSURPART", 15, 2), F::N("ACCUMPART", 15, 2),
           F::N("ADDTARIF", 15, 2), F::N("PrevIns", 15, 2), F::N("PrevAcc", 15, 2), F::N("M_WORKDIS", 2),
           F::N("D_WORKDIS", 2), F::N("M_SAL_LES", 2), F::N("D_SAL_LES", 2), F::D("PER_WORKB"),
           F::D("PER_WORKE"), F::C("CATCODE", 4), F::N("INFOTYPE", 1), F::N("CORRTYPE", 1), F::N("DOPCODE", 1),
           F::D("DATEPINF"), F::C("FormType", 4), F::C("ContrNo", 20), F::D("ContrDate"),
           F::N("SumPayOrg", 15, 2), F::N("SumTaxPers", 15, 2), F::C("CurrType", 4), F::C("PayType", 6),
           F::C("PayName", 20)},
          {MakeTag("UniqLev1", kPersonYear)}};
}

TTableDef Pays() {
  return {"Dbf_Pays", "Pays.dbf", TTableFolder::Org,
          {F::N("UNIQLEV1", 10), F::N("InfoYear", 4), F::N("MonthNo", 2), F::N("Sum", 15, 2),
           F::N("SumDis", 15, 2)},
          {MakeTag("UniqLev1", kPersonYear)}};
}

TTableDef AddPays() {
  return {"Dbf_AddPays", "AddPays.dbf", TTableFolder::Org,
          {F::N("UNIQLEV1", 10), F::N("InfoYear", 4), F::N("PayChargID", 10), F::N("Sum", 15, 2),
           F::N("SumOrg", 15, 2)},
          {MakeTag("UniqLev1", kPersonYear)}};
}

TTableDef PayCharges() {
  return {"Dbf_PayCharges", "PayCharges.dbf", TTableFolder::Org,
          {F::N("UniqNum", 10), F::C("PayNum", 40), F::D("PayDate"), F::D("MakeDate"), F::N("TotalSum", 15, 2)},
          {MakeTag("UniqNum", "UniqNum")}};
}

// The period fields shared by Stage.dbf and PrivStg.dbf, after the keys.
TFieldList ConditionFields(bool withInfo0) {
  // withInfo0 puts STG_INFO0 right after STG_RSN. Stage and PrivStg pass false, and the two conv
  // tables pass true.
  TFieldList f{F::C("SPEC_COND", 8), F::C("POSCODE", 20), F::C("STG_RSN", 7)};
  if (withInfo0) f += F::N("STG_INFO0", 2);
  f += {F::N("STG_INFO1", 3), F::N("STG_INFO2", 2), F::C("STG_INFO3", 9), F::C("WRK_RSN", 8),
        F::N("WRK_INFO1", 4), F::N("WRK_INFO2", 4), F::N("WRK_INFO3", 4, 2), F::C("WRK_CALC", 4),
        F::C("TER_COND", 3), F::N("REGKOEF", 4, 2)};
  return f;
}

TTableDef Stage() {
  TTableDef t{"Dbf_Stage", "Stage.dbf", TTableFolder::Org, {}, {}};
  t.fields = {F::N("UNIQNUM", 10), F::N("UNIQLEV1", 10), F::N("InfoYear", 4), F::D("PER_BEGIN"),
              F::D("PER_END")};
  t.fields += ConditionFields(false);
  t.tags = {MakeTag("UniqLev1", kPersonYear), MakeTag("Uniqnum", "Uniqnum")};
  return t;
}

TTableDef PrivStg() {
  // Unlike Stage, PrivStg has no UNIQNUM, year or period dates before the conditions, and its tag
  // is over UniqLev1 alone.
  TTableDef t{"Dbf_PrivStg", "PrivStg.dbf", TTableFolder::Org, {F::N("UNIQLEV1", 10)}, {}};
  t.fields += ConditionFields(false);
  t.tags = {MakeTag("UniqLev1", "UniqLev1")};
  return t;
}

TTableDef ConvOrg() {
  return {"Dbf_ConvOrg", "ConvOrg.dbf", TTableFolder::Org,
          {F::N("UNIQNUM", 10), F::N("UNIQLEV1", 10), F::C("ORGAN", 100), F::C("ACTCODE", 10)},
          {MakeTag("UniqLev1", "UniqLev1"), MakeTag("Uniqnum", "Uniqnum")}};
}

TTableDef ConvStg() {
  TTableDef t{"Dbf_ConvStage", "convstg.dbf", TTableFolder::Org, {}, {}};
  t.fields = {F::N("UNIQNUM", 10), F::N("UNIQLEV1", 10), F::D("PER_BEGIN"), F::D("PER_END")};
  t.fields += ConditionFields(true);
  // CRAFT follows the conditions only in the conv tables.
  t.fields += F::C("CRAFT", 100);
  t.tags = {MakeTag("UniqLev1", "UniqLev1"), MakeTag("Uniqnum", "Uniqnum")};
  return t;
}

TTableDef ConvPStg() {
  TTableDef t{"Dbf_ConvPrivStg", "convpstg.dbf", TTableFolder::Org, {F::N("UNIQLEV1", 10)}, {}};
  t.fields += ConditionFields(true);
  t.fields += F::C("CRAFT", 100);
  t.tags = {MakeTag("UniqLev1", "UniqLev1")};
  return t;
}

TTableDef Change() {
  TTableDef t{"Dbf_Change", "Change.DBF", TTableFolder::Org,
              {F::N("UNIQLEV1", 10), F::N("InfoYear", 4), F::D("FILLDATE")}, {MakeTag("UniqLev1", kPersonYear)}};
  t.fields += PersonFields();
  t.fields += {F::N("DATAMARK", 1), F::N("CANCNAME", 1), F::N("CANCSETL", 1), F::L("FULLINFO")};
  return t;
}

TTableDef Dupl() {
  // Dupl is Change renamed, with its tags kept. removeLast drops FULLINFO only while that stays
  // Change's last field.
  TTableDef t = Change();
  t.objectName = "Dbf_Dubl";
  t.fileName = "Dupl.DBF";
  t.fields.removeLast();  // FULLINFO
  return t;
}

TTableDef ExpPack() {
  // YearNumT joins the 4-digit year, the 5-digit pack number, DocType and a 9-digit PayChargID.
  // Year 2010, pack 7, "ABC " and charge 12 give "201000007ABC 000000012". FindWM and WMYear start
  // with the document group of kDocGroup.
  return {"Dbf_ExpPack", "ExpPack.dbf", TTableFolder::Org,
          {F::N("UNIQLEV1", 10), F::N("InfoYear", 4), F::L("Loaded"), F::D("DATE"), F::N("PACKNUM", 5),
           F::C("DOCTYPE", 4), F::N("NUMINPACK", 5), F::N("CORRTYPE", 1), F::N("INFOTYPE", 1),
           F::N("PayChargID", 10)},
          {MakeTag("UniqLev1", kPersonYear), MakeTag("PackNum", "PackNum"),
           MakeTag("FindWM", kDocGroup + " + " + kPersonYear),
           MakeTag("YearNumT", "STRZERO(InfoYear,4,0)+STRZERO(PackNum,5,0)+DocType+STRZERO(PayChargID,9,0)"),
           MakeTag("WMYear", kDocGroup + " +STRZERO(InfoYear,4,0)")}};
}

TTableDef Packs() {
  // PackRegister::Rebuild keys packs on INFOYEAR, PACKNUM, DOCTYPE and PayChargID and moves
  // FILEDATA and FILENAME between rows. The *U tags repeat three plain tags with the true flag.
  return {"Dbf_Packs", "Packs.DBF", TTableFolder::Org,
          {F::N("UNIQNUM", 10), F::N("INFOYEAR", 4), F::N("QUART", 1), F::N("PACKNUM", 5), F::C("DOCTYPE", 4),
           F::N("INFOTYPE", 1), F::L("LOADED"), F::L("SAVED"), F::L("CHECKED"), F::N("CORRTYPE", 1),
           F::N("DOCSINPACK", 4), F::D("DATE"), F::C("FILENAME", 255), F::M("FILEDATA"), F::N("PayChargID", 10)},
          {MakeTag("UniqNum", "UniqNum"), MakeTag("PackNum", "PackNum"), MakeTag("InfoYear", "InfoYear"),
           MakeTag("DocType", "DocType"), MakeTag("Date", "Date"), MakeTag("InfoYearU", "InfoYear", true),
           MakeTag("DocTypeU", "DocType", true), MakeTag("DateU", "Date", true)}};
}

TTableDef OrgDue() {
  // The object name is spelled "DBF_", which FindByObject still matches because it ignores case.
  return {"DBF_OrgDue", "OrgDue.dbf", TTableFolder::Org,
          {F::N("UNIQNUM", 10), F::N("INFOYEAR", 4), F::C("CATCODE", 4), F::N("DOPCODE", 1), F::C("TARIF", 1),
           F::N("INSPART", 15, 2), F::N("ACCPART", 15, 2), F::N("ADDPART", 15, 2), F::D("DATEFILL"),
           F::N("MENCOUNT", 5), F::N("IN4XCOUNT", 5), F::D("ACTDATE"), F::C("FORMTYPE", 20)},
          {MakeTag("UniqNum", "UniqNum"), MakeTag("InfoYear", "InfoYear")}};
}

TTableDef OrgUnDue() {
  return {"Dbf_OrgUnDue", "OrgUnDue.dbf", TTableFolder::Org,
          {F::N("UNIQLEV1", 10), F::N("INFOYEAR", 4), F::C("DUETYPE", 4), F::N("YEAR", 4), F::N("INSPART", 15, 2),
           F::N("ACCPART", 15, 2), F::N("ADDTARIF", 15, 2)},
          {MakeTag("UniqLev1", "UniqLev1")}};
}

// Classifiers.

TTableDef CLCntr() {
  // The classifiers live in the Codes folder, not in each organisation's folder.
  return {"Dbf_CLCntr", "CLCntr.dbf", TTableFolder::Codes, {F::N("CODE", 3), F::C("COUNTRY", 50)},
          {MakeTag("Code", "Code", true), MakeTag("Country", "LOWER(Country)")}};
}

TTableDef CLReg() {
  return {"Dbf_CLReg", "CLReg.dbf", TTableFolder::Codes, {F::N("REGION", 3), F::C("NAIM_REG", 30)},
          {MakeTag("Naim_Reg", "Naim_Reg", true), MakeTag("Region", "Region", true)}};
}

TTableDef CLDocum() {
  return {"Dbf_CLDocum", "CLDocum.dbf", TTableFolder::Codes,
          {F::N("NUM", 2), F::C("ST_CODE", 15), F::C("NAME", 80)},
          {MakeTag("Name", "LOWER(Name)"), MakeTag("Num", "Num", true), MakeTag("ST_CODE", "LOWER(ST_CODE)")}};
}

TTableDef CLCateg() {
  return {"Dbf_CLCateg", "CLCateg.DBF", TTableFolder::Codes,
          {F::D("D_BEGIN"), F::D("D_END"), F::C("ST_CODE", 4), F::C("Name", 60), F::M("DESCRIPT")},
          {MakeTag("ST_Code", "ST_Code")}};
}

// CLSpecW.dbf and CLAdvnc.DBF share their layout and keep the physical order.
TTableDef CodeWithOld(const QString& object, const QString& file, const QString& nameField) {
  // Despite its name, the ST_Code tag is over RecNo(), so walking it follows the physical order.
  return {object, file, TTableFolder::Codes,
          {F::C("ST_CODE", 8), F::D("D_BEGIN"), F::D("D_END"), F::C(nameField, 60), F::M("DESCRIPT"),
           F::C("OLD_CODE", 8)},
          {MakeTag("ST_Code", "RecNo()", true)}};
}

// Code, validity, name and description; the other classifiers of periods.
TTableDef PlainCode(const QString& object, const QString& file, int codeWidth, const QString& nameField,
                    const QString& tagName, const QString& tagExpr) {
  // The code width, name field and the one flagged tag vary from one classifier to another.
  return {object, file, TTableFolder::Codes,
          {F::C("ST_CODE", codeWidth), F::D("D_BEGIN"), F::D("D_END"), F::C(nameField, 60), F::M("DESCRIPT")},
          {MakeTag(tagName, tagExpr, true)}};
}

TTableDef CLTerr() {
  return {"Dbf_CLTerr", "CLTerr.dbf", TTableFolder::Codes,
          {F::C("ST_CODE", 3), F::D("D_BEGIN"), F::D("D_END"), F::C("NAME", 60), F::N("NORTKOEF", 5, 2),
           F::M("DESCRIPT")},
          {MakeTag("St_Code", "ST_Code", true)}};
}

TTableDef CLCalcWrk() {
  return {"Dbf_CLCalcWrk", "CLCalcWrk.dbf", TTableFolder::Codes,
          {F::C("ST_CODE", 8), F::D("D_BEGIN"), F::D("D_END"), F::C("Name", 254), F::C("Basis", 60)},
          {MakeTag("St_Code", "St_Code")}};
}

TTableDef CLOrgForm() {
  // The fourth argument is the condition "Term = 1", so the NameS tag lists only rows with TERM 1.
  return {"Dbf_CLOrgForm", "CLORGFORM.DBF", TTableFolder::Codes,
          {F::C("CODE", 2), F::C("NAMES", 40), F::C("NAMEP", 70), F::N("TERM", 1), F::C("PARENT", 2),
           F::C("OLDCODES", 15)},
          {MakeTag("NameS", "NameS", false, "Term = 1")}};
}

TTableDef Socr() {
  TTableDef t{"Dbf_CLSocr", "SOCRBASE.DBF", TTableFolder::Codes,
              {F::C("SCNAME", 10), F::C("SOCRNAME", 29), F::C("LEVEL", 5), F::C("KOD_T_ST", 3)},
              {MakeTag("SCName", "LOWER(SCName)", true)}};
  // names[level - 1] pairs each tag with one LEVEL value. For example, SCNameCity gets the
  // condition LEVEL="3".
  const char* names[] = {"SCNameReg", "SCNameRai", "SCNameCity", "SCNameSetl", "SCNameStr"};
  for (int level = 1; level <= 5; ++level)
    t.tags += MakeTag(QString::fromLatin1(names[level - 1]), "LOWER(SCName)", false,
                  QStringLiteral("LEVEL=\"%1\"").arg(level));
  return t;
}

TTableDef Organiz() {
  // Organiz.dbf sits in the Base folder, one table listing all organisations. WDIR is 8 characters
  // wide.
  return {"Dbf_Organiz", "Organiz.dbf", TTableFolder::Base,
          {F::C("REGNUM", 12), F::C("INN", 12), F::C("KPP", 9), F::C("SHORTNAME", 50), F::C("FULLNAME", 100),
           F::C("POSTHEAD", 30), F::C("NAMEHEAD", 30), F::C("POSTOPER", 30), F::C("NAMEOPER", 30),
           F::C("BUHNAME", 30), F::C("VIEWNAME", 70), F::C("ORGFORM", 40), F::C("CODEIP", 15),
           F::C("CODEJP", 13), F::C("OPFRName", 100), F::C("WDIR", 8)},
          {MakeTag("ViewName", "ViewName"), MakeTag("WDir", "WDir"), MakeTag("REGNUM", "REGNUM")}};
}

QList<TTableDef> Build() {
  // This order is the order of Tables() and of InFolder's result. Dupl builds its own Change, so
  // the two need no set order.
  return {
      PersInf(), Organiz(), Stage(), PrivStg(), PersDue(), Pays(), AddPays(), PayCharges(), Dupl(), Change(),
      ConvOrg(), ConvStg(), ConvPStg(), ExpPack(), Packs(), OrgDue(), OrgUnDue(), CLCntr(), CLReg(), CLDocum(),
      CLCateg(), CodeWithOld("Dbf_CLSpecW", "CLSpecW.dbf", "NAME"), CodeWithOld("Dbf_CLAdvnc", "CLAdvnc.DBF", "Name"),
      PlainCode("Dbf_CLBasis", "CLBasis.dbf", 8, "Name", "ST_Code", "ST_Code"),
      PlainCode("Dbf_CLAddIn", "CLAddIn.dbf", 8, "NAME", "St_Code", "St_Code"), CLTerr(),
      PlainCode("Dbf_CLActCode", "clactcod.dbf", 10, "NAME", "St_Code", "St_Code"), CLCalcWrk(), CLOrgForm(),
      Socr(),
  };
}

TTableDef BuildDBSet() {
  // DBSet has a float LastAccess, the U* counters and no tags.
  return {"Dbf_DBSet", "DBSet.dbf", TTableFolder::Org,
          {F::F("LastAccess", 14, 8), F::C("Version", 10), F::N("PackYear", 10), F::N("PackNum", 10),
           F::N("UPersInfo", 10), F::N("UStage", 10), F::N("UConvOrg", 10), F::N("UConvStage", 10),
           F::N("UOrgDue", 10), F::N("UPacks", 10), F::N("UPayChg", 10)},
          {}};
}

}  // namespace

// Returns -1 when no field has the name, compared without case.
int TTableDef::FieldIndex(const QString& name) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TTableDef::BaseName() const {
  // "Packs.DBF" gives "Packs", and a name without a dot is returned whole.
  const int dot = fileName.lastIndexOf('.');
  return dot < 0 ? fileName : fileName.left(dot);
}

const QList<TTableDef>& TSchema::Tables() {
  // Built once on the first call. Pointers handed out by the lookups point into this list and stay
  // valid.
  static const QList<TTableDef> tables = Build();
  return tables;
}

const TTableDef* TSchema::FindByFile(const QString& fileName) {
  for (const TTableDef& t : Tables())
    if (t.fileName.compare(fileName, Qt::CaseInsensitive) == 0) return &t;
  // DBSet is reachable by file name only.
  if (DBSet().fileName.compare(fileName, Qt::CaseInsensitive) == 0) return &DBSet();
  return nullptr;
}

const TTableDef* TSchema::FindByObject(const QString& objectName) {
  for (const TTableDef& t : Tables())
    if (t.objectName.compare(objectName, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

const TTableDef& TSchema::Get(const QString& objectName) {
  if (const TTableDef* t = FindByObject(objectName)) return *t;
  throw TKvError(QStringLiteral("Неизвестная таблица ") + objectName);
}

// Returns pointers into Tables(); DBSet is never included.
QList<const TTableDef*> TSchema::InFolder(TTableFolder folder) {
  QList<const TTableDef*> out;
  for (const TTableDef& t : Tables())
    if (t.folder == folder) out += &t;
  return out;
}

const TTableDef& TSchema::DBSet() {
  static const TTableDef def = BuildDBSet();
  return def;
}

QString TSchema::PersonYearKeyExpr() { return kPersonYear; }

// For 0 ≤ uniqLev1 < 10^10 and 0 ≤ infoYear < 10^4, digits are written from the right into a
// zero-filled string. 42 and 2010 fill positions 8–9 with "42" and 10–13 with "2010", giving
// "00000000422010". Other values go through QString::arg with zero padding to the same widths.
QString TSchema::PersonYearKey(qint64 uniqLev1, int infoYear) {
  if (uniqLev1 >= 0 && uniqLev1 < 10000000000LL && infoYear >= 0 && infoYear < 10000) {
    // Made for every person walked: digits put in place.
    QString key(14, QLatin1Char('0'));
    QChar* p = key.data();
    for (int i = 9; i >= 0 && uniqLev1 > 0; --i, uniqLev1 /= 10) p[i] = QLatin1Char(char('0' + uniqLev1 % 10));
    for (int i = 13; i >= 10 && infoYear > 0; --i, infoYear /= 10) p[i] = QLatin1Char(char('0' + infoYear % 10));
    return key;
  }
  return QStringLiteral("%1%2").arg(uniqLev1, 10, 10, QChar('0')).arg(infoYear, 4, 10, QChar('0'));
}

// Returns the same expression the ExpPack tags FindWM and WMYear use.
QString TSchema::DocGroupExpr() { return kDocGroup; }
