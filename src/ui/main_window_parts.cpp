/*
 * Creates the person card view with the main form as its parent and attaches the
 * additional-payments tab to it. It then registers each command group of the main window against
 * the shared data box and returns the card for the caller to keep.
 */
#include "ui/main_window_parts.h"

#include "ui/add_pays_tab.h"
#include "ui/codes_commands.h"
#include "ui/database_commands.h"
#include "ui/filter_commands.h"
#include "ui/form_ved_due.h"
#include "ui/import/import_forms.h"
#include "ui/main_form.h"
#include "ui/pack_exchange_commands.h"
#include "ui/packs_form.h"
#include "ui/person_card/person_card_view.h"
#include "ui/print_commands.h"

TPersonCardView* AttachWindowParts(TMainForm& main, TDataBox& box) {
  auto* card = new TPersonCardView(main);
  // The tab needs the card, so it can only be attached after the card is created.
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
