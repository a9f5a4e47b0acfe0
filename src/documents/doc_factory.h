#pragma once
// The document object of a work mode: what the preview of the current
// document, `kvaris-cli doc show` and pack forming create.
#include <memory>

class TDataBox;
class TPFDoc;

namespace DocFactory {
// The statement of payments ADV-11: not a work mode, the packs window's
// kind 0; its source is the statement table (see StatementPack).
inline constexpr int kStatementKind = 0;
// Null for the modes whose documents are not made here.
std::unique_ptr<TPFDoc> ForMode(TDataBox& box, int mode, bool xml);
// Whether a mode has its document kind here.
bool HasMode(int mode);
}  // namespace DocFactory
