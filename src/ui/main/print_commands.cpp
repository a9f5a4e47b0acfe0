/*
 * Registers the main window's print commands, each of which ends in a report preview.
 * MM_PrintIndSv prepares the current work mode's document for the report year. Each MM_Blank<form>
 * item loads that form's empty template. Both run inside Guarded, so a TKvError shows its text
 * through the data box's user interface and the command ends.
 */
#include "ui/main/print_commands.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

#include "codes/work_modes.h"
#include "documents/doc_factory.h"
#include "documents/doc_forms.h"
#include "documents/pf_doc.h"
#include "platform/error.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_locator.h"
#include "platform/report/report_preparer.h"
#include "platform/report/report_source.h"
#include "storage/data_box.h"
#include "ui/common/report_preview.h"
#include "ui/main/main_form.h"

namespace {

void PreviewCurrentDocument(TMainForm& main, TDataBox& box) {
  const int mode = box.WorkMode();
  // The register of additional contributions is printed with its pack.
  if (!DocFactory::HasMode(mode) || mode == Codes::kModeDSV3) {
    box.Io().Info(QStringLiteral("Печатная форма документа этого режима пока не подготавливается."));
    return;
  }
  std::unique_ptr<TPFDoc> doc = DocFactory::ForMode(box, mode, false);
  // Both the calculation year and the information year are the report year, and the date made is
  // the moment of printing.
  doc->SetCalcYear(box.ReportYear());
  doc->SetInfoYear(box.ReportYear());
  doc->SetDateMade(QDateTime::currentDateTime());
  const TPreparedReport form = DocForms::PrepareCurrent(*doc, DocForms::TemplateFolders(box));
  // Overflow warnings are given before the preview opens.
  DocForms::WarnOverflows(box, form);
  PreviewReport(form, DocForms::PaintOptions(box), main.windowTitle(), &main);
}

// The preview is titled with the form's name as the menu gives it.
void PreviewEmptyForm(TMainForm& main, TDataBox& box, const QString& name, const QString& title) {
  // The template file is the form name plus "EMP.frf", for example "ADV1EMP.frf", searched for in
  // the template folders. The empty source leaves every field unfilled.
  const TReportTemplatePtr t = ReportLocator::Load(name + QStringLiteral("EMP.frf"), DocForms::TemplateFolders(box));
  TMapReportSource none;
  PreviewReport(ReportPreparer::Prepare(t, none), DocForms::PaintOptions(box), title, &main);
}

// Errors end the command with their message, never the program.
template <typename F>
void Guarded(TDataBox& box, F&& f) {
  try {
    f();
  } catch (const TKvError& e) {
    box.Io().Error(e.Text());
  }
}

}  // namespace

void RegisterPrintCommands(TMainForm& main, TDataBox& box) {
  main.SetCommand(QStringLiteral("MM_PrintIndSv"),
                  [&main, &box] { Guarded(box, [&] { PreviewCurrentDocument(main, box); }); });
  // The sub-menu is usable; each of its items prints its own form.
  main.SetCommand(QStringLiteral("MM_Blank"), [] {});
  for (const char* name : {"ADV1", "ADV2", "ADV3", "ADV11", "SZV41", "SZV42", "SZVK", "DSV1", "ADV61"}) {
    const QString form = QString::fromLatin1(name);
    // Forms with no matching action in the menu are skipped.
    if (QAction* a = main.findChild<QAction*>(QStringLiteral("MM_Blank") + form))
      QObject::connect(a, &QAction::triggered, &main,
                       [&main, &box, form, a] {
                         // The '&' accelerator marks are removed so they do not appear in the
                         // preview title.
                         const QString title = a->text().remove(QLatin1Char('&'));
                         Guarded(box, [&] { PreviewEmptyForm(main, box, form, title); });
                       });
  }
}
