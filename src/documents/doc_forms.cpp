/*
 * Lets the report engine read a document. TDocReportSource answers named values from the
 * document's form, inventory or list, and answers data sets as rows; inside a data band, the
 * current row of the set opened last wins. TFormTemplates reads each template once per run. The
 * DocForms functions join these: PrepareCurrent puts the document on the current person, prepares
 * the form between BeforeForm and AfterForm, and records its sheet count. The overflow helpers
 * measure values against their boxes only under a graphical application.
 */
#include "documents/doc_forms.h"

#include <QGuiApplication>
#include <QHash>

#include "documents/pf_doc.h"
#include "platform/error.h"
#include "platform/report/report_locator.h"
#include "platform/report/report_preparer.h"
#include "platform/shipped_files.h"
#include "platform/user_io.h"
#include "storage/cfg_rec.h"
#include "storage/data_box.h"

// An in-memory data set; before First and past the last row there is no current row (index -1).
class TDocReportSource::TRows : public TReportDataSet {
public:
  explicit TRows(std::vector<TFormRow> rows) : rows_(std::move(rows)) {}
  int Count() override { return int(rows_.size()); }
  bool First() override { return Move(0); }
  bool Next() override { return Move(current_ + 1); }
  const TFormRow* Current() const { return current_ >= 0 ? &rows_[size_t(current_)] : nullptr; }

private:
  bool Move(int i) {
    // Past the end the index becomes -1, so Next on the last row returns false and Current gives
    // null. First on an empty list does the same.
    current_ = i < int(rows_.size()) ? i : -1;
    return current_ >= 0;
  }
  std::vector<TFormRow> rows_;
  int current_ = -1;
};

namespace {

// A template's value names as the rows keep them (lower case), worked out
// once per name for all forms; the names are the templates' own, so few.
const QString& LowerName(const QString& name) {
  // Each thread keeps its own cache, with no locking. Past 4096 entries the cache is emptied
  // rather than grown.
  thread_local QHash<QString, QString> known;
  auto it = known.constFind(name);
  if (it != known.constEnd()) return *it;
  if (known.size() > 4096) known.clear();
  // The reference points into the hash and lasts only until the next insert or clear, so callers
  // use it at once.
  return *known.insert(name, name.toLower());
}

QString Text(const QVariant& v) {
  // Doubles print with two decimals, e.g. 1234.5 → "1234.50"; other types use QVariant's own text.
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'f', 2);
  return v.toString();
}

}  // namespace

TDocReportSource::TDocReportSource(TPFDoc& doc, TWhich which) : doc_(doc), which_(which) {}
TDocReportSource::~TDocReportSource() = default;

QString TDocReportSource::Value(const QString& name) {
  // Inside a data band the row's own values win.
  if (active_)
    if (const TFormRow* row = active_->Current()) {
      // Rows keep their names in lower case; a name already so needs no copy.
      auto it = row->find(name);
      if (it == row->end()) {
        const QString& lower = LowerName(name);
        // A name already in lower case is not looked up twice.
        if (lower != name) it = row->find(lower);
      }
      if (it != row->end()) return it.value();
    }
  QVariant v;
  bool known = false;
  switch (which_) {
    case kForm: known = doc_.FormValue(name, v); break;
    case kInventory: known = doc_.InventoryValue(name, v); break;
    case kList: known = doc_.ListValue(name, v); break;
  }
  // Unknown names print empty.
  return known ? Text(v) : QString();
}

TReportDataSet* TDocReportSource::DataSet(const QString& name) {
  // Every call makes a new set kept in sets_, so pointers handed out earlier stay valid while the
  // source lives. List sources ignore the name and give the list rows.
  std::vector<TFormRow> rows = which_ == kList ? doc_.ListRows() : doc_.FormRows(name);
  sets_.push_back(std::make_unique<TRows>(std::move(rows)));
  active_ = sets_.back().get();
  return active_;
}

TReportTemplatePtr TFormTemplates::Get(const QString& chosen, const QString& kindFile) {
  const QString key = chosen.isEmpty() ? kindFile : chosen;
  // An empty key throws before any lookup. Otherwise the template is cached under whichever name
  // was used.
  if (key.isEmpty()) throw TKvError(QStringLiteral("Не задан шаблон формы"));
  const auto it = loaded_.constFind(key);
  if (it != loaded_.constEnd()) return *it;
  // A chosen template is read from its own path; the kind's file is searched for in the folders.
  TReportTemplatePtr t = chosen.isEmpty() ? ReportLocator::Load(kindFile, folders_) : TReportTemplate::Load(chosen);
  loaded_.insert(key, t);
  return t;
}

namespace DocForms {

QStringList TemplateFolders(TDataBox& box) {
  return QStringList{box.Cfg().TemplatePath} + ShippedFiles::Folders(box.Cfg().ProgramFolder);
}

TPreparedReport PrepareForm(TPFDoc& doc, const QStringList& folders) {
  TFormTemplates templates(folders);
  return PrepareForm(doc, templates);
}

TPreparedReport PrepareForm(TPFDoc& doc, TFormTemplates& templates) {
  const int index = doc.FormIndex();
  TDocReportSource source(doc, TDocReportSource::kForm);
  return ReportPreparer::Prepare(templates.Get(doc.FormTemplate(index), doc.FormFileName(index)), source);
}

TPreparedReport PrepareCurrent(TPFDoc& doc, const QStringList& folders) {
  // Builds an order of the current person alone and goes to its start. Without a current person
  // nothing is prepared.
  doc.BuildSingleOrder();
  doc.Order().First();
  if (!doc.GoToCurrent()) throw TKvError(QStringLiteral("Не выбрано застрахованное лицо"));
  // Group key, types and pack counters are set as at the start of a pack, before BeforeForm.
  doc.RememberGroupKey();
  doc.ResetTypes();
  doc.ResetPackCounters();
  doc.BeforeForm();
  TPreparedReport form;
  try {
    form = PrepareForm(doc, folders);
  } catch (...) {
    doc.AfterForm();
    throw;
  }
  doc.AfterForm();
  // The sheet count comes from the prepared pages.
  doc.SetSheetsOfDocument(form.PageCount());
  return form;
}

TPreparedReport PrepareInventory(TPFDoc& doc, const QStringList& folders) {
  TFormTemplates templates(folders);
  return PrepareInventory(doc, templates);
}

TPreparedReport PrepareList(TPFDoc& doc, const QStringList& folders) {
  TFormTemplates templates(folders);
  return PrepareList(doc, templates);
}

TPreparedReport PrepareInventory(TPFDoc& doc, TFormTemplates& templates) {
  TDocReportSource source(doc, TDocReportSource::kInventory);
  // Falls back to ADV61.frf here, and to List.frf for the list, when the document sets no
  // template.
  return ReportPreparer::Prepare(templates.Get(doc.InventoryTemplate(), QStringLiteral("ADV61.frf")), source);
}

TPreparedReport PrepareList(TPFDoc& doc, TFormTemplates& templates) {
  TDocReportSource source(doc, TDocReportSource::kList);
  return ReportPreparer::Prepare(templates.Get(doc.ListTemplate(), QStringLiteral("List.frf")), source);
}

TReportPaintOptions PaintOptions(TDataBox& box) {
  return {box.Cfg().PrintFontName, box.Cfg().PrintFontDeltaSize};
}

QStringList Overflows(TDataBox& box, const TPreparedReport& pages) {
  // Without a QGuiApplication text cannot be measured, so a console run reports nothing.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  return ReportFit::Overflows(pages, PaintOptions(box));
}

QStringList WarnOverflows(TDataBox& box, const TPreparedReport& pages) {
  const QStringList lines = Overflows(box, pages);
  // No warning when every value fits.
  if (lines.isEmpty()) return lines;
  box.Io().Warning(QStringLiteral("Не все значения помещаются в поля формы; они напечатаны за границами полей:\n") +
                   lines.join(QLatin1Char('\n')));
  return lines;
}

}  // namespace DocForms
