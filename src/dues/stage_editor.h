#pragma once
// TStageEditor: the commands of the work-period tab over the working copy
// (add a main or an additional period, edit, delete, the entry window's
// save and cancel) and the overlap check of the person's save. The tab,
// the entry window and the command line all go through it; it talks to
// the user only through TUserIo.
#include "stage/mem_stage.h"
#include "stage/stage_form_rules.h"

#include <memory>

class TClassifierCodes;
class TDataBox;
class TUserIo;

class TStageEditor {
public:
  TStageEditor(TDataBox& box, TMemStage& mem, qint64 person, int year, int mode);
  ~TStageEditor();

  TMemStage& Mem() { return mem_; }
  TDataBox& Box() { return box_; }
  int Mode() const { return mode_; }
  int Year() const { return year_; }

  // "Основной стаж": a new row with the proposed free interval (modes 4
  // and 5), or empty dates when the year is full and the user goes on.
  // False when the user declines or no key could be had (message shown).
  bool BeginAddMain();
  // "Дополнительный льготный стаж (ДЛС)" under the row at current.
  bool BeginAddAdditional(int current);
  void BeginEdit(int index);

  // The entry window's rules over the pending row (clears closed fields),
  // and its codes against their classifiers on the period's dates.
  TStageFormState Evaluate();
  // "Сохранить": refused with the message while errors remain; else the
  // row is put in place and its index returned through index.
  bool PostEntry(int* index = nullptr);
  void CancelEntry();

  // "Удалить": asks, then marks the row (and a main period's lines).
  bool Delete(int index);

  // The overlap check of the person's save by the CheckCross setting (0
  // off, 1 warning, 2 error). False when the save must stop.
  static bool CheckOverlaps(const TMemStage& mem, int checkCross, TUserIo& io);
  static inline const QString kOverlap = QStringLiteral("Пересечение периодов стажа");
  static inline const QString kYearFull = QStringLiteral("Весь интервал отчетного периода уже заполнен!\r\nПродолжить ввод?");
  static inline const QString kAskDelete = QStringLiteral("Вы действительно хотите удалить данную запись ?");

  TStageFormContext Context() const;

private:
  TDataBox& box_;
  TMemStage& mem_;
  qint64 person_;
  int year_;
  int mode_;
  std::unique_ptr<TClassifierCodes> codes_;
};
