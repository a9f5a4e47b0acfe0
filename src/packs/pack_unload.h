#pragma once
// TPackUnload: copies a pack's stored exchange file out of its pack row
// into a folder the user chose (and, when typed sub-folders are on, into
// the sub-folder of the pack's kind), marks the row saved and remembers
// the folder as the next default. The packs window and `kvaris-cli pack
// unload` both drive it; it talks to the user only through TUserIo.
#include <QString>
#include <optional>

class TDataBox;
struct TPackRow;

class TPackUnload {
public:
  explicit TPackUnload(TDataBox& box);

  // The folder a dialog starts in: the default unload folder, or "A:\"
  // when there is none.
  QString StartFolder() const;
  // The user closed the folder dialog without choosing: its start folder
  // becomes the default when not empty.
  void Cancelled(const QString& startFolder);

  // The folder a pack of docType goes to under the chosen folder; nullopt
  // when the kind's sub-folder (from the settings file) would lead out of
  // the chosen folder.
  std::optional<QString> TargetFolder(const QString& chosen, const QString& docType) const;

  // Unloads one pack row into the chosen folder. Returns the file written;
  // nullopt after the message that says why not (or after the user
  // declined to overwrite: then declined is set).
  std::optional<QString> Unload(const TPackRow& pack, const QString& chosen, bool* declined = nullptr);

  // The checks before the dialog: "Нет выгруженных пачек." when the
  // registry is empty, the missing-file error for a row without file.
  bool CanUnload(const std::optional<TPackRow>& pack);

private:
  void MarkSaved(qint64 uniqNum);
  TDataBox& box_;
};
