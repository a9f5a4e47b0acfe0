#pragma once
// TPackPrintout: the printed output of one pack. The forms of its
// documents are collected while the pack is formed; at its end the
// inventory ADV-6-1 leads, and the list of insured persons follows the
// inventory or closes the output, as the list position says.
#include "platform/report/prepared_report.h"

class TPFDoc;
class TFormTemplates;

class TPackPrintout {
public:
  TPackPrintout(TPFDoc& doc, TFormTemplates& templates) : doc_(doc), templates_(templates) {}

  // The pages of the current document's form join the pack's output.
  void AddForm(const TPreparedReport& form) { forms_.Append(form); }
  // The pack's whole output, the document's counters and list still
  // those of the pack; the forms collected so far are handed over.
  TPreparedReport Finish();
  // A pack begins: nothing collected.
  void Clear() { forms_.Clear(); }

private:
  TPFDoc& doc_;
  TFormTemplates& templates_;
  TPreparedReport forms_;
};
