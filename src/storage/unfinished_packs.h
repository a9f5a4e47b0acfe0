#pragma once
// A forming run writes a pack's row first (no documents counted, no file),
// then its document rows, and completes the row with the count and the
// stored file at the end of the pack. A run killed in between leaves a row
// that counts no documents: its persons are marked as exported in a pack
// that nobody can ever unload. Such a row is removed with its document
// rows, so that the next forming takes its persons again. The opening of
// the database and the auto-correction both do it, each only while no
// other copy runs on the organisation (a running forming has such a row
// too).
#include <QStringList>

class TDataBox;

namespace UnfinishedPacks {

// Removes every pack row formed here (not loaded) that counts no
// documents, with the document rows of its year, number, kind and payment
// order formed here. Returns one line per removed pack ("2024 №5 АНКТ:
// документов 12"). Throws TKvError when a table cannot be written.
QStringList Remove(TDataBox& box);

}  // namespace UnfinishedPacks
