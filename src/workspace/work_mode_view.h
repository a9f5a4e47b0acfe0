#pragma once
// How the main window presents each work mode: its place in the mode
// choice, its menu item, the tabs it shows, the preview hint, which check
// lists of the unload tab are usable, and the years it offers.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "codes/clock.h"

namespace Workspace {

struct TModeView {
  int mode = 0;
  int comboPos = 0;          // position in CB_WorkMode
  QString comboText;         // its text there
  QString menuItem;          // MM_… ticked while the mode is active
  QStringList tabs;          // TS_… of the mode's document, in order
  QString previewHint;       // hint of the preview button; empty in mode 8
  bool infoTypesEnabled = false;  // LB0_InfoType on TS_UnLoad
  bool corrTypesEnabled = false;  // LB0_CorrType on TS_UnLoad
  bool statementEnabled = false;  // MM_VedDue
  bool firstTabActive = false;    // the first tab is made current on switching
};

inline constexpr int kDefaultMode = 5;
inline const QString kUnloadTab = QStringLiteral("TS_UnLoad");

// The view of a mode 1..8; any other number gives the default mode's view.
const TModeView& ModeView(int mode);
// A stored mode outside 1..8 (0 when none was saved) becomes the default.
int ValidMode(int mode);
// The mode at a position of CB_WorkMode, 0 when none.
int ModeAtComboPos(int pos);
// CB_WorkMode's texts in position order.
QStringList ModeComboTexts();
// Every document tab of every mode, each once, TS_UnLoad last.
QStringList AllTabs();
// The tabs shown in a mode: its own, then TS_UnLoad.
QStringList TabsOf(int mode);

// CB_Year: from the mode's first year to its last.
QList<int> YearList(int mode, const QDate& today = TClock::Today());
// The year chosen when switching into a mode with a remembered year.
int ChooseYear(int mode, int remembered, const QDate& today = TClock::Today());
// The warning shown before a year change in mode 6; empty in other modes.
QString YearChangeWarning(int mode);

// The two money captions of TS_PayTax (mode 4): which pair a year shows.
QStringList PayTaxCaptions(int year);

}  // namespace Workspace
