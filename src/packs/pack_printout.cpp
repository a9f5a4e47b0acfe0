#include "packs/pack_printout.h"

#include "documents/doc_forms.h"
#include "documents/pf_doc.h"
#include "exchange/text/record_catalogue.h"

TPreparedReport TPackPrintout::Finish() {
  // The statement of payments is printed alone: no inventory, no list.
  if (doc_.Kind() == RecType::VUPL) {
    TPreparedReport out = forms_;
    forms_.Clear();
    return out;
  }
  TPreparedReport out = DocForms::PrepareInventory(doc_, templates_);
  TPreparedReport list;
  if (doc_.ListPosition() != TPFDoc::kListNone) {
    doc_.ListFirst();
    list = DocForms::PrepareList(doc_, templates_);
  }
  if (doc_.ListPosition() == TPFDoc::kListAfterInventory) out.Append(list);
  out.Append(forms_);
  if (doc_.ListPosition() == TPFDoc::kListAtEnd) out.Append(list);
  forms_.Clear();
  return out;
}
