#pragma once
// TPackCheck: what the packs window and `kvaris-cli pack check` share when
// a pack's stored file goes to the fund's checker: whether the checker is
// connected, the copy of the file in the temporary folder, how CheckPSN is
// called, what its exit code means, and what happens after its report was
// shown. Messages go through TUserIo.
#include <QString>
#include <optional>

#include "packs/pack_registry.h"
#include "packs/verify/verify_finding.h"
#include "platform/checkers/check_psn_call.h"

class TDataBox;

class TPackCheck {
public:
  explicit TPackCheck(TDataBox& box);

  // An XML pack: its file name ends in ".XML" in any case.
  static bool IsXml(const TPackRow& pack);

  // Steps before a checker runs: the checker of the pack's format is
  // connected (UseCheckPSN/UseCheckXML and an existing program), there are
  // packs, the row has a file, and the file is written anew into the
  // temporary folder. Returns that copy; nullopt after the message.
  std::optional<QString> Prepare(const std::optional<TPackRow>& pack);

  // Whether the fund's checker of that format is connected (its Use… flag
  // and an existing program).
  bool CheckerConnected(bool xml) const;
  // The built-in check of the pack's stored file, for when no checker of
  // the fund is connected: the same refusals as Prepare but the checker's,
  // then the report written into the temporary folder (cp866 lines, in
  // the shape of CheckPSN's) as the last report. Returns its path, and the
  // findings through `report`; nullopt after the message.
  std::optional<QString> VerifyStored(const std::optional<TPackRow>& pack, TVerifyReport* report = nullptr);

  // The CheckPSN call for a copy made by Prepare.
  TCheckPsnCall PsnCall(const QString& tempFile) const;
  // The end of a CheckPSN run: true when its report is to be shown; false
  // after the error of its exit code (the temporary copy then stays).
  bool PsnFinished(int exitCode);
  // After the report window closed: the report becomes the last one (when
  // it exists) and the temporary copy goes.
  void PsnReportShown(const QString& reportPath, const QString& tempFile);

  // The XML checker's library for the configured program.
  QString XmlLibrary() const;

private:
  // The steps of Prepare after the checker's: packs, a file, its copy.
  std::optional<QString> Extract(const std::optional<TPackRow>& pack);
  QString TempFolder() const;
  TDataBox& box_;
};
