#pragma once
// The conditions of the person filter as the filter window holds them,
// and the list of pack numbers typed for "Выгруженные". A condition is
// data only: the filter compares values field by field and never turns a
// typed text into an expression.
#include <QList>
#include <QString>
#include <optional>

namespace Workspace {

// "-5,7,9-12,17-": every character but digits, "," and "-" is dropped;
// at most 20 ranges; a missing low bound is 0, a missing high bound the
// largest 32-bit number; an empty range ends the list.
class TPackNumberList {
public:
  static constexpr int kMaxRanges = 20;
  struct TRange {
    qint64 low = 0;
    qint64 high = 0;
  };
  static TPackNumberList Parse(const QString& text);
  bool IsEmpty() const { return ranges_.isEmpty(); }
  bool Matches(qint64 number) const;
  const QList<TRange>& Ranges() const { return ranges_; }

private:
  QList<TRange> ranges_;
};

// How the set conditions combine (RG_Logic).
enum TFilterLogic { kLogicAnd = 0, kLogicOr = 1, kLogicNotAnd = 2, kLogicNotOr = 3 };

// CB_UnLoad and CB_FullData items.
enum TUnloadChoice { kUnloadAll = 0, kUnloaded = 1, kNotUnloaded = 2 };
enum TFullDataChoice { kFullAll = 0, kFullData = 1, kIncompleteData = 2 };

struct TFilterConditions {
  int logic = kLogicAnd;
  QString office;           // LE_OFFICE; empty: not set
  int unload = kUnloadAll;  // CB_UnLoad
  QString packNumbers;      // ED_PackNum, for "Выгруженные"
  int fullData = kFullAll;  // CB_FullData
  QString catCode;          // LE_CatCode; empty: not set
  int dopCode = 0;          // CB_DopCode: 0 none, 1 "АВИА"
  std::optional<int> infoType;  // LE_InfoType: the chosen code
  std::optional<int> corrType;  // LE_CORRTYPE: the chosen code
  bool specCond = false;    // "Наличие стажа по особым условиям труда"
  bool wrkRsn = false;      // "Наличие стажа по условиям досрочного назначение пенсии"
  bool terCond = false;     // "Наличие стажа по территориальным условиям"
  bool allStages = true;    // "Со всеми видами стажа"

  bool operator==(const TFilterConditions&) const = default;
};

}  // namespace Workspace
