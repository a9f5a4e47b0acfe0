#include "packs/pack_printout.h"

#include "documents/doc_forms.h"
#include "documents/pf_doc.h"

TPreparedReport TPackPrintout::Finish() {
  // The kinds without an inventory (the statement of payments, the register
  // of additional contributions) print their forms and list alone.
  TPreparedReport out;
  if (doc_.HasInventory()) out = DocForms::PrepareInventory(doc_, templates_);
  TPreparedReport list;
  if (doc_.Options().listPosition != TPFDoc::kListNone) {
    doc_.ListFirst();
    list = DocForms::PrepareList(doc_, templates_);
  }
  if (doc_.Options().listPosition == TPFDoc::kListAfterInventory) out.Append(list);
  out.Append(forms_);
  if (doc_.Options().listPosition == TPFDoc::kListAtEnd) out.Append(list);
  forms_.Clear();
  return out;
}
