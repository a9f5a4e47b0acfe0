#pragma once
// Everything core code says to or asks of the user goes through TUserIo.
// The window, the console program and the tests each implement it.
#include <QString>

class TUserIo {
public:
  virtual ~TUserIo() = default;

  virtual void Error(const QString& text) = 0;
  virtual void Warning(const QString& text) = 0;
  virtual void Info(const QString& text) = 0;
  // A Yes/No question; true means Yes.
  virtual bool Ask(const QString& text, const QString& caption = QString()) = 0;

  // Long operations: percent 0..100 and a status line.
  virtual void Progress(int percent) = 0;
  virtual void Status(const QString& text) = 0;
  // True once the user pressed Escape since the last call.
  virtual bool CancelRequested() = 0;
  virtual void Beep() = 0;

  // Choosers return an empty string when the user cancels.
  virtual QString ChooseOpenFile(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
  virtual QString ChooseSaveFile(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
  virtual QString ChooseFolder(const QString& caption, const QString& dir) = 0;
};

// A TUserIo that says nothing and answers No; for work that must not ask.
class TSilentUserIo : public TUserIo {
public:
  void Error(const QString&) override {}
  void Warning(const QString&) override {}
  void Info(const QString&) override {}
  bool Ask(const QString&, const QString&) override { return false; }
  void Progress(int) override {}
  void Status(const QString&) override {}
  bool CancelRequested() override { return false; }
  void Beep() override {}
  QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
  QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
  QString ChooseFolder(const QString&, const QString&) override { return {}; }
};
