/*
 * Creates the person card on the main window, attaches the additional payments tab to that card
 * and then registers each group of menu commands against the same window and data box. The card is
 * returned so the caller can keep it; the tab is attached before any command is registered.
 */
#include "ui/main/main_window_parts.h"

#include "ui/codes/codes_commands.h"
#include "ui/dues/add_pays_tab.h"
#include "ui/dues/form_ved_due.h"
#include "ui/import/import_forms.h"
#include "ui/main/database_commands.h"
#include "ui/main/filter_commands.h"
#include "ui/main/main_form.h"
#include "ui/main/print_commands.h"
#include "ui/packs/pack_exchange_commands.h"
#include "ui/packs/packs_form.h"
#include "ui/person/person_card_view.h"

TPersonCardView* AttachWindowParts(TMainForm& main, TDataBox& box) {
  auto* card = new TPersonCardView(main);
  AttachAddPaysTab(main, *card);
  RegisterPrintCommands(main, box);
  RegisterStatementCommands(main, box);
  RegisterImportCommands(main, box);
  RegisterDatabaseCommands(main, box);
  RegisterPackExchangeCommands(main, box);
  RegisterPackCommands(main, box);
  RegisterFilterCommands(main, box);
  RegisterCodesCommands(main, box);
  return card;
}
