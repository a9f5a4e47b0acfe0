#pragma once
// TPackCheck: what the packs window and `kvaris-cli pack check` share when
// a pack's stored file goes to the fund's checker: whether the checker is
// connected, the copy of the file in the temporary folder, how CheckPSN is
// called, what its exit code means, and what happens after its report was
// shown. Messages go through TUserIo.
#include <QString>
#include <optional>

#include "packs/pack_registry.h"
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
  TDataBox& box_;
};
