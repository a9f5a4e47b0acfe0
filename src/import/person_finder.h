#pragma once
// Finds the person an imported record speaks of. The imported values are
// only ever compared as data (index keys and field values), never put
// into an expression, so no quote, operator or bracket in a name can
// change which rows match. Matches are exact: a surname that merely
// begins like another one is a different person. Names match whatever
// their case, also where an older base or another tool stored them in
// mixed case.
#include <QDate>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TDataBox;
namespace Dbf {
class TDbfTable;
}

class TPersonFinder {
public:
  explicit TPersonFinder(TDataBox& box);
  ~TPersonFinder();

  // Record number in PersInf.dbf of the first person whose PFNUM is these
  // digits (at most the field's 11 are compared); 0 when there is none.
  quint32 ByPfNum(const QString& digits);
  // The first person with these names (case aside, blanks around them
  // aside) and, when given, this birth date and these PFNUM digits; 0
  // when there is none.
  quint32 ByNames(const QString& fam, const QString& name1, const QString& name2,
                  const std::optional<QDate>& birth = std::nullopt, const QString* pfDigits = nullptr);
  // The first person with this clock number; 0 when there is none (or
  // the number is 0).
  quint32 ByClockNum(qint64 clockNum);

  // The digits of a text, at most 11 (what PFNUM holds).
  static QString PfDigits(const QString& text);
  // Names are compared upper case, blanks around them aside, over the
  // width the table keeps.
  static QString NameKey(const QString& text);

private:
  bool Matches(const QString& f, const QString& n1, const QString& n2, const std::optional<QDate>& birth,
               const QString* pfDigits) const;
  void IndexMixedCase();
  std::unique_ptr<Dbf::TDbfTable> view_;
  // Persons whose stored names are not kept upper case: the name index
  // cannot find them by an upper-case key. Gathered once per run.
  bool mixedIndexed_ = false;
  QHash<QString, std::vector<quint32>> mixed_;
};
