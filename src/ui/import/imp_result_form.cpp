/*
 * Shows the report lines, joined by newlines, in a text box. Close accepts the dialog. The save
 * button asks for a path and passes it to SaveTo, which writes the shown text.
 */
#include "ui/import/imp_result_form.h"

#include <QFile>

#include "platform/text.h"
#include "platform/user_io.h"
#include "ui_imp_result_form.h"

TFm_ImpResult::TFm_ImpResult(const QStringList& lines, TUserIo& io, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFm_ImpResult>()), io_(io) {
  ui_->setupUi(this);
  ui_->ME_Report->setPlainText(lines.join(QLatin1Char('\n')));
  connect(ui_->BB_Close, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->BB_SaveReport, &QPushButton::clicked, this, [this] {
    const QString path = io_.ChooseSaveFile(QStringLiteral("Сохранить отчет"), QString(),
                                            QStringLiteral("Текстовые файлы (*.txt)|*.txt"));
    if (!path.isEmpty()) SaveTo(path);
  });
}

TFm_ImpResult::~TFm_ImpResult() = default;

bool TFm_ImpResult::SaveTo(const QString& path) {
  QFile f(path);
  // The program's own code page, as its other text files.
  const QByteArray bytes =
      Text::Encode(ui_->ME_Report->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")), Text::TCodePage::Cp1251);
  // A short write counts as a failure, just like a failed open. In both cases the error is shown
  // and the report stays on screen.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    io_.Error(QStringLiteral("Ошибка"));
    return false;
  }
  return true;
}
