#pragma once
// The printed forms of a forming run, every pack's after the last, into
// one PDF file (kvaris-cli's --pdf of pack and statement forming). A value
// that does not fit its box is named in the run's protocol by the engine.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/cli.h"
#include "documents/doc_forms.h"
#include "packs/pack_forming.h"
#include "platform/report/report_painter.h"
#include "storage/cfg_rec.h"
#include "storage/data_box.h"

class TPdfForms {
public:
  TPdfForms(TDataBox& box, const QString& file)
      : stream_(file, DocForms::PaintOptions(box)) {}
  void Attach(TFormingOptions& o) {
    o.printForms = true;
    o.countForms = true;
    o.printout = [this](const TPreparedReport& pages, const TFormedPack&) { stream_.Add(pages); };
  }
  void Finish() {
    if (stream_.PageCount() > 0) stream_.Finish();
  }

private:
  TReportPdfStream stream_;
};

// What a form printed alone reports: its sheets, and with --json also the
// values its boxes could not hold (the warning already named them).
inline void PrintedFormOut(TCliContext& ctx, const QString& pdf, int sheets, const QStringList& overflows) {
  if (ctx.json)
    ctx.out() << QJsonDocument(QJsonObject{{"pdf", pdf}, {"sheets", sheets},
                                           {"overflows", QJsonArray::fromStringList(overflows)}})
                     .toJson(QJsonDocument::Compact)
              << '\n';
  else
    ctx.out() << QStringLiteral("Листов: %1\n").arg(sheets);
}
