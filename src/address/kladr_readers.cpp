/*
 * Keeps two independent classifier readers opened on the same configured folder, with the codes
 * folder as the fallback for socrbase.dbf; both must open or both are closed again. SwitchesOf
 * copies the classifier flags from the configuration.
 */
#include "address/kladr_readers.h"

#include "platform/user_io.h"
#include "storage/cfg_rec.h"

bool TKladrReaders::Open(TCfgRec& cfg, TUserIo& io) {
  Close();
  if (!cfg.ToUseKladr) return false;
  // Closing first means a reopen starts clean; the second reader is tried only when the first
  // opened.
  if (first_.Open(cfg.KladrPath, cfg.CodesPath) && second_.Open(cfg.KladrPath, cfg.CodesPath)) return true;
  Close();
  // Yes only switches the classifier off in cfg; the call returns false either way.
  if (io.Ask(QStringLiteral("Не удалось открыть КЛАДР.\r\nОтключить КЛАДР?"))) cfg.ToUseKladr = false;
  return false;
}

void TKladrReaders::Close() {
  first_.Close();
  second_.Close();
}

TKladrSwitches TKladrReaders::SwitchesOf(const TCfgRec& cfg) {
  TKladrSwitches s;
  s.substByIndex = cfg.SubstByIndex;
  s.autoSubstIndex = cfg.AutoSubstIndex;
  s.diffHighlight = cfg.DiffHighlight;
  s.substIfEmpty = cfg.SubstIfEmpty;
  s.minSubst = cfg.MinSubst;
  s.noScopes = cfg.NoScopes;
  s.displayNamesInIndexSubst = cfg.DisplayNamesInIndexSubst;
  return s;
}
