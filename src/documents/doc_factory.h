#pragma once
// The document object of a work mode: what the preview of the current
// document, `kvaris-cli doc show` and pack forming create.
#include <memory>

class TDataBox;
class TPFDoc;

namespace DocFactory {
// Null for the modes whose documents are not made here.
std::unique_ptr<TPFDoc> ForMode(TDataBox& box, int mode, bool xml);
// Whether a mode has its document kind here.
bool HasMode(int mode);
}  // namespace DocFactory
