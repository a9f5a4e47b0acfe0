#include "ui/main/filter_commands.h"

#include "platform/error.h"
#include "storage/data_box.h"
#include "ui/main/form_find.h"
#include "ui/main/form_set_fltr.h"
#include "ui/main/main_form.h"
#include "ui/main/person_list_model.h"
#include "workspace/person_filter.h"
#include "workspace/person_search.h"

int SetFilterCommand(TMainForm& main, TDataBox& box) {
  QList<quint32> selected;
  for (int row : main.SelectedRows()) selected << main.ListModel().List().RecNo(row);
  TFormSetFltr form(box, main.Io(), selected, &main);
  const int result = form.exec();
  // Cancel removes a filter as well: the list follows in both cases.
  if (result == QDialog::Accepted && form.FilterKind() == 0) main.UnselectAll();
  // The list keeps the user's person (or a neighbour when filtered out).
  main.RebuildList();
  main.UpdateCommands();
  return result;
}

void CancelFilterCommand(TMainForm& main, TDataBox& box) {
  try {
    Workspace::TPersonFilter(box, &main.Io()).Cancel();
  } catch (const TKvError& e) {
    main.Io().Error(e.Text());
  }
  // The list keeps the user's person (or a neighbour when filtered out).
  main.RebuildList();
  main.UpdateCommands();
}

int FindCommand(TMainForm& main, TDataBox& box) {
  TFormFind form(box, main.Io(), &main);
  const int result = form.exec();
  if (result != QDialog::Accepted) return result;
  Workspace::TPersonList& list = main.ListModel().List();
  const Workspace::TFindResult found =
      Workspace::FindPerson(box, form.Request(), [&list](quint32 rec) { return list.RowOfRecNo(rec) >= 0; });
  if (found.recNo != 0) main.SetCurrentRow(list.RowOfRecNo(found.recNo));
  return result;
}

void RegisterFilterCommands(TMainForm& main, TDataBox& box) {
  main.SetCommand(QStringLiteral("MM_SetFiltr"), [&main, &box] { SetFilterCommand(main, box); });
  main.SetCommand(QStringLiteral("MM_CancelFiltr"), [&main, &box] { CancelFilterCommand(main, box); });
  main.SetCommand(QStringLiteral("MM_Find"), [&main, &box] { FindCommand(main, box); });
}
