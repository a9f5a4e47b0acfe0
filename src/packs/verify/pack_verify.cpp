#include "packs/verify/pack_verify.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "exchange/text/record_catalogue.h"
#include "exchange/text/text_cut_watch.h"
#include "packs/pack_source.h"
#include "packs/verify/verify_checks.h"

namespace {

using P = TVerifyPack;

QString NameOf(const TRecord& r) {
  QStringList parts;
  for (const char* f : {"Surname", "FirstName", "Patronymic"})
    if (const QString s = P::Str(r, f).trimmed(); !s.isEmpty()) parts << s;
  return parts.join(QLatin1Char(' '));
}

// Text the reader cut to its width: the fund's format allows no more, and
// what was cut would be lost on loading. A whole field is an error; a part
// of an address, which the file carries composed, a warning.
void NoteCuts(TTextCutWatch& watch, const TVerifyDocument* doc, TVerifyNotes& notes) {
  for (const TTextCut& c : watch.Take()) notes.Add(c.part ? TVerifyGrade::Warning : TVerifyGrade::Error, doc, c.Text());
}

// What the reader added to its complaint since it was last looked at: the
// XML reader keeps every complaint of a file, one a line.
QString NewComplaint(const QString& now, QString& seen) {
  if (now == seen) return {};
  const QString added = now.startsWith(seen) ? now.mid(seen.size()) : now;
  seen = now;
  return added.simplified();
}

}  // namespace

namespace PackVerify {

TVerifyReport File(const QString& path, TVerifyLookups* lookups) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    TVerifyReport r;
    r.file = QFileInfo(path).fileName();
    TVerifyNotes(r).Error(nullptr, QStringLiteral("Не удалось открыть файл ") + path);
    return r;
  }
  return Bytes(f.readAll(), QFileInfo(path).fileName(), lookups);
}

TVerifyReport Bytes(const QByteArray& bytes, const QString& name, TVerifyLookups* lookups) {
  TVerifyReport report;
  report.file = name;
  TVerifyNotes notes(report);
  TTextCutWatch cuts;
  QString why;
  const std::unique_ptr<TPackSource> source = TPackSource::OpenBytes(bytes, name, &why);
  if (!source) {
    notes.Error(nullptr, QStringLiteral("Файл не прочитан как пачка: ") + why.simplified());
    return report;
  }
  TVerifyPack pack;
  pack.fileName = name;
  pack.xml = report.xml = source->IsXml();
  pack.version = source->Version();
  pack.kind = report.kind = source->Kind();
  TRecord r;
  if (source->Header(RecType::ZGLV, r)) pack.zglv = r;
  if (source->Header(RecType::RBTD, r)) pack.rbtd = r;
  if (source->Header(RecType::PACHK, r)) {
    pack.pachk = r;
    pack.year = TPackSource::ReportingYear(r);
    pack.quarter = int(P::Int(r, "Quarter"));
  }
  NoteCuts(cuts, nullptr, notes);
  QString seen;
  if (const QString e = NewComplaint(source->Error(), seen); !e.isEmpty()) notes.Error(nullptr, e);
  source->ReadPastBadValues();
  while (source->Next()) {
    TVerifyDocument doc;
    doc.node = source->Document();
    doc.number = int(pack.docs.size()) + 1;
    doc.insNum = P::Str(doc.node.record, "InsNum").trimmed();
    doc.name = NameOf(doc.node.record);
    pack.docs.push_back(std::move(doc));
    NoteCuts(cuts, &pack.docs.back(), notes);
    // Each value that could not be read, with its field; the reader's
    // complaint names the first of them again, without it.
    const QStringList bad = source->BadValues();
    for (const QString& b : bad) notes.Error(&pack.docs.back(), b);
    const QString e = NewComplaint(source->Error(), seen);
    pack.badValues = pack.badValues || !bad.isEmpty() || !e.isEmpty();
    const bool named = std::any_of(bad.begin(), bad.end(), [&e](const QString& b) { return b.startsWith(e); });
    if (!e.isEmpty() && !named) notes.Error(&pack.docs.back(), e);
  }
  if (const QString e = NewComplaint(source->Error(), seen); !e.isEmpty()) notes.Error(nullptr, e);
  report.read = true;
  report.documents = int(pack.docs.size());
  VerifyChecks::Format(pack, notes);
  if (lookups) VerifyChecks::Codes(pack, *lookups, notes);
  VerifyChecks::Persons(pack, notes);
  VerifyChecks::Periods(pack, notes);
  VerifyChecks::Sums(pack, lookups, notes);
  VerifyChecks::FileName(pack, notes);
  return report;
}

}  // namespace PackVerify
