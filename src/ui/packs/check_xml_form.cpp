/*
 * Shows the pack's XML and a waiting page, then starts the XML check on a worker thread the first
 * time the window is shown. When the check ends, control returns to the interface thread, which
 * reports errors and loads the report page. While running_ is set, the window refuses both Close
 * and Escape. The destructor waits for a worker that is still running, then deletes the temporary
 * XML and, when ticked, the report.
 */
#include "ui/packs/check_xml_form.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "packs/pack_check.h"
#include "platform/text.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "ui_check_xml_form.h"

namespace {
const QString kBusy = QStringLiteral("Идет проверка... Пожалуйста, дождитесь ее окончания.");
}

TCheckXMLForm::TCheckXMLForm(TDataBox& box, const QString& xmlFile, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TCheckXMLForm>()), box_(box), xmlFile_(xmlFile) {
  ui_->setupUi(this);
  // The waiting page of the checker, when the template folder has one.
  const QString page = TFolderRules::FindFile(box.Cfg().TemplatePath, QStringLiteral("CheckXML.HTM"));
  if (!page.isEmpty()) ui_->WB_Result->setSource(QUrl::fromLocalFile(page));
  QFile xml(xmlFile);
  if (xml.open(QIODevice::ReadOnly)) {
    // The file as the fund reads it: windows-1251.
    ui_->WB_Xml->setPlainText(Text::Decode(xml.readAll(), Text::TCodePage::Cp1251));
  }
  ui_->PC_Check->setCurrentWidget(ui_->TS_Result);
  ui_->L_FileName->setText(QStringLiteral("Файл: ") + QFileInfo(xmlFile).fileName());
  connect(ui_->BB_OpenInBrowser, &QPushButton::clicked, this, &TCheckXMLForm::OpenInBrowser);
  connect(ui_->BB_Close, &QPushButton::clicked, this, &TCheckXMLForm::reject);
}

TCheckXMLForm::~TCheckXMLForm() {
  if (worker_) {
    // The library cannot be stopped from outside; the window waits for it.
    worker_->wait();
    delete worker_;
  }
  if (ui_->CB_DelReport->isChecked() && !report_.isEmpty()) QFile::remove(report_);
  // The temporary XML copy is removed on every destruction, whether or not a check ran.
  QFile::remove(xmlFile_);
}

void TCheckXMLForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // started_ stops a repeated show from starting a second check. The zero-delay timer lets the
  // window paint before the worker starts.
  if (!started_) {
    started_ = true;
    QTimer::singleShot(0, this, &TCheckXMLForm::Start);
  }
}

void TCheckXMLForm::Start() {
  running_ = true;
  ui_->L_Wait->setVisible(true);
  const QString library = TPackCheck(box_).XmlLibrary();
  // The worker captures copies of the path and the pause instead of reading members from the other
  // thread.
  const QString file = xmlFile_;
  const int pause = pauseMs_;
  // worker_ owns the thread created here; Finished or the destructor joins it and deletes it.
  worker_ = QThread::create([this, library, file, pause] {
    const CheckXmlLibrary::TOutcome out = CheckXmlLibrary::Run(library, file, pause);
    // Back to the interface thread for everything the user sees.
    QMetaObject::invokeMethod(this, [this, out] { Finished(out); }, Qt::QueuedConnection);
  });
  worker_->start();
}

void TCheckXMLForm::Finished(const CheckXmlLibrary::TOutcome& outcome) {
  // This queued call runs only after the thread's function has posted it, so wait() has little or
  // nothing left to wait for.
  if (worker_) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
  }
  for (const QString& e : outcome.errors) box_.Io().Error(e);
  ui_->L_Wait->setVisible(false);
  report_ = outcome.reportPath;
  // Without an existing report file, the waiting page stays and the browser button keeps the state
  // it was given at setup.
  if (!report_.isEmpty() && QFileInfo::exists(report_)) {
    ui_->WB_Result->setSource(QUrl::fromLocalFile(report_));
    ui_->BB_OpenInBrowser->setEnabled(true);
  }
  ui_->PC_Check->setCurrentWidget(ui_->TS_Result);
  running_ = false;
  emit CheckFinished();
}

void TCheckXMLForm::OpenInBrowser() {
  if (!report_.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(report_));
}

void TCheckXMLForm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open while the worker still refers to it.
  if (running_) {
    box_.Io().Warning(kBusy);
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape and the Close button go through reject rather than closeEvent, so this check is needed as
// well.
void TCheckXMLForm::reject() {
  if (running_) {
    box_.Io().Warning(kBusy);
    return;
  }
  QDialog::reject();
}
