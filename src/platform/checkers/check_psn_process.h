#pragma once
// TCheckPsnProcess: one run of the text-format checker as a child process.
// The program and its arguments go to the system as a list; no shell sees
// them. The run ends by itself (Finished is called with the exit code on
// the thread that started it) or is stopped by the user.
#include <QObject>
#include <QProcess>
#include <functional>

#include "platform/checkers/check_psn_call.h"

class TCheckPsnProcess : public QObject {
public:
  explicit TCheckPsnProcess(QObject* parent = nullptr);
  ~TCheckPsnProcess() override;

  // Starts the run; false with the system's reason in error.
  bool Start(const TCheckPsnCall& call, QString* error);
  bool Running() const;
  // Ends a run that is going; false when it could not be ended (it had
  // ended already, for one).
  bool Terminate();
  // Waits for the end (the command line); msecs -1: as long as it takes.
  // Returns the exit code, or nullopt when it did not end normally.
  std::optional<int> Wait(int msecs = -1);

  // Called when the run ends on its own, with the exit code.
  std::function<void(int exitCode)> finished;

private:
  QProcess process_;
  bool stopping_ = false;
};
