#pragma once
// TDocOptions: what a forming run tells a document kind, handed to the
// document as one value (TPFDoc::SetOptions). The forming options of the
// packs (TFormingOptions) are these plus what only the run needs, so an
// option the documents need is one more line here and nowhere else.
#include <QDate>
#include <QtGlobal>

struct TDocOptions {
  static constexpr int kDefaultLimit = 200;
  enum TSortOrder { kSortNone = 0, kSortByName = 1, kSortByInsNum = 2, kSortByClockNum = 3 };
  enum TListPos { kListNone = 0, kListAfterInventory = 1, kListAtEnd = 2 };

  int year = 0;         // reporting year: of the documents and of the pack's calculation
  int quarter = 0;      // reporting period of the older individual information
  QDate date;           // date of forming; null: today
  int startNumber = 0;  // number of the first pack; 0: the registry's next (a document alone: 1)
  int docLimit = kDefaultLimit;    // documents in a pack at most; 0 or less: 200
  int sheetLimit = kDefaultLimit;  // sheets of printed forms in a pack at most; 0 or less: 200
  int sortOrder = kSortByName;     // order of the persons inside a group
  int listPosition = kListAfterInventory;  // where the printed list of insured persons goes
  bool roundSums = true;           // pack totals in whole roubles (RoundADV61Sums)
  // The payment order a register of additional contributions is formed
  // for (its UniqNum in PayCharges.dbf); 0 for every kind but DSV-3. Pack
  // and document rows carry it as PayChargID.
  qint64 payChargId = 0;
};
