#include "workspace/command_rules.h"

#include <QHash>

namespace Workspace {

namespace {

enum class TRule {
  Always,        // usable whenever it is carried out
  Viewing,       // only while no record is edited
  ViewingRows,   // while viewing and the list has rows
  Editing,       // only while a record is edited or added
  Rows,          // the list has rows
  Selection,     // something is selected
  Highlights,    // the highlight list has entries
  Statement,     // modes 4 and 5
  Preview,       // a mode with a printed form, and rows
  Filtered,      // a filter is on
};

const QHash<QString, TRule>& Rules() {
  static const QHash<QString, TRule> rules = {
      {"MM_Insert", TRule::Viewing},       {"PM_Insert", TRule::Viewing},
      {"MM_Edit", TRule::ViewingRows},     {"PM_EditMain", TRule::ViewingRows},
      {"MM_Delete", TRule::ViewingRows},   {"PM_Delete", TRule::ViewingRows},
      {"MM_PrintIndSv", TRule::Preview},   {"PM_Print", TRule::Preview},
      {"SB_Print", TRule::Preview},        {"MM_Post", TRule::Editing},
      {"SB_Post", TRule::Editing},         {"MM_Undo", TRule::Editing},
      {"SB_Undo", TRule::Editing},         {"MM_Import", TRule::Viewing},
      {"MM_Export", TRule::Viewing},       {"MM_Printer", TRule::Always},
      {"MM_Blank", TRule::Always},         {"MM_PersonData", TRule::Selection},
      // The mass corrections of periods and contributions walk the list
      // as the filter shows it, not a selection.
      {"N4", TRule::ViewingRows},          {"MM_ApplyForSelected", TRule::ViewingRows},
      {"MM_UpdateFromADV23", TRule::ViewingRows},
      {"MM_ClearBoundleInfo", TRule::ViewingRows},
      {"MM_DeleteAll", TRule::Viewing},    {"MM_ShowLastLog", TRule::Always},
      {"MM_Exit", TRule::Always},          {"MM_Individual", TRule::Viewing},
      {"MM_OldIndSved", TRule::Viewing},   {"MM_Anketa", TRule::Viewing},
      {"MM_Obmen", TRule::Viewing},        {"MM_Duble", TRule::Viewing},
      {"MM_OldStage", TRule::Viewing},     {"MM_DeclAddPay", TRule::Viewing},
      {"MM_AddPaysRegistry", TRule::Viewing},
      {"MM_VedDue", TRule::Statement},     {"MM_Packs", TRule::Viewing},
      {"TB_Packs", TRule::Viewing},        {"MM_SetFiltr", TRule::Viewing},
      {"MM_CancelFiltr", TRule::Filtered}, {"MM_Find", TRule::ViewingRows},
      {"MM_Codes", TRule::Viewing},        {"MM_Reindex", TRule::Viewing},
      {"MM_CheckIntegrity", TRule::Viewing},
      {"MM_PackFile", TRule::Viewing},     {"MM_Arc", TRule::Viewing},
      {"MM_Recov", TRule::Viewing},        {"MM_Options", TRule::Viewing},
      {"TB_CLOrganiz", TRule::Viewing},    {"MM_Rule", TRule::Always},
      {"MM_Contents", TRule::Always},      {"MM_About", TRule::Always},
      {"MI_MarkOne", TRule::Rows},         {"MI_UnMarkAll", TRule::Highlights},
      {"MI_ViewSortOrder", TRule::Viewing},
      {"PM_SelectOne", TRule::Rows},       {"PM_SelectAll", TRule::Rows},
      {"PM_UnSelectAll", TRule::Selection},
  };
  return rules;
}

}  // namespace

QStringList CommandNames() {
  QStringList names = Rules().keys();
  names.sort();
  return names;
}

bool CommandEnabled(const QString& name, const TCommandState& s) {
  const auto it = Rules().constFind(name);
  if (it == Rules().constEnd() || !s.available.contains(name) || s.busy) return false;
  const bool viewing = s.recordState == 0;
  switch (*it) {
    case TRule::Always: return true;
    case TRule::Viewing: return viewing;
    case TRule::ViewingRows: return viewing && !s.listEmpty;
    case TRule::Editing: return !viewing;
    case TRule::Rows: return !s.listEmpty;
    case TRule::Selection: return s.selected > 0;
    case TRule::Highlights: return s.highlighted > 0;
    case TRule::Statement: return viewing && (s.mode == 4 || s.mode == 5);
    case TRule::Preview: return viewing && s.mode != 8 && !s.listEmpty;
    case TRule::Filtered: return viewing && s.filterOn;
  }
  return false;
}

bool CommandKeepsPerson(const QString& name) {
  static const QSet<QString> own = {
      // The card's commands and search put the person there themselves.
      "MM_Insert", "MM_Edit", "MM_Delete", "MM_Post", "MM_Undo", "MM_Find",
      // Marking moves one row down, as the user expects.
      "MI_MarkOne", "MI_UnMarkAll", "PM_SelectOne", "PM_SelectAll", "PM_UnSelectAll",
      // A mode switch rebuilds the list on the same person itself.
      "MM_Anketa", "MM_Obmen", "MM_Duble", "MM_OldIndSved", "MM_Individual", "MM_OldStage", "MM_DeclAddPay",
      "MM_AddPaysRegistry",
      // No data touched.
      "MM_Exit", "MM_About", "MM_Printer", "MM_Rule", "MM_Contents"};
  return !own.contains(CommandTarget(name));
}

QString CommandShortcut(const QString& name, int recordState) {
  if (name == "MM_Insert") return recordState == 0 ? QStringLiteral("Ins") : QString();
  if (name == "MM_Edit") return recordState == 0 ? QStringLiteral("Return") : QString();
  if (name == "MM_Delete") return recordState == 0 ? QStringLiteral("Del") : QString();
  if (name == "MM_Post") return QStringLiteral("Ctrl+Return");
  if (name == "MM_Undo") return QStringLiteral("Esc");
  return {};
}

const QList<std::pair<QString, QString>>& CommandTwins() {
  static const QList<std::pair<QString, QString>> twins = {
      {"PM_Insert", "MM_Insert"},     {"PM_EditMain", "MM_Edit"}, {"PM_Delete", "MM_Delete"},
      {"PM_Print", "MM_PrintIndSv"},  {"SB_Print", "MM_PrintIndSv"}, {"SB_Post", "MM_Post"},
      {"SB_Undo", "MM_Undo"},         {"TB_Packs", "MM_Packs"}};
  return twins;
}

QString CommandTarget(const QString& name) {
  for (const auto& [twin, item] : CommandTwins())
    if (twin == name) return item;
  return name;
}

}  // namespace Workspace
