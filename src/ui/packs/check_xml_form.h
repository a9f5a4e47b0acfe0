#pragma once
// TCheckXMLForm ("Проверка файлов, выгруженных в XML-формате (Версия
// 7.00)"): hands an XML pack file to the XML checker's library on a worker
// thread while the window waits, then shows the checker's HTML report (and
// the file itself on the second page). The window cannot be closed while
// the check runs. The report can be opened in the system's browser.
#include <QDialog>
#include <QThread>
#include <memory>

#include "platform/checkers/check_xml_library.h"

class TDataBox;

namespace Ui {
class TCheckXMLForm;
}

class TCheckXMLForm : public QDialog {
  Q_OBJECT
public:
  // xmlFile: the temporary copy, deleted when the window goes.
  TCheckXMLForm(TDataBox& box, const QString& xmlFile, QWidget* parent = nullptr);
  ~TCheckXMLForm() override;

  // The pause the library is given (1 second; tests pass 0).
  void SetPause(int msecs) { pauseMs_ = msecs; }
  bool Running() const { return running_; }
  QString ReportPath() const { return report_; }
  // Opens the report in the system's browser.
  void OpenInBrowser();

signals:
  void CheckFinished();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void Start();
  void Finished(const CheckXmlLibrary::TOutcome& outcome);

  std::unique_ptr<Ui::TCheckXMLForm> ui_;
  TDataBox& box_;
  QString xmlFile_;
  QString report_;
  QThread* worker_ = nullptr;
  bool running_ = false;
  bool started_ = false;
  int pauseMs_ = 1000;
};
