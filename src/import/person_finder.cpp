#include "import/person_finder.h"

#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/data_box.h"

namespace {
constexpr int kNameWidth = 40;
constexpr int kPfWidth = 11;
}  // namespace

TPersonFinder::TPersonFinder(TDataBox& box) : view_(box.OpenSecondView(QStringLiteral("Dbf_PersInfo"))) {
  if (!view_) throw TKvError(QStringLiteral("Ошибка открытия файла PersInf.dbf"));
}

TPersonFinder::~TPersonFinder() = default;

QString TPersonFinder::PfDigits(const QString& text) {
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
  return view_->GetString(QStringLiteral("PFNUM")).trimmed() == d ? view_->RecNo() : 0;
}

quint32 TPersonFinder::ByNames(const QString& fam, const QString& name1, const QString& name2,
                               const std::optional<QDate>& birth, const QString* pfDigits) {
  const QString f = NameKey(fam), n1 = NameKey(name1), n2 = NameKey(name2);
  view_->SetTag(QStringLiteral("FIO"));
  const QString key = f.leftJustified(kNameWidth, QLatin1Char(' ')) + n1.leftJustified(kNameWidth, QLatin1Char(' ')) +
                      n2.leftJustified(kNameWidth, QLatin1Char(' '));
  if (!view_->Seek(QVariant(key), true)) {
    if (view_->Eof()) return 0;
  }
  for (; !view_->Eof(); view_->Next()) {
    if (NameKey(view_->GetString(QStringLiteral("FAM"))) != f ||
        NameKey(view_->GetString(QStringLiteral("NAME1"))) != n1 ||
        NameKey(view_->GetString(QStringLiteral("NAME2"))) != n2)
      break;
    if (birth && view_->GetDate(QStringLiteral("BIRTHDAY")) != *birth) continue;
    if (pfDigits && view_->GetString(QStringLiteral("PFNUM")).trimmed() != PfDigits(*pfDigits)) continue;
    return view_->RecNo();
  }
  return 0;
}
