#pragma once
// When a command of the main window (menu item, pop-up item or tool
// button) may be used. A command is usable only when something carries it
// out (its window or engine is part of the program) and the state allows
// it; a command nothing carries out stays visible and disabled.
#include <QSet>
#include <QString>
#include <QList>
#include <QStringList>
#include <utility>

namespace Workspace {

struct TCommandState {
  int mode = 5;
  int recordState = 0;    // 0 viewing, 1 editing, 2 adding
  bool listEmpty = true;
  int selected = 0;       // rows of the list's selection
  int highlighted = 0;    // entries of the highlight list
  bool filterOn = false;
  bool busy = false;
  QSet<QString> available;  // commands that something carries out
};

// Every command name the main window carries, menu items and tool buttons.
QStringList CommandNames();
// The menu item a pop-up twin or tool button runs ("PM_Insert" runs
// "MM_Insert"); any other command runs itself.
QString CommandTarget(const QString& name);
// The twins and tool buttons that run another item, with that item.
const QList<std::pair<QString, QString>>& CommandTwins();
bool CommandEnabled(const QString& name, const TCommandState& state);

// Whether the main window brings the list, the data module's cursor and
// the card back to the user's person after the command: true for every
// command but those that choose the person themselves (the card's own
// commands, search, the list's marking keys, the mode switches) and those
// that touch no data. A new command is kept safe without being listed.
bool CommandKeepsPerson(const QString& name);

// The key sequence of a command in the given record state; empty when it
// has none then (Ins, Enter and Del belong to the list only while viewing).
QString CommandShortcut(const QString& name, int recordState);

}  // namespace Workspace
