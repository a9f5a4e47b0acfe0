#include "documents/doc_factory.h"

#include "codes/work_modes.h"
#include "documents/adv11.h"
#include "documents/adv_docs.h"
#include "documents/szv4.h"

namespace DocFactory {

std::unique_ptr<TPFDoc> ForMode(TDataBox& box, int mode, bool xml) {
  switch (mode) {
    case Codes::kModeADV1: return std::make_unique<TADV1>(box, xml);
    case Codes::kModeADV2: return std::make_unique<TADV2>(box, xml);
    case Codes::kModeADV3: return std::make_unique<TADV3>(box, xml);
    case Codes::kModeSZV4: return std::make_unique<TSZV4>(box, xml);
    case kStatementKind: return std::make_unique<TADV11>(box, xml);
    default: return nullptr;
  }
}

bool HasMode(int mode) {
  return mode == Codes::kModeADV1 || mode == Codes::kModeADV2 || mode == Codes::kModeADV3 ||
         mode == Codes::kModeSZV4;
}

}  // namespace DocFactory
