#pragma once
// The blocks of a person's questionnaire as the personal-data records hold
// them: names, birth data, identity document and addresses, each read from
// a row of PersInf.dbf, Change.DBF or Dupl.DBF (they share the field names).
#include <QString>

#include "exchange/text/address_block.h"
#include "exchange/text/record.h"
#include "platform/dbf/dbf_table.h"

class TDataBox;

namespace PersonBlocks {

// FAM, NAME1, NAME2 into three consecutive record fields from `surname` on.
void PutNames(TRecord& r, int surname, const Dbf::TDbfTable& row);

// SEX .. BCOUNTRY into the eleven birth fields from `sex` on. With
// `emptyKinds` the birth-date kind stays empty when there is no birth date
// and no part of a special one, and the birth-place kind when all four
// parts of the place are empty (the new data of a change or duplicate).
void PutBirth(TRecord& r, int sex, const Dbf::TDbfTable& row, TDataBox& box, bool emptyKinds);

// The identity document into the seven fields from `kind` on. The document
// name is NDOC only for the kind numbered `otherKind` ("ПРОЧЕЕ"); any other
// kind repeats its code.
void PutIdDocument(TRecord& r, int kind, const Dbf::TDbfTable& row, TDataBox& box, int otherKind);
// The identity document's name as the record and the forms give it: the
// person's own name of the document (`NDOC`) for the `otherKind` kind,
// else the kind's code.
QString IdDocumentName(const Dbf::TDbfTable& row, TDataBox& box, int otherKind);

// An address block from the fields with the prefix ("" registration,
// "F_" actual): COUNTRY, INDEX, REGION+REGEXT, DISTR+DISTREXT, CITY+CITYEXT,
// SETTLE+SETEXT, STREET+STREXT, HOUSE, EXT, FLAT.
TAddressBlock Address(const Dbf::TDbfTable& row, const QString& prefix);

}  // namespace PersonBlocks
