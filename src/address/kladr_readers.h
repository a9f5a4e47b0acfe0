#pragma once
// The two classifier readers of the program: the first serves the address
// fields of the tab shown, the second the actual address of the
// questionnaire. They are opened after the database when the classifier
// is in use; a failure asks whether to switch the classifier off.
#include "address/address_model.h"
#include "address/kladr_reader.h"

class TUserIo;
struct TCfgRec;

class TKladrReaders {
public:
  TKLADR& First() { return first_; }
  TKLADR& Second() { return second_; }
  bool IsOpen() const { return first_.IsOpen() && second_.IsOpen(); }

  // Does nothing (false) while the classifier is not in use. On failure
  // asks "Не удалось открыть КЛАДР.\r\nОтключить КЛАДР?"; Yes switches
  // cfg.ToUseKladr off. True when both readers are open.
  bool Open(TCfgRec& cfg, TUserIo& io);
  void Close();

  static TKladrSwitches SwitchesOf(const TCfgRec& cfg);

private:
  TKLADR first_, second_;
};
