#include <string>

#include "entry/edit_by_callsign.h"
#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

constexpr int kFirstItemRow = 7;

std::string ItemLabel(int index) {
  std::string label(1, '(');
  label += std::to_string(index + 1);
  label += ") ";
  label += kRecordFields[index].label;
  return label;
}

void ShowItems(Console& con, ContactRecord& record, long long i) {
  con.SetColor(7, 1);
  con.ClearScreen();
  con.DrawPanel(6, 26, 14, 54, 4, 7);
  con.Locate(6, 27);
  con.PrintNumber(i);
  for (int index = 0; index < static_cast<int>(kRecordFields.size()); ++index) {
    con.Locate(kFirstItemRow + index, 28);
    con.PrintText(ItemLabel(index), Ending::None);
    con.PrintText(FieldBytes(record, kRecordFields[index]));
  }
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
  con.Locate(kFirstItemRow + index, 28);
  const std::string text = PromptLine(con, ItemLabel(index), false);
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
