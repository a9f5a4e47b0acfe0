#pragma once
// TQtUserIo: what core code says to the user, shown as message boxes over
// the main window; progress and status go to the window that shows them
// (the splash at start-up, then the main window's status bar). Escape
// pressed anywhere in the program during a long operation is noticed and
// reported by the next poll; the operation asks its own question.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/user_io.h"

// Where progress and status texts are shown.
class TProgressView {
public:
  virtual ~TProgressView() = default;
  virtual void ShowProgress(int percent) = 0;  // 0..100
  virtual void ShowStatus(const QString& text) = 0;
};

class TQtUserIo : public QObject, public TUserIo {
  Q_OBJECT
public:
  static const QString kCancelQuestion;  // "Прервать обработку данных ?"

  explicit TQtUserIo(QObject* parent = nullptr);
  ~TQtUserIo() override;

  // The window message boxes belong to; nullptr: the active window.
  void SetParentWindow(QWidget* w) { parent_ = w; }
  void SetProgressView(TProgressView* view) { view_ = view; }
  TProgressView* ProgressView() const { return view_; }
  // Forgets an Escape pressed before a long operation starts.
  void ClearCancel() { escape_ = false; }
  // The next question is whether to stop a run: its default answer is
  // "Нет", so that Enter never throws the rest of a run away.
  void StopQuestionNext() { stopQuestion_ = true; }

  void Error(const QString& text) override;
  void Warning(const QString& text) override;
  void Info(const QString& text) override;
  bool Ask(const QString& text, const QString& caption = QString()) override;
  // Clamps to 0..100 and lets the windows process pending events.
  void Progress(int percent) override;
  void Status(const QString& text) override;
  // Processes pending events; true once after each Escape pressed in the
  // window the run works in (an Escape that closes a window the run opened,
  // a print preview say, is that window's own). It asks nothing: the
  // caller asks whether to stop (kCancelQuestion for most runs), so the
  // user sees one question per Escape, with "Нет" as its default.
  bool CancelRequested() override;
  void Beep() override;
  QString ChooseOpenFile(const QString& caption, const QString& dir, const QString& filter) override;
  QString ChooseSaveFile(const QString& caption, const QString& dir, const QString& filter) override;
  QString ChooseFolder(const QString& caption, const QString& dir) override;

  // Filters like "Программы (*.exe)|*.exe|Все файлы (*.*)|*.*" in Qt's form.
  static QString QtFilter(const QString& filter);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* Parent() const;
  void Show(int icon, const QString& caption, const QString& text);

  QPointer<QWidget> parent_;
  TProgressView* view_ = nullptr;
  bool escape_ = false;
  bool stopQuestion_ = false;
  // The modal window when the run last polled (nullptr: none): an Escape
  // counts only there.
  QPointer<QWidget> runModal_;
  bool asking_ = false;
};
