/*
 * Looks persons up in a second view of PersInf.dbf by PFNUM, clock number or names. Each lookup
 * seeks through one of the view's named tags and then checks the fields of the record it lands on,
 * so a near miss is not returned. A name search that fails through the index falls back to a map
 * of records whose stored names differ from their upper-case keys; the map is built on first need.
 * Each lookup changes the view's tag and cursor and returns only a record number.
 */
#include "import/person_finder.h"

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/data_box.h"

namespace {
constexpr int kNameWidth = 40;
constexpr int kPfWidth = 11;

QString NamesKey(const QString& f, const QString& n1, const QString& n2) {
  // The 0x1F between the parts keeps ("AB", "C") apart from ("A", "BC"), as long as no name holds
  // that character.
  return f + QChar(0x1F) + n1 + QChar(0x1F) + n2;
}
}  // namespace

TPersonFinder::TPersonFinder(TDataBox& box) : view_(box.OpenSecondView(QStringLiteral("Dbf_PersInfo"))) {
  // Without the view no lookup can work, so construction throws.
  if (!view_) throw TKvError(QStringLiteral("Ошибка открытия файла PersInf.dbf"));
}

TPersonFinder::~TPersonFinder() = default;

QString TPersonFinder::PfDigits(const QString& text) {
  // Only the ASCII digits 0–9 are kept: "123-456-789 01" gives "12345678901".
  QString d;
  for (QChar c : text)
    if (c.unicode() >= '0' && c.unicode() <= '9') d += c;
  return d.left(kPfWidth);
}

QString TPersonFinder::NameKey(const QString& text) { return Text::Upper(text.trimmed()).left(kNameWidth); }

quint32 TPersonFinder::ByPfNum(const QString& digits) {
  const QString d = PfDigits(digits);
  if (d.isEmpty()) return 0;
  view_->SetTag(QStringLiteral("PFNum"));
  // The key padded to the field's width: a shorter number must not find
  // a longer one that starts with it.
  if (!view_->Seek(QVariant(d.leftJustified(kPfWidth, QLatin1Char(' '))))) return 0;
  // The trimmed PFNUM must equal the digits exactly; otherwise the result is 0 even though the
  // seek found a record.
  return view_->GetString(QStringLiteral("PFNUM")).trimmed() == d ? view_->RecNo() : 0;
}

quint32 TPersonFinder::ByClockNum(qint64 clockNum) {
  if (clockNum == 0) return 0;
  view_->SetTag(QStringLiteral("ClockNum"));
  if (!view_->Seek(QVariant(clockNum))) return 0;
  return view_->GetInt("CLOCKNUM") == clockNum ? view_->RecNo() : 0;
}

bool TPersonFinder::Matches(const QString& f, const QString& n1, const QString& n2, const std::optional<QDate>& birth,
                            const QString* pfDigits) const {
  if (NameKey(view_->GetString("FAM")) != f || NameKey(view_->GetString("NAME1")) != n1 ||
      NameKey(view_->GetString("NAME2")) != n2)
    return false;
  if (birth && view_->GetDate("BIRTHDAY") != *birth) return false;
  if (pfDigits && view_->GetString("PFNUM").trimmed() != PfDigits(*pfDigits)) return false;
  return true;
}

void TPersonFinder::IndexMixedCase() {
  // The flag is set before the walk, so the map is built at most once per finder.
  mixedIndexed_ = true;
  view_->SetTag(QString());
  const int fam = view_->FieldIndex("FAM"), name1 = view_->FieldIndex("NAME1"), name2 = view_->FieldIndex("NAME2");
  for (view_->First(); !view_->Eof(); view_->Next()) {
    const QString f = view_->GetString(fam), n1 = view_->GetString(name1), n2 = view_->GetString(name2);
    const QString kf = NameKey(f), k1 = NameKey(n1), k2 = NameKey(n2);
    if (kf == f && k1 == n1 && k2 == n2) continue;  // the index finds it
    mixed_[NamesKey(kf, k1, k2)].push_back(view_->RecNo());
  }
}

quint32 TPersonFinder::ByNames(const QString& fam, const QString& name1, const QString& name2,
                               const std::optional<QDate>& birth, const QString* pfDigits) {
  const QString f = NameKey(fam), n1 = NameKey(name1), n2 = NameKey(name2);
  view_->SetTag(QStringLiteral("FIO"));
  const QString key = f.leftJustified(kNameWidth, QLatin1Char(' ')) + n1.leftJustified(kNameWidth, QLatin1Char(' ')) +
                      n2.leftJustified(kNameWidth, QLatin1Char(' '));
  // Even without an exact hit, the view is walked from where it stands. The loop stops at the
  // first record whose names differ from the key.
  if (view_->Seek(QVariant(key), true) || !view_->Eof()) {
    for (; !view_->Eof(); view_->Next()) {
      if (NameKey(view_->GetString("FAM")) != f || NameKey(view_->GetString("NAME1")) != n1 ||
          NameKey(view_->GetString("NAME2")) != n2)
        break;
      if (Matches(f, n1, n2, birth, pfDigits)) return view_->RecNo();
    }
  }
  // Stored in mixed case: the index keeps such names apart from the
  // upper-case ones. Each hit is read again, as the run may have changed
  // the person since.
  if (!mixedIndexed_) IndexMixedCase();
  const auto it = mixed_.constFind(NamesKey(f, n1, n2));
  if (it == mixed_.constEnd()) return 0;
  for (quint32 recNo : *it) {
    // A record that can no longer be reached, or that is deleted, is skipped.
    if (!view_->GoTo(recNo) || view_->IsDeleted()) continue;
    if (Matches(f, n1, n2, birth, pfDigits)) return recNo;
  }
  return 0;
}
