#pragma once
// Document kinds and record names of the text exchange file. A kind is the
// position 0..40 of its four-letter record name; the same name is the code
// kept in DOCTYPE of the pack registry.
#include <QByteArray>
#include <QString>

namespace Codes {

inline constexpr int kRecordKindCount = 41;  // positions 0..40, 0 = no record
inline constexpr int kUnknownKind = 0;

// Kind numbers the other modules name directly.
enum TDocKind : int {
  kKindNone = 0,
  kKindZGLV = 1,   // "ЗГЛВ" file header
  kKindRBTD = 2,   // "РБТД" organisation
  kKindPACHK = 3,  // "ПАЧК" pack record
  kKindTIPD = 4,   // "ТИПД" document type and count
  kKindANKT = 5,
  kKindOBMN = 6,
  kKindDUBL = 7,
  kKindVPSK = 8,
  kKindSMRT = 9,
  kKindIN20 = 10,
  kKindIN30 = 11,
  kKindIN41 = 12,
  kKindIN42 = 13,
  kKindSVOD = 14,
  kKindVUPL = 15,
  kKindKONV = 16,
  kKindSPVP = 17,
  kKindNCHSL = 18,
  kKindSTAZH = 19,
  kKindLGOT = 20,
  kKindDEYAT = 21,
  kKindPSTZH = 22,
  kKindPLGT = 23,
  kKindTERR = 24,
  kKindOSOB = 25,
  kKindVYSL = 26,
  kKindOBSHS = 27,
  kKindZNCHL = 28,
  kKindUPLCH = 29,
  kKindZKNC = 30,
  kKindECPD = 31,
  kKindSPRV = 32,
  kKindDKMT = 33,
  kKindSZV1 = 34,
  kKindSZV3 = 35,
  kKindINDS = 36,
  kKindVZNS = 37,
  kKindOVPK = 38,
  kKindDSV1 = 39,
  kKindDSV3 = 40,
};

// The four-letter record name of a kind ("АНКТ" for 5); empty for 0 and for
// numbers outside 0..40.
QString RecordName(int kind);
// The same name in code page 866, as it stands in exchange files.
QByteArray RecordNameOem(int kind);

// Record name -> kind: the position of the name in the list, 0 when it is
// not there. The name is compared as given (exact, four letters).
int KindOfRecordName(const QString& name);
// The same for a name read from a file in code page 866.
int KindOfRecordNameOem(const QByteArray& name);

// Full or short name of a document kind ("Анкета застрахованного лица
// (АДВ-1)"). Kind 0 is "Неизвестный тип документа"; kind 32 has the names of
// kind 17; record kinds that are not documents give the empty text.
QString KindName(int kind, bool shortName);

// Group key of a document code: the first three letters of the trimmed,
// upper-cased code, except that codes beginning with "ДСВ" get "ДВ" and their
// last character ("ДСВ1" -> "ДВ1"), since DSV-1 and DSV-3 share three letters.
QString GroupKey(const QString& code);
// Do two codes belong to the same group?
bool SameGroup(const QString& code1, const QString& code2);
// Does the record name of a kind belong to the group of a code?
bool SameGroup(int kind, const QString& code);

}  // namespace Codes
