#include "entry/edit_items.h"

#include <string>

#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "record_card/record_card.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

constexpr CardPlace kItemList{6, 26, 14, 54};

void ShowItems(Console& con, const ContactRecord& record, long long i) {
  con.SetColor(7, 1);
  con.ClearScreen();
  DrawRecordCard(con, record, i, kItemList, CardLabels::Numbered);
  con.DrawPanel(17, 28, 19, 50, 4, 7);
  con.CenterText(18, "SELECT ITEM TO EDIT");
}

// Keys are compared as texts (byte by byte, unsigned); between "1" and "7" lie only the seven digit
// keys, since an extended key begins with a zero byte. Every other key is passed over silently.
int WaitForItemKey(Console& con) {
  for (;;) {
    const std::string key = con.WaitKey();
    if (key >= "1" && key <= "7") return key[0] - '1';
  }
}

// The prompt is written over the item's label; the typed text lands where the old content stands
// and is stored as typed, fitted to the field.
void RetypeItem(Console& con, ContactRecord& record, int index) {
  con.Locate(kItemList.FieldRow(index), kItemList.FieldColumn());
  const std::string text = PromptLine(con, NumberedLabel(index), false);
  StoreField(record, kRecordFields[index], text);
}

}  // namespace

void EditItems(Context& ctx, long long i) {
  Console& con = ctx.console;
  std::string answer;
  do {
    ShowItems(con, ctx.log.currentRecord, i);
    RetypeItem(con, ctx.log.currentRecord, WaitForItemKey(con));
    ctx.log.WriteContact(i);
    con.DrawPanel(2, 23, 4, 57, 4, 7);
    con.Locate(3, 26);
    // Compared as typed: only a capital "Y" edits the record again.
    answer = PromptLine(con, "Change something else?  (Y/N)", false);
  } while (answer == "Y");
  con.SetColor(7, 1);
  con.ClearScreen();
}

}  // namespace duv
