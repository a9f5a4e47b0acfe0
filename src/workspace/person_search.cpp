#include "workspace/person_search.h"

#include "codes/yo_letters.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"

namespace Workspace {

TFindResult FindPerson(TDataBox& box, const TFindRequest& r, const std::function<bool(quint32)>& shown) {
  TFindResult out;
  QString tag;
  QVariant key;
  const QString clock = r.clockNum.trimmed();
  QString pf;
  for (QChar c : r.pfNum)
    if (c.isDigit()) pf += c;
  if (!clock.isEmpty()) {
    bool ok = false;
    const qint64 n = clock.toLongLong(&ok);
    tag = QStringLiteral("ClockNum");
    key = ok ? QVariant(n) : QVariant(clock);
  } else if (!pf.isEmpty()) {
    tag = QStringLiteral("PFNum");
    key = pf;
  } else if (!r.surname.trimmed().isEmpty()) {
    tag = QStringLiteral("FAM");
    // Names are kept in upper case; the typed text is a key, never an expression.
    key = r.surname.trimmed().toUpper();
  } else {
    box.Io().Beep();
    return out;
  }
  out.searched = true;
  auto view = box.OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  if (!view) return out;
  try {
    view->SetTag(tag);
    // A surname typed with Е finds one written with Ё and the other way
    // round; the spelling typed is tried first and stands when none hits.
    const QStringList spellings = tag == QStringLiteral("FAM") ? Codes::YoSpellings(key.toString()) : QStringList();
    for (const QString& s : spellings)
      if ((out.found = view->Seek(s, true))) break;
    if (!out.found) out.found = view->Seek(key, true);
    for (; !view->Eof(); view->Next()) {
      if (!shown || shown(view->RecNo())) {
        out.recNo = view->RecNo();
        break;
      }
    }
  } catch (const TKvError&) {
    out.found = false;
  }
  if (!out.found) box.Io().Beep();
  return out;
}

namespace {

// The distinct values of a field through its unique tag.
QStringList Distinct(TDataBox& box, const QString& field) {
  QStringList out;
  auto view = box.OpenSecondView(QStringLiteral("Dbf_PersInfo"));
  if (!view) return out;
  try {
    view->SetTag(field);
  } catch (const TKvError&) {
    return out;
  }
  const int f = view->FieldIndex(field);
  for (view->First(); !view->Eof(); view->Next()) {
    const QString v = view->GetString(f).trimmed();
    if (!v.isEmpty() && (out.isEmpty() || out.last() != v)) out << v;
  }
  return out;
}

}  // namespace

QStringList PersonSurnames(TDataBox& box) { return Distinct(box, QStringLiteral("FAM")); }
QStringList PersonOffices(TDataBox& box) { return Distinct(box, QStringLiteral("OFFICE")); }

}  // namespace Workspace
