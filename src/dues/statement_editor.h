#pragma once
// TStatementEditor: the statement window's work without widgets. It loads
// the statement of the year (or a new one), keeps the three lists as
// working copies (a deleted row is only marked until the save), recomputes
// the debt at the end after every change, recalculates from the persons,
// and saves on "Далее" after the checks or on "Выход" without them.
// Messages and questions go through the data module's TUserIo.
#include <QDate>
#include <QString>

#include "dues/statement.h"

class TDataBox;

class TStatementEditor {
public:
  TStatementEditor(TDataBox& box, int year);

  // The first statement of the year, or a new one; the date of filling
  // given replaces an empty stored one.
  void Open(const QDate& dateFill);
  const TStatement& Statement() const { return s_; }
  int Year() const { return year_; }
  // RoundADV11Sums: sums shown and the end debt in whole roubles.
  bool Roubles() const { return roubles_; }

  // A category typed or chosen: the year's statement of that category is
  // loaded when there is one, else the shown statement takes the code.
  void SetCategory(const QString& catCode);
  void SetDopCode(int code);  // 0 none, 1 "АВИА"
  bool AddTariffInUse() const { return s_.dopCode == 1; }
  void SetTarif(const QString& sign) { s_.tarif = sign; }
  void SetFormType(const QString& type) { s_.formType = type; }
  void SetDateFill(const QDate& d) { s_.dateFill = d; }
  void SetMenCount(int n) { s_.menCount = n; }
  // The packs count as typed; checked on "Далее".
  void SetIn4xText(const QString& text) { in4xText_ = text; }
  const QString& In4xText() const { return in4xText_; }
  // The accrued sums; the end debt follows at once.
  void SetAccrued(qint64 ins, qint64 acc, qint64 add);

  TDueTotals Totals(TDueList l) const { return StatementRules::Totals(s_.List(l), roubles_); }
  bool CanAdd(TDueList l) const { return StatementRules::CanAdd(s_, l); }
  bool CanEditOrDelete(TDueList l) const { return StatementRules::CanEditOrDelete(s_, l); }

  // A new row for the dialog of "Добавить": the statement year, zeros.
  TDueRow NewRow() const;
  // The dialog's "Сохранить" over a new row (index -1) or a row of the
  // list: a year outside the years of individual information beeps and is
  // refused (the dialog stays); all amounts 0 drop the row (a new row is
  // not added, an edited one stays as it was); otherwise it is kept. The
  // lists are sorted by year and the end debt recomputed.
  StatementRules::TRowVerdict CommitRow(TDueList l, int index, const TDueRow& row);
  // Asks and marks the row deleted; false when nothing changed.
  bool DeleteRow(TDueList l, int index);

  // "Пересчитать" ("по всем" / "по отфильтрованным"); false when nothing
  // was recalculated.
  bool Recalculate(bool filtered);
  // "Далее": the checks, then the save; false keeps the window open.
  bool Finish();
  // "Выход": the save without the checks.
  void Exit();

private:
  void Load(const TStatement& s);
  void Fresh();
  void RecomputeEndDebt();
  void Save();

  TDataBox& box_;
  int year_;
  bool roubles_;
  TStatement s_;
  QString in4xText_;
};
