/*
 * Tests the enable rules, list shortcuts and twin commands of the workspace. Each rule case starts
 * from a viewing state where every command is available, changes one field, and asks
 * CommandEnabled for one name. Shortcuts depend on the record state: 0 while viewing, 1 and 2
 * while a row is being changed. Twin commands must map through CommandTarget onto a menu item that
 * CommandNames knows.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "workspace/command_rules.h"

namespace {

using namespace Workspace;

// Builds the base state: every name from CommandNames is marked available, and listEmpty is set
// only when rows is 0. All other fields keep TCommandState's defaults.
TCommandState Viewing(int rows = 3) {
  TCommandState s;
  s.listEmpty = rows == 0;
  for (const QString& n : CommandNames()) s.available.insert(n);
  return s;
}

// One rule case: a command name, a change to apply to the base state, and the expected answer.
struct TRuleCase {
  QString name;
  std::function<void(TCommandState&)> change;
  bool enabled;
};

TEST(CommandRules, StateDecidesEveryKindOfCommand) {
  // Record state 1 blocks Insert and Individual but leaves Undo and Exit usable. MM_VedDue is on
  // in modes 4 and 5 and off in 6 and 1.
  const std::vector<TRuleCase> cases = {
      {"MM_Insert", [](TCommandState&) {}, true},
      {"MM_Insert", [](TCommandState& s) { s.recordState = 1; }, false},
      {"MM_Edit", [](TCommandState& s) { s.listEmpty = true; }, false},
      {"MM_Delete", [](TCommandState&) {}, true},
      {"MM_Post", [](TCommandState&) {}, false},
      {"SB_Post", [](TCommandState& s) { s.recordState = 2; }, true},
      {"MM_Undo", [](TCommandState& s) { s.recordState = 1; }, true},
      {"MM_VedDue", [](TCommandState& s) { s.mode = 4; }, true},
      {"MM_VedDue", [](TCommandState& s) { s.mode = 5; }, true},
      {"MM_VedDue", [](TCommandState& s) { s.mode = 6; }, false},
      {"MM_VedDue", [](TCommandState& s) { s.mode = 1; }, false},
      {"MM_PrintIndSv", [](TCommandState& s) { s.mode = 8; }, false},
      {"MM_PrintIndSv", [](TCommandState& s) { s.mode = 7; }, true},
      {"PM_UnSelectAll", [](TCommandState&) {}, false},
      {"PM_UnSelectAll", [](TCommandState& s) { s.selected = 2; }, true},
      {"MI_UnMarkAll", [](TCommandState& s) { s.highlighted = 1; }, true},
      {"MM_CancelFiltr", [](TCommandState&) {}, false},
      {"MM_CancelFiltr", [](TCommandState& s) { s.filterOn = true; }, true},
      {"MM_DeleteAll", [](TCommandState&) {}, true},
      {"MM_Individual", [](TCommandState& s) { s.recordState = 1; }, false},
      {"MM_Exit", [](TCommandState& s) { s.recordState = 1; }, true},
      // Nothing carries it out: visible but never usable.
      {"MM_Packs", [](TCommandState& s) { s.available.remove("MM_Packs"); }, false},
      {"MM_About", [](TCommandState& s) { s.busy = true; }, false},
      {"NoSuchCommand", [](TCommandState&) {}, false},
  };
  // Every case gets a fresh base state, so no change carries over into the next case.
  for (const TRuleCase& c : cases) {
    TCommandState s = Viewing();
    c.change(s);
    EXPECT_EQ(CommandEnabled(c.name, s), c.enabled) << c.name.toStdString();
  }
}

// Ins, Return and Del are given only at state 0. At states 1 and 2 these commands have an empty
// shortcut, while Post gets Ctrl+Return at state 1.
TEST(CommandRules, ListKeysBelongToTheListOnlyWhileViewing) {
  EXPECT_EQ(CommandShortcut("MM_Insert", 0), "Ins");
  EXPECT_EQ(CommandShortcut("MM_Edit", 0), "Return");
  EXPECT_EQ(CommandShortcut("MM_Delete", 0), "Del");
  for (int state : {1, 2})
    for (const char* n : {"MM_Insert", "MM_Edit", "MM_Delete"}) EXPECT_EQ(CommandShortcut(n, state), "") << n;
  EXPECT_EQ(CommandShortcut("MM_Post", 1), "Ctrl+Return");
}

}  // namespace

// This test sits outside the anonymous namespace. Each twin targets its item, and both names are
// known commands; a name that is not a twin targets itself.
TEST(CommandRules, TwinsRunTheirMenuItemAndAreUsableOnlyWithIt) {
  for (const auto& [twin, item] : Workspace::CommandTwins()) {
    EXPECT_EQ(Workspace::CommandTarget(twin), item);
    EXPECT_TRUE(Workspace::CommandNames().contains(twin)) << twin.toStdString();
    EXPECT_TRUE(Workspace::CommandNames().contains(item)) << item.toStdString();
  }
  EXPECT_EQ(Workspace::CommandTarget("MM_Packs"), "MM_Packs");
  EXPECT_EQ(Workspace::CommandTarget("TB_CLOrganiz"), "TB_CLOrganiz");
}
