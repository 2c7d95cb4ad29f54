/*
 * Runs the screen chosen on the main menu and then shows the menu again, until choice 5 puts up
 * the closing notice and ends the loop with status 0; a fatal error or Ctrl+C leaves it as an
 * exception, which RunToEnd catches.
 */
#include "shell/main_loop.h"

#include "entry/edit_by_callsign.h"
#include "entry/new_contact_form.h"
#include "listing/list_whole_log.h"
#include "search/find_by_callsign.h"
#include "search/find_by_grid.h"
#include "shell/closing_notice.h"
#include "shell/entry_edit_choice.h"
#include "shell/main_menu.h"

namespace duv {

int RunLogbook(Context& ctx) {
  for (;;) {
    switch (MainMenu(ctx)) {
      case 1:
        if (EntryEditChoice(ctx) == 1)
          NewContactForm(ctx);
        else
          EditByCallsign(ctx);
        break;
      case 2:
        FindByCallsign(ctx);
        break;
      case 3:
        FindByGrid(ctx);
        break;
      case 4:
        ListWholeLog(ctx);
        break;
      case 5:
        ClosingNotice(ctx);
        return 0;
    }
  }
}

}  // namespace duv
