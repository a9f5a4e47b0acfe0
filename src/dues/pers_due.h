#pragma once
// TPersDue: a person's contribution row of one year (PersDue.dbf) with its
// defaults, the enabling of the amounts accrued by other departments, and
// the checks that the person's save runs in mode 5 over the row and the
// periods of the year. Sums are kopecks.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "stage/stage_row.h"

class TUserIo;
namespace Dbf { class TDbfTable; }

struct TPersDue {
  qint64 uniqLev1 = 0;
  int infoYear = 0;
  QString catCode;   // CATCODE, ST_CODE of CLCateg.DBF
  int dopCode = 0;   // DOPCODE: 1 "АВИА", else 0
  int infoType = 0;  // INFOTYPE
  int corrType = 0;  // CORRTYPE
  qint64 insurPart = 0, accumPart = 0, addTarif = 0;  // INSURPART, ACCUMPART, ADDTARIF
  qint64 prevIns = 0, prevAcc = 0;                    // PrevIns, PrevAcc
  int mWorkDis = 0, dWorkDis = 0;                     // M_WORKDIS, D_WORKDIS
  int mSalLes = 0, dSalLes = 0;                       // M_SAL_LES, D_SAL_LES
  // Before 2002.
  QString formType, contrNo;
  QDate contrDate;
  qint64 sumPayOrg = 0, sumTaxPers = 0;
  QString currType, payType, payName;

  bool operator==(const TPersDue&) const = default;
};

namespace PersDueRules {

// A new row of the mode: category "НР", information type 1; before 2002
// also form type "ИСХД", currency "РУБ" and payment kind "ПРОЧЕЕ".
TPersDue NewRecord(qint64 person, int year, int mode);

// The additional-tariff list: "" and "АВИА"; "АВИА" is 1, anything else 0.
int DopCodeFromText(const QString& text);
QString DopCodeText(int code);

// The amounts accrued by other departments are open only while one of the
// three sums is above zero.
bool PrevEnabled(const TPersDue& due);
// The additional-tariff sum is open only under the additional tariff.
bool AddTarifEnabled(const TPersDue& due);
// Zeroes what is closed; the window and the command line call it after
// every change.
void ApplyEnabling(TPersDue& due);

// The ranges of the month and day counts (0-12, 0-29) and of the sums
// (not negative); empty when all hold.
QStringList RangeErrors(const TPersDue& due);

// What stopped the save checks: the message shown (empty when the user
// declined a question) and the field concerned, "M_WORKDIS", "CATCODE" or
// "STAGE" for the periods themselves.
struct TDueRefusal {
  QString message;
  QString field;
};

// The save checks of mode 5 over the row and the periods of the year
// (deleted rows are skipped). Messages and questions go through io; false
// stops the save and fills refusal when given. The person card's save and
// the command line both run these.
bool ValidateForSave(const TPersDue& due, const std::vector<TStageRow>& periods, TUserIo& io,
                     TDueRefusal* refusal = nullptr);

// ------------------------------------------------------------ table row

// Reads the current row of a PersDue.dbf cursor; sums from their text.
TPersDue Read(const Dbf::TDbfTable& t);
// Writes into the current row (Edit or Insert state) every field the table has.
void Write(const TPersDue& due, Dbf::TDbfTable& t);

}  // namespace PersDueRules
