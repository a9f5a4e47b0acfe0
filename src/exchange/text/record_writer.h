#pragma once
// What a document kind writes into: the records of one document, then the
// document itself. The text pack file (TPackFile) and the XML writer
// (TFormatXML) both take the same records, so a kind fills its records once
// and never knows which exchange format it is writing.
//
// Per pack the caller (pack forming) opens the writer in its own way, puts
// the header records ЗГЛВ, РБТД and ПАЧК, then per document PutRecord of the
// document record and of its nested records followed by WriteDocument, and
// closes the writer in its own way.
#include "exchange/text/record.h"

class TRecordWriter {
public:
  virtual ~TRecordWriter() = default;
  // Keeps a header record (the last one put wins), starts a document with a
  // document record, or adds a nested record to the current document.
  virtual bool PutRecord(int type, const TRecord& record) = 0;
  // Writes the current document with its nested records.
  virtual bool WriteDocument() = 0;
};
