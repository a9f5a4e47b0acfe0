#pragma once
// The printed forms of a document kind through the report engine: the
// document's form, the pack's inventory ADV-6-1 and the list of insured
// persons, each prepared from its template with the document answering the
// named values. Preparing tells the number of sheets.
#include <QHash>
#include <QStringList>

#include "platform/report/prepared_report.h"
#include "platform/report/report_fit.h"
#include "platform/report/report_source.h"

class TDataBox;
class TPFDoc;

// Answers a template's values and data sets from a document.
class TDocReportSource : public TReportSource {
public:
  enum TWhich { kForm, kInventory, kList };
  TDocReportSource(TPFDoc& doc, TWhich which);
  ~TDocReportSource() override;
  QString Value(const QString& name) override;
  TReportDataSet* DataSet(const QString& name) override;

private:
  class TRows;
  TPFDoc& doc_;
  TWhich which_;
  std::vector<std::unique_ptr<TRows>> sets_;
  TRows* active_ = nullptr;
};

// The templates of one run, each file found and read once.
class TFormTemplates {
public:
  explicit TFormTemplates(QStringList folders) : folders_(std::move(folders)) {}
  const QStringList& Folders() const { return folders_; }
  // A template set on the document (`chosen`) wins over the kind's file in
  // the folders. Throws TKvError as ReportLocator::Load does, and "Не задан
  // шаблон формы" when neither is given.
  TReportTemplatePtr Get(const QString& chosen, const QString& kindFile);

private:
  QStringList folders_;
  QHash<QString, TReportTemplatePtr> loaded_;
};

namespace DocForms {
// The settings' templates folder, then the program's folder.
QStringList TemplateFolders(TDataBox& box);
// The current printed form (form index of the document) of the current
// person; called between BeforeForm and AfterForm. A template set on the
// document wins over the kind's file in the folders. Throws TKvError
// ("Не найден шаблон формы:\n" …) when there is none.
TPreparedReport PrepareForm(TPFDoc& doc, const QStringList& folders);
// The whole step for the current person of the source table alone:
// the document's group codes, BeforeForm, the form, AfterForm.
TPreparedReport PrepareCurrent(TPFDoc& doc, const QStringList& folders);
TPreparedReport PrepareInventory(TPFDoc& doc, const QStringList& folders);
TPreparedReport PrepareList(TPFDoc& doc, const QStringList& folders);
// The same over the templates of a run.
TPreparedReport PrepareForm(TPFDoc& doc, TFormTemplates& templates);
TPreparedReport PrepareInventory(TPFDoc& doc, TFormTemplates& templates);
TPreparedReport PrepareList(TPFDoc& doc, TFormTemplates& templates);

// The print font of the settings.
TReportPaintOptions PaintOptions(TDataBox& box);
// One line per value of `pages` that does not fit its box even wrapped at
// the least size ("Лист N: не помещается в поле формы: …"). Empty without
// a graphical subsystem, where nothing can be measured.
QStringList Overflows(TDataBox& box, const TPreparedReport& pages);
// A form printed alone names those values to the user in a warning, as a
// pack's protocol names them: a form never goes out cut without a word.
// The lines warned of; empty when every value fits.
QStringList WarnOverflows(TDataBox& box, const TPreparedReport& pages);
}  // namespace DocForms
