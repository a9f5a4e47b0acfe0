/*
 * Maps a work mode, or the statement kind, to a new document object in the chosen format; modes
 * not listed give null.
 */
#include "documents/doc_factory.h"

#include "codes/work_modes.h"
#include "documents/adv11.h"
#include "documents/adv_docs.h"
#include "documents/dsv_docs.h"
#include "documents/szv3.h"
#include "documents/szv4.h"
#include "documents/szvk.h"

namespace DocFactory {

std::unique_ptr<TPFDoc> ForMode(TDataBox& box, int mode, bool xml) {
  switch (mode) {
    case Codes::kModeADV1: return std::make_unique<TADV1>(box, xml);
    case Codes::kModeADV2: return std::make_unique<TADV2>(box, xml);
    case Codes::kModeADV3: return std::make_unique<TADV3>(box, xml);
    case Codes::kModeOldInfo: return std::make_unique<TSZV3>(box, xml);
    case Codes::kModeSZV4: return std::make_unique<TSZV4>(box, xml);
    // kStatementKind is matched here beside the work modes, while HasMode tests only the work-mode
    // range.
    case kStatementKind: return std::make_unique<TADV11>(box, xml);
    case Codes::kModeSZVK: return std::make_unique<TSZVK>(box, xml);
    case Codes::kModeDSV1: return std::make_unique<TDSV1>(box, xml);
    // The register exists only in the XML format, whatever was asked.
    case Codes::kModeDSV3: return std::make_unique<TDSV3>(box);
    default: return nullptr;
  }
}

// Inclusive at both ends.
bool HasMode(int mode) { return mode >= Codes::kWorkModeFirst && mode <= Codes::kWorkModeLast; }

}  // namespace DocFactory
