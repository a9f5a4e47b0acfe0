#pragma once
// The records of the text exchange file: their types and tags, the fields
// of each record in the order of the current format (4.00), the layouts of
// the older readable formats (2.00-2.50 and 3.00), and how documents nest
// their records.
//
// A record's fields are addressed by the names of its namespace below
// (Ankt::Surname, Stazh::Begin ...). For the records that format 4.00 writes
// the names follow the line: field f stands at line index f + 1.
#include <QByteArray>
#include <QString>
#include <span>

// Record type codes: the position of the tag in the catalogue.
namespace RecType {
enum : int {
  None = 0,
  ZGLV = 1,   // ЗГЛВ file header
  RBTD = 2,   // РБТД organisation
  PACHK = 3,  // ПАЧК pack
  TIPD = 4,   // ТИПД document type of the pack
  ANKT = 5,   // АНКТ ADV-1
  OBMN = 6,   // ОБМН ADV-2
  DUBL = 7,   // ДУБЛ ADV-3
  VPSK = 8,   // ВПСК
  SMRT = 9,   // СМРТ
  IN20 = 10,  // ИН20 SZV-1
  IN30 = 11,  // ИН30 SZV-3
  IN41 = 12,  // ИН41 SZV-4-1
  IN42 = 13,  // ИН42 SZV-4-2
  SVOD = 14,  // СВОД
  VUPL = 15,  // ВУПЛ ADV-11
  KONV = 16,  // КОНВ SZV-K
  SPVP = 17,  // СПВП
  NCHSL = 18, // НЧСЛ monthly accrual
  STAZH = 19, // СТАЖ work period
  LGOT = 20,  // ЛГОТ privileged condition of a СТАЖ
  DEYAT = 21, // ДЕЯТ activity in КОНВ
  PSTZH = 22, // ПСТЖ work period of a ДЕЯТ
  PLGT = 23,  // ПЛГТ privileged condition of a ПСТЖ
  TERR = 24,  // ТЕРР territorial-condition total
  OSOB = 25,  // ОСОБ special-condition total
  VYSL = 26,  // ВЫСЛ long-service total
  OBSCH = 27, // ОБЩС
  ZNCHL = 28, // ЗНЧЛ debt at the start
  UPLCH = 29, // УПЛЧ payment
  ZKNC = 30,  // ЗКНЦ debt at the end
  ECPD = 31,  // ЭЦПД
  SPRV = 32,  // СПРВ
  DKMT = 33,  // ДКМТ
  SZV1 = 34,  // СЗВ1
  SZV3 = 35,  // СЗВ3
  INDS = 36,  // ИНДС older individual information, read as ИН42
  VZNS = 37,  // ВЗНС
  OVPK = 38,  // ОВПК
  DSV1 = 39,  // ДСВ1 DSV-1
  DSV3 = 40,  // ДСВ3 DSV-3 (no text layout)
  Count = 41,
};
}  // namespace RecType

// Kinds of field as they are written.
enum class TFieldKind : quint8 {
  Str,      // quoted string, at most `width` characters
  Code,     // bare code text, "0" when empty
  Addr,     // composed address (a TAddressBlock), quoted
  InsNum,   // 11-digit insurance number, grouped and quoted
  Int,      // 32-bit integer
  Word,     // 0..65535
  Byte,     // 0..255
  Real,     // two decimals
  Date,     // packed date, written day/month/year in quotes
  TypeTag,  // a record type code, written as its tag in cp866 (ТИПД)
  OwnTag,   // the record's own tag in cp866 (the sender kind of РБТД)
  Version,  // the format version text of ЗГЛВ ("04.00")
  // Older layouts only:
  AddrIndex,  // the postal index of an address, bare integer
  AddrPlain,  // an address as plain text, not split into parts
  Unused,     // a field that is not read
  AsDefined,  // in an older layout: the kind of the field's definition
};

struct TFieldDef {
  const char* name;
  TFieldKind kind;
  int width;  // characters for text kinds, 0 otherwise
};

// One field of a line: its index in the line, the record field it holds
// and how it is encoded there.
struct TLineField {
  int line;
  int field;
  TFieldKind kind;
};

enum class TRecordRole { None, Header, Document, Nested };

// Layout groups of the readable format versions.
enum class TLayoutVersion { V2, V3, V4 };

namespace RecordCatalogue {
// Tag of a type ("ЗГЛВ"), empty for 0 and unknown codes.
QString Tag(int type);
// The tag as written: four letters in code page 866.
QByteArray TagOem(int type);
// Type of a tag given in code page 866; 0 when unknown.
int TypeOfTagOem(const QByteArray& oem);
int TypeOfTag(const QString& tag);

TRecordRole Role(int type);
// Whether the record has a text layout (can be written and read).
bool HasLayout(int type);
// Whether the record has fields at all (a DSV-3 register line has fields
// but no text layout).
bool HasFields(int type);
// Whether ReadDocument accepts the type as a document.
bool IsReadableDocument(int type);
// Type whose layout a document type is read with (ИНДС: ИН42).
int LayoutType(int type);
// Whether the values of the record are kept on reading (the КОНВ totals
// are only counted).
bool ValuesRead(int type);

// The fields of a record type; empty for types without a layout.
std::span<const TFieldDef> Fields(int type);
int FieldIndex(int type, const char* name);
// The fields of the line in the given format (4.00 is the one written).
std::span<const TLineField> Layout(int type, TLayoutVersion version);
// The largest line index of the written layout.
int LineFieldCount(int type);

bool IsSupportedVersion(int version);  // 200..250, 300, 400
TLayoutVersion LayoutOf(int version);

// How records nest. The order of the rules is the written order of the
// child groups under one parent.
struct TNesting {
  int parent;
  int child;
  int countField;      // field of the parent that counts the children
  bool numberOnWrite;  // child number = position within the parent, on writing
  bool numberOnRead;   // the same, recomputed on reading with counting on
};
std::span<const TNesting> Nestings();
// Whether `type` may appear inside a document of `docType` at any depth.
bool IsNestedIn(int type, int docType);
// The rule that places `child` inside a document of `docType`, or null.
const TNesting* RuleFor(int child, int docType);
}  // namespace RecordCatalogue

// ---------------------------------------------------------------------------
// Field names of every record. The lists are also the field tables of the
// catalogue (record_catalogue.cpp), so names and order cannot drift apart.

#define KV_REC_NAMES(X, P) X(P##Surname, Str, 40) X(P##FirstName, Str, 40) X(P##Patronymic, Str, 40)
#define KV_REC_BIRTH(X, P)                                                                      \
  X(P##Sex, Str, 1) X(P##BirthKind, Str, 8) X(P##BirthDate, Date, 0) X(P##BirthDay, Byte, 0) \
  X(P##BirthMonth, Byte, 0) X(P##BirthYear, Word, 0) X(P##BirthPlaceKind, Str, 8)             \
  X(P##BirthSettle, Str, 33) X(P##BirthDistrict, Str, 33) X(P##BirthRegion, Str, 33)          \
  X(P##BirthCountry, Str, 33)
#define KV_REC_IDDOC(X)                                                                   \
  X(DocKind, Str, 14) X(DocName, Str, 80) X(DocSerRom, Str, 8) X(DocSerRus, Str, 8) \
  X(DocNumber, Code, 8) X(DocDate, Date, 0) X(DocIssuer, Str, 80)
#define KV_REC_CONDITIONS(X)                                                                        \
  X(SpecCond, Str, 8) X(PosCode, Str, 20) X(StgReason, Str, 7) X(StgYears, Byte, 0)               \
  X(StgMonths, Byte, 0) X(StgDays, Str, 9) X(WrkReason, Str, 8) X(WrkMonths, Word, 0)             \
  X(WrkDays, Word, 0) X(WrkShare, Real, 0) X(TerrCond, Str, 3) X(TerrCoef, Real, 0)
#define KV_REC_CONV_CONDITIONS(X)                                                                   \
  X(SpecCond, Str, 8) X(PosCode, Str, 20) X(StgReason, Str, 7) X(StgInfo0, Byte, 0)               \
  X(StgInfo1, Byte, 0) X(StgInfo2, Byte, 0) X(StgInfo3, Str, 9) X(WrkReason, Str, 8)              \
  X(WrkMonths, Word, 0) X(WrkDays, Word, 0) X(WrkShare, Real, 0) X(TerrCond, Str, 3)              \
  X(TerrCoef, Real, 0) X(Profession, Str, 100)

#define KV_REC_ZGLV(X) X(Version, Version, 5) X(ProgramName, Str, 15) X(ProgramVersion, Str, 6)
// The last four are kept for the other exchange format; they are not in the line.
#define KV_REC_RBTD(X)                                                                       \
  X(Sender, OwnTag, 4) X(RegNum, Str, 14) X(Inn, Code, 12) X(Kpp, Code, 9) X(FullName, Str, 100) \
  X(ShortName, Str, 100) X(CodeIP, Str, 15) X(CodeJP, Str, 13) X(OrgForm, Str, 40)
#define KV_REC_PACHK(X)                                                                           \
  X(Number, Int, 0) X(DocKindText, Str, 50) X(FormCode, Str, 50) X(Date, Date, 0) X(One, Byte, 0) \
  X(CalcYear, Word, 0) X(Category, Str, 4) X(AddTariff, Str, 4) X(TerrCond, Str, 3)              \
  X(InfoType, Str, 4) X(CorrType, Str, 4) X(Quarter, Byte, 0) X(Year, Word, 0)                   \
  X(SumEarnings, Real, 0) X(SumDisability, Real, 0) X(SumInsurance, Real, 0)                     \
  X(SumFunded, Real, 0) X(SumAddTariff, Real, 0) X(Reserved1, Int, 0) X(Reserved2, Int, 0)     \
  KV_REC_PACHK_XML(X)
// Kept for the XML format only, not in the line: the largest territorial
// coefficient of the pack, and the DSV-3 register with its payment order.
#define KV_REC_PACHK_XML(X)                                                                       \
  X(MaxTerrCoef, Real, 0) X(OrderNumber, Str, 40) X(OrderDate, Date, 0) X(OrderExecDate, Date, 0) \
  X(RegisterLines, Int, 0) X(RegisterEmployee, Real, 0) X(RegisterEmployer, Real, 0)              \
  X(RegisterTotal, Real, 0)
#define KV_REC_TIPD(X) X(DocType, TypeTag, 4) X(DocCount, Byte, 0) X(InfoType, Str, 4)
#define KV_REC_ANKT(X)                                                                   \
  X(Number, Byte, 0) X(FillDate, Date, 0) KV_REC_NAMES(X, ) KV_REC_BIRTH(X, )            \
  X(Citizenship, Str, 20) KV_REC_IDDOC(X) X(RegAddress, Addr, 200) X(FactAddress, Addr, 200) \
  X(Phone, Str, 40)
#define KV_REC_OBMN(X)                                                                       \
  X(Number, Byte, 0) X(FillDate, Date, 0) X(InsNum, InsNum, 11) KV_REC_NAMES(X, Old)        \
  KV_REC_NAMES(X, ) KV_REC_BIRTH(X, ) X(Citizenship, Str, 20) X(PatronymicCancel, Str, 4)   \
  X(BirthPlaceCancel, Str, 4) KV_REC_IDDOC(X) X(RegAddress, Addr, 200)                      \
  X(FactAddress, Addr, 200) X(Phone, Str, 40)
#define KV_REC_DUBL(X)                                                                          \
  X(Number, Byte, 0) X(FillDate, Date, 0) KV_REC_NAMES(X, Old) KV_REC_BIRTH(X, Old)            \
  KV_REC_NAMES(X, ) KV_REC_BIRTH(X, ) X(Citizenship, Str, 20) X(PatronymicCancel, Str, 4)      \
  X(BirthPlaceCancel, Str, 4) KV_REC_IDDOC(X) X(RegAddress, Addr, 200)                         \
  X(FactAddress, Addr, 200) X(Phone, Str, 40) X(InsNum, InsNum, 11) X(EarlierMark, Str, 10)
#define KV_REC_SMRT(X)                                                                          \
  X(Number, Byte, 0) KV_REC_NAMES(X, ) KV_REC_BIRTH(X, ) X(Date1, Date, 0) X(Code1, Str, 8)   \
  X(Date2, Date, 0) KV_REC_IDDOC(X) X(Address, Addr, 200) X(Text1, Str, 80)                   \
  X(InsNumText, Str, 11) X(Date3, Date, 0) X(Date4, Date, 0)
// Address: older formats only, not in the line.
#define KV_REC_VPSK(X)                                                                       \
  X(Number, Byte, 0) X(Code, Str, 4) X(InsNum, InsNum, 11) KV_REC_NAMES(X, )                \
  X(Date1, Date, 0) X(Text1, Str, 20) X(FillDate, Date, 0) X(Address, Addr, 200)
#define KV_REC_SPVP(X)                                                                       \
  X(Number, Byte, 0) X(Code, Str, 4) X(InsNum, InsNum, 11) X(Int1, Int, 0) X(Int2, Int, 0)  \
  KV_REC_NAMES(X, ) X(Text1, Str, 20) X(Date1, Date, 0) X(Int3, Int, 0) X(Int4, Int, 0)     \
  X(Int5, Int, 0) X(Code2, Str, 8) X(Date2, Date, 0)
#define KV_REC_IN41(X)                                                                       \
  X(Number, Byte, 0) X(InsNum, InsNum, 11) KV_REC_NAMES(X, ) X(Year, Word, 0)               \
  X(Address, Addr, 200) X(SumInsurance, Real, 0) X(SumFunded, Real, 0)                      \
  X(SumAddTariff, Real, 0) X(DisMonths, Byte, 0) X(DisDays, Byte, 0) X(LeaveMonths, Byte, 0) \
  X(LeaveDays, Byte, 0) X(FillDate, Date, 0) X(StazhCount, Byte, 0)                      \
  X(PrevInsurance, Real, 0) X(PrevFunded, Real, 0)
#define KV_REC_IN42(X)                                                                       \
  X(Number, Byte, 0) X(InsNum, InsNum, 11) KV_REC_NAMES(X, ) X(Year, Word, 0)               \
  X(Address, Addr, 200) X(SumInsurance, Real, 0) X(SumFunded, Real, 0)                      \
  X(SumAddTariff, Real, 0) X(PeriodBegin, Date, 0) X(PeriodEnd, Date, 0)                    \
  X(DisMonths, Byte, 0) X(DisDays, Byte, 0) X(LeaveMonths, Byte, 0) X(LeaveDays, Byte, 0)   \
  X(FillDate, Date, 0)
#define KV_REC_STAZH(X) \
  X(Number, Byte, 0) X(Begin, Date, 0) X(End, Date, 0) KV_REC_CONDITIONS(X) X(LgotCount, Byte, 0)
#define KV_REC_LGOT(X) X(Number, Byte, 0) KV_REC_CONDITIONS(X)
#define KV_REC_IN20(X)                                                                        \
  X(Number, Byte, 0) X(FormType, Str, 4) X(InsNum, InsNum, 11) KV_REC_NAMES(X, )             \
  X(Quarter, Byte, 0) X(Year, Word, 0) X(ContractNum, Str, 20) X(ContractDate, Date, 0)      \
  X(PayKind, Str, 6) X(Category, Str, 4) X(Currency, Str, 4) X(SumEmployer, Real, 0)         \
  X(SumEmployee, Real, 0) X(SumEarnings, Real, 0) X(SumDisability, Real, 0)                  \
  X(FillDate, Date, 0) X(NchslCount, Byte, 0) X(StazhCount, Byte, 0)                       \
  X(PayKindName, Str, 20)
#define KV_REC_IN30(X)                                                                        \
  X(Number, Byte, 0) X(FormType, Str, 4) X(InsNum, InsNum, 11) KV_REC_NAMES(X, )             \
  X(Quarter, Byte, 0) X(Year, Word, 0) X(ContractNum, Str, 20) X(ContractDate, Date, 0)      \
  X(PayKind, Str, 6) X(Category, Str, 4) X(AddTariff, Str, 4) X(Currency, Str, 4)            \
  X(EarningsYear, Real, 0) X(ContribYear, Real, 0) X(SumEarnings, Real, 0)                   \
  X(SumDisability, Real, 0) X(FillDate, Date, 0) X(NchslCount, Byte, 0) X(StazhCount, Byte, 0) \
  X(PayKindName, Str, 20)
#define KV_REC_NCHSL(X) X(Month, Byte, 0) X(Sum, Real, 0) X(SumDisability, Real, 0)
#define KV_REC_VUPL(X)                                                                          \
  X(Number, Byte, 0) X(Year, Word, 0) X(Date, Date, 0) X(PackCount, Word, 0)                   \
  X(PersonCount, Word, 0) X(Category, Str, 4) X(AddTariff, Str, 4) X(TariffMark, Str, 1)       \
  X(AccInsurance, Real, 0) X(AccFunded, Real, 0) X(AccAddTariff, Real, 0)                      \
  X(DebtStartInsurance, Real, 0) X(DebtStartFunded, Real, 0) X(DebtStartAddTariff, Real, 0)    \
  X(PaidInsurance, Real, 0) X(PaidFunded, Real, 0) X(PaidAddTariff, Real, 0)                   \
  X(DebtEndInsurance, Real, 0) X(DebtEndFunded, Real, 0) X(DebtEndAddTariff, Real, 0)          \
  X(FillDate, Date, 0) X(ZnchlCount, Byte, 0) X(UplchCount, Byte, 0) X(ZkncCount, Byte, 0)    \
  X(FormTypeText, Str, 20)
#define KV_REC_YEARSUMS(X) \
  X(Year, Word, 0) X(Insurance, Real, 0) X(Funded, Real, 0) X(AddTariff, Real, 0)
#define KV_REC_KONV(X)                                                                         \
  X(Number, Byte, 0) X(InfoType, Str, 4) X(InsNum, InsNum, 11) KV_REC_NAMES(X, )              \
  X(BirthKind, Str, 8) X(BirthDate, Date, 0) X(BirthDay, Byte, 0) X(BirthMonth, Byte, 0)      \
  X(BirthYear, Word, 0) X(LiveCond, Str, 3) X(DistrictCoef, Real, 0) X(TotalYears, Byte, 0)   \
  X(TotalMonths, Byte, 0) X(TotalDays, Byte, 0) X(FillDate, Date, 0) X(DeyatCount, Byte, 0)   \
  X(TerrCount, Byte, 0) X(OsobCount, Byte, 0) X(VyslCount, Byte, 0)
#define KV_REC_DEYAT(X) \
  X(Number, Byte, 0) X(OrgName, Str, 100) X(ActCode, Str, 10) X(PstzhCount, Byte, 0)
#define KV_REC_PSTZH(X)                                                         \
  X(Number, Byte, 0) X(Begin, Date, 0) X(End, Date, 0) KV_REC_CONV_CONDITIONS(X) \
  X(PlgtCount, Byte, 0)
#define KV_REC_PLGT(X) X(Number, Byte, 0) KV_REC_CONV_CONDITIONS(X)
#define KV_REC_TERR(X) X(Number, Byte, 0) X(Code, Str, 3) X(Years, Byte, 0) X(Months, Byte, 0) X(Days, Byte, 0)
#define KV_REC_OSOB(X) X(Number, Byte, 0) X(Code, Str, 8) X(Years, Byte, 0) X(Months, Byte, 0) X(Days, Byte, 0)
#define KV_REC_DSV1(X)                                                                       \
  X(Number, Byte, 0) X(BodyName, Str, 100) X(FillDate, Date, 0) X(InsNum, InsNum, 11)       \
  KV_REC_NAMES(X, ) X(Address, Addr, 200)
// DSV-3 register line: the XML format only, it has no line.
#define KV_REC_DSV3(X)                                                                       \
  X(Number, Byte, 0) X(InsNum, InsNum, 11) KV_REC_NAMES(X, ) X(SumEmployee, Real, 0)        \
  X(SumEmployer, Real, 0)

#define KV_REC_ENUM_ITEM(name, kind, width) name,
#define KV_REC_NAMESPACE(ns, list) \
  namespace ns {                   \
  enum : int { list(KV_REC_ENUM_ITEM) FieldCount };  \
  }

KV_REC_NAMESPACE(Zglv, KV_REC_ZGLV)
KV_REC_NAMESPACE(Rbtd, KV_REC_RBTD)
KV_REC_NAMESPACE(Pachk, KV_REC_PACHK)
KV_REC_NAMESPACE(Tipd, KV_REC_TIPD)
KV_REC_NAMESPACE(Ankt, KV_REC_ANKT)
KV_REC_NAMESPACE(Obmn, KV_REC_OBMN)
KV_REC_NAMESPACE(Dubl, KV_REC_DUBL)
KV_REC_NAMESPACE(Smrt, KV_REC_SMRT)
KV_REC_NAMESPACE(Vpsk, KV_REC_VPSK)
KV_REC_NAMESPACE(Spvp, KV_REC_SPVP)
KV_REC_NAMESPACE(In41, KV_REC_IN41)
KV_REC_NAMESPACE(In42, KV_REC_IN42)
KV_REC_NAMESPACE(Stazh, KV_REC_STAZH)
KV_REC_NAMESPACE(Lgot, KV_REC_LGOT)
KV_REC_NAMESPACE(In20, KV_REC_IN20)
KV_REC_NAMESPACE(In30, KV_REC_IN30)
KV_REC_NAMESPACE(Nchsl, KV_REC_NCHSL)
KV_REC_NAMESPACE(Vupl, KV_REC_VUPL)
// ЗНЧЛ, УПЛЧ and ЗКНЦ share one layout.
KV_REC_NAMESPACE(YearSums, KV_REC_YEARSUMS)
KV_REC_NAMESPACE(Konv, KV_REC_KONV)
KV_REC_NAMESPACE(Deyat, KV_REC_DEYAT)
KV_REC_NAMESPACE(Pstzh, KV_REC_PSTZH)
KV_REC_NAMESPACE(Plgt, KV_REC_PLGT)
// ТЕРР (a 3-character code), ОСОБ and ВЫСЛ (8 characters) share one shape.
KV_REC_NAMESPACE(CondTotal, KV_REC_TERR)
KV_REC_NAMESPACE(Dsv1, KV_REC_DSV1)
KV_REC_NAMESPACE(Dsv3, KV_REC_DSV3)

#undef KV_REC_NAMESPACE
#undef KV_REC_ENUM_ITEM
