#pragma once
// The pack register rebuilt from the rows of Packs.DBF and ExpPack.dbf of
// one organisation folder: one pack row per pack, a row added for every
// pack that only its documents still know of, repeated pack rows merged.
// It serves the conversion of old folders and the auto-correction.
#include <QString>

namespace PackRegister {

struct TRebuildResult {
  int added = 0;    // pack rows made from documents
  int merged = 0;   // repeated pack rows removed
};

// Works on the files of the folder through cursors of its own; the data
// module's table objects see the rows once they move. Throws TKvError when
// a table cannot be read or written.
TRebuildResult Rebuild(const QString& orgFolder);

}  // namespace PackRegister
