// The data module's look-ups in the classifiers and the texts the lists
// show (names, completeness and unload columns).
#include "storage/data_box.h"

#include "codes/display_forms.h"
#include "codes/doc_kinds.h"
#include "codes/quarters.h"
#include "codes/type_codes.h"
#include "codes/work_modes.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/data_box_names.h"
#include "storage/folder_rules.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;
using namespace DataBoxNames;

// Cursors are cached by object and tag, so each tag keeps its own position. A failed open is not
// cached and is tried again on the next call. An empty tag leaves the cursor in natural order.
TDbfTable* TDataBox::Lookup(const QString& objectName, const QString& tag) {
  const QString id = objectName + '|' + tag;
  auto it = lookups_.find(id);
  if (it != lookups_.end()) return it->second.get();
  const TTableDef* def = TSchema::FindByObject(objectName);
  if (!def) return nullptr;
  const QString path = TFolderRules::FindFile(FolderOf(*def), def->fileName);
  if (path.isEmpty()) return nullptr;
  auto t = std::make_unique<TDbfTable>();
  try {
    t->Open(path, TOpenMode::Shared, true);
    if (!tag.isEmpty()) t->SetTag(tag);
  } catch (const TKvError&) {
    return nullptr;
  }
  // The map takes ownership; the returned pointer stays valid until CloseLookups clears it.
  return (lookups_[id] = std::move(t)).get();
}

// Unlike Lookup, nothing is cached: every call opens a new cursor that the caller owns.
std::unique_ptr<TDbfTable> TDataBox::OpenSecondView(const QString& objectName) {
  const TTableDef* def = TSchema::FindByObject(objectName);
  if (!def) return nullptr;
  const QString path = TFolderRules::FindFile(FolderOf(*def), def->fileName);
  if (path.isEmpty()) return nullptr;
  auto t = std::make_unique<TDbfTable>();
  try {
    t->Open(path, TOpenMode::Shared, true);
  } catch (const TKvError&) {
    return nullptr;
  }
  return t;
}

// Close errors are swallowed so that every cursor is tried. Clearing the map then destroys them
// all, and the next Lookup opens afresh.
void TDataBox::CloseLookups() {
  for (auto& [id, t] : lookups_) {
    try {
      t->Close();
    } catch (...) {
    }
  }
  lookups_.clear();
}

int TDataBox::CountryCode(const QString& name) {
  TDbfTable* t = Lookup("Dbf_CLCntr", "Country");
  if (!t || name.trimmed().isEmpty()) return -1;
  // The key must match the index width: lowercased, then padded or cut to 50 characters. A blank
  // name returns -1 without a seek.
  const QString key = Text::Lower(name).leftJustified(50, ' ', true);
  return t->Seek(key) ? int(t->GetInt("CODE")) : -1;
}

QString TDataBox::CountryName(int code) {
  TDbfTable* t = Lookup("Dbf_CLCntr", "Code");
  return t && t->Seek(code) ? t->GetString("COUNTRY") : QString();
}

QString TDataBox::CategoryName(const QString& stCode) {
  TDbfTable* t = Lookup("Dbf_CLCateg", "ST_Code");
  if (!t || stCode.trimmed().isEmpty()) return {};
  // Unlike the country key, the code is not lowercased; it is trimmed and fitted to 4 characters.
  return t->Seek(stCode.trimmed().leftJustified(4, ' ', true)) ? t->GetString("Name") : QString();
}

int TDataBox::DocumentNumber(const QString& stCode) {
  TDbfTable* t = Lookup("Dbf_CLDocum", "ST_CODE");
  if (!t || stCode.trimmed().isEmpty()) return -1;
  // The code is trimmed, lowercased and fitted to 15 characters before the seek.
  return t->Seek(Text::Lower(stCode.trimmed()).leftJustified(15, ' ', true)) ? int(t->GetInt("NUM")) : -1;
}

QString TDataBox::RegionName(int region) {
  TDbfTable* t = Lookup("Dbf_CLReg", "Region");
  // Region numbers below 1 are never looked up.
  return t && region > 0 && t->Seek(region) ? t->GetString("NAIM_REG").trimmed() : QString();
}

QString TDataBox::DocumentCode(int number) {
  TDbfTable* t = Lookup("Dbf_CLDocum", "Num");
  return t && t->Seek(number) ? t->GetString("ST_CODE").trimmed() : QString();
}

// Only the last word is looked up; e.g. "ул" alone gives ("", "ул"). A text whose last word is
// longer than 10 characters or not in the table comes back whole, with an empty second part.
std::pair<QString, QString> TDataBox::SplitAddressPart(const QString& text) {
  const QString s = text.trimmed();
  const int blank = s.lastIndexOf(' ');
  const QString word = blank < 0 ? s : s.mid(blank + 1);
  TDbfTable* t = Lookup("Dbf_CLSocr", "SCName");
  if (t && !word.isEmpty() && word.size() <= 10 && t->Seek(Text::Lower(word).leftJustified(10, ' ')))
    return {blank < 0 ? QString() : s.left(blank).trimmed(), word};
  return {s, QString()};
}

// ------------------------------------------------------------ display texts

QString TDataBox::FioText(const TDbfTable& person) {
  const QString n1 = person.GetString("NAME1").trimmed(), n2 = person.GetString("NAME2").trimmed();
  // Example: FAM "Aaa", NAME1 "Bbb", NAME2 "Ccc" gives "Aaa B.C."; an empty NAME2 is padded to a
  // blank, giving "Aaa B. .".
  return person.GetString("FAM").trimmed() + ' ' + n1.left(1) + '.' + n2.left(1).leftJustified(1, ' ') + '.';
}

// FULLINFSET is read as up to 32 hex digits, i.e. 128 bits, with one block of 13 for each year
// from the mode's first year. Example: two years after it, mode 3 gives pos 29, read from byte 3
// (hex digits 6 and 7), bit 5 counted from the low end. A short text is padded with '0', so
// missing bits count as unset, and bad hex gives false.
bool TDataBox::CompletenessBit(const QString& fullInfSet, int mode, int year) {
  const int pos = (year - Codes::FirstYear(mode)) * 13 + mode;
  if (pos < 0 || pos >= 128) return false;
  const QString hex = fullInfSet.left(32).leftJustified(32, '0');
  bool ok = false;
  const int byte = hex.mid((pos / 8) * 2, 2).toInt(&ok, 16);
  return ok && ((byte >> (pos % 8)) & 1) != 0;
}

QString TDataBox::FlagsText() {
  TDbTable* pers = Table(kPersInfo);
  TDbTable* exp = Table("Dbf_ExpPack");
  if (!pers || !pers->IsOpen() || !exp || !exp->IsOpen() || pers->RecNo() == 0) return {};
  const int mode = cfg_.WorkMode;
  // For modes in the known range, visible pack rows win over the completeness bit; the pack table
  // is scoped to this person, year and mode group.
  if (mode >= Codes::kWorkModeFirst && mode <= Codes::kWorkModeLast && exp->VisibleCount() > 0)
    return QStringLiteral("ВД");
  return CompletenessBit(pers->GetString("FULLINFSET"), mode, cfg_.ReportYear) ? QString() : QStringLiteral("НД");
}

QString TDataBox::PackColumnText(const QString& column, const TDbfTable& t) {
  const QString c = column.toUpper();
  if (c == "DOCTYPENAME") return Codes::KindName(Codes::KindOfRecordName(t.GetString("DOCTYPE").trimmed()), false);
  if (c == "INFOTYPENAME") return Codes::InfoTypeText(int(t.GetInt("INFOTYPE")));
  if (c == "CORRTYPENAME") return Codes::CorrTypeText(int(t.GetInt("CORRTYPE")));
  if (c == "JOINTYPENAME") {
    const QString corr = Codes::CorrTypeText(int(t.GetInt("CORRTYPE")));
    return Codes::InfoTypeText(int(t.GetInt("INFOTYPE"))) + (corr.isEmpty() ? QString() : "/" + corr);
  }
  // LOADED adds 1 and SAVED adds 2: both set gives "3", neither gives "0".
  if (c == "STATUS") return QString::number(int(t.GetBool("LOADED")) + 2 * int(t.GetBool("SAVED")));
  if (c == "YEARQUART") return Codes::QuarterPeriodText(int(t.GetInt("INFOYEAR")), int(t.GetInt("QUART")));
  if (c == "PAYCHARGEVIEW") {
    TDbfTable* pc = Lookup("Dbf_PayCharges", "UniqNum");
    const qint64 id = t.GetInt("PayChargID");
    return pc && id != 0 && pc->Seek(id) ? QStringLiteral(" № ") + pc->GetString("PayNum") : QString();
  }
  if (c == "PAYCHARGEEXP") {
    // An untagged cursor in natural order, searched by expression for any pack with the same
    // charge id.
    TDbfTable* exp = Lookup("Dbf_ExpPack", QString());
    if (!exp) return {};
    return exp->LocateExpr(QStringLiteral("PayChargID = %1").arg(t.GetInt("PayChargID"))) ? QStringLiteral("ВД")
                                                                                           : QString();
  }
  // Unknown column names give an empty text.
  return {};
}
