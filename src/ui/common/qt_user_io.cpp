/*
 * Carries out the program's user input and output with Qt: message boxes, yes/no questions, file
 * choosers, the beep, and progress and status passed to view_. An application-wide event filter
 * notes an Escape press in the modal window that the last Progress or CancelRequested call
 * recorded, as long as no box of this object is open. CancelRequested gives that note out once and
 * sets stopQuestion_, so that the next Ask opens with No as its default; Progress clears
 * stopQuestion_ again. Both run pending events, leaving out socket notifiers, so that keys reach
 * the filter during a long run.
 */
#include "ui/common/qt_user_io.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

const QString TQtUserIo::kCancelQuestion = QStringLiteral("Прервать обработку данных ?");

TQtUserIo::TQtUserIo(QObject* parent) : QObject(parent) {
  if (qApp) qApp->installEventFilter(this);
}

TQtUserIo::~TQtUserIo() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TQtUserIo::eventFilter(QObject* watched, QEvent* event) {
  // Only noted; the window's own Escape handling still runs.
  if (event->type() == QEvent::KeyPress && !asking_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      QApplication::activeModalWidget() == runModal_.data())
    escape_ = true;
  return QObject::eventFilter(watched, event);
}

QWidget* TQtUserIo::Parent() const {
  // An explicitly set parent_ is used first; otherwise boxes and file dialogs open over whatever
  // window is active.
  if (parent_) return parent_;
  return QApplication::activeWindow();
}

void TQtUserIo::Show(int icon, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Icon(icon), caption, text, QMessageBox::Ok, Parent());
  box.setObjectName(QStringLiteral("MessageBox"));
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  // asking_ is raised for as long as the box runs its own event loop.
  asking_ = true;
  box.exec();
  asking_ = false;
}

void TQtUserIo::Error(const QString& text) { Show(QMessageBox::Critical, QStringLiteral("Ошибка"), text); }
void TQtUserIo::Warning(const QString& text) { Show(QMessageBox::Warning, QStringLiteral("Предупреждение"), text); }
void TQtUserIo::Info(const QString& text) { Show(QMessageBox::Information, QStringLiteral("Информация"), text); }

bool TQtUserIo::Ask(const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Question, caption.isEmpty() ? QStringLiteral("Подтверждение") : caption, text,
                  QMessageBox::Yes | QMessageBox::No, Parent());
  box.setObjectName(QStringLiteral("MessageBox"));
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("BB_Yes"));
  box.button(QMessageBox::No)->setObjectName(QStringLiteral("BB_No"));
  // Only the first question after a reported Escape opens with No as its default, because the flag
  // is cleared as it is read.
  box.setDefaultButton(std::exchange(stopQuestion_, false) ? QMessageBox::No : QMessageBox::Yes);
  asking_ = true;
  const int answer = box.exec();
  asking_ = false;
  return answer == QMessageBox::Yes;
}

void TQtUserIo::Progress(int percent) {
  // Values out of range are clamped, so 120 shows as 100 and -5 as 0.
  percent = std::clamp(percent, 0, 100);
  if (view_) view_->ShowProgress(percent);
  // The modal widget is recorded so that later Escape presses count only in the window the run
  // works under.
  runModal_ = QApplication::activeModalWidget();
  stopQuestion_ = false;
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

void TQtUserIo::Status(const QString& text) {
  if (view_) view_->ShowStatus(text);
}

bool TQtUserIo::CancelRequested() {
  runModal_ = QApplication::activeModalWidget();
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
  // Only reports the key: the run asks its own question ("Прервать
  // обработку данных ?", "Прервать загрузку пачки ?"), once.
  const bool escape = std::exchange(escape_, false);
  stopQuestion_ = escape;
  return escape;
}

void TQtUserIo::Beep() { QApplication::beep(); }

QString TQtUserIo::QtFilter(const QString& filter) {
  // "Name|pattern|Name|pattern" -> "Name (pattern);;Name (pattern)".
  const QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString pattern = QString(parts[i + 1]).replace(';', ' ');
    out << (parts[i].contains(pattern) ? parts[i] : parts[i] + " (" + pattern + ")");
  }
  return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

QString TQtUserIo::ChooseOpenFile(const QString& caption, const QString& dir, const QString& filter) {
  return QFileDialog::getOpenFileName(Parent(), caption, dir, QtFilter(filter));
}

QString TQtUserIo::ChooseSaveFile(const QString& caption, const QString& dir, const QString& filter) {
  return QFileDialog::getSaveFileName(Parent(), caption, dir, QtFilter(filter));
}

QString TQtUserIo::ChooseFolder(const QString& caption, const QString& dir) {
  return QFileDialog::getExistingDirectory(Parent(), caption, dir);
}
