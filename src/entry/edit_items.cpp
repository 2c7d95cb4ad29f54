#include "entry/edit_items.h"

#include <string>
#include <string_view>

#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "record_card/record_card.h"
#include "screen/console.h"
#include "screen/prompt_line.h"

namespace duv {
namespace {

constexpr CardPlace kItemList{6, 26, 14, 54};

void ShowItems(Console& con, const ContactRecord& record, long long i) {
  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
  DrawRecordCard(con, record, i, kItemList, CardLabels::Numbered);
  con.DrawPanel(17, 28, 19, 50, colour::kRed, colour::kWhite);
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

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// A field another program changed to something else while the operator edited it: true keeps the
// operator's value.
bool KeepMine(Console& con, const RecordField& field, const ContactRecord& mine,
              const ContactRecord& theirs) {
  con.DrawPanel(20, 6, 23, 74, colour::kRed, colour::kWhite);
  con.Locate(21, 8);
  con.PrintText("ANOTHER PROGRAM CHANGED " + Trimmed(field.label) + " " + Trimmed(FieldBytes(theirs, field)),
                Ending::None);
  con.Locate(22, 8);
  // Compared as typed, as every Y/N answer of the editor: only a capital "Y" keeps the edit.
  return PromptLine(con, "KEEP YOURS, " + Trimmed(FieldBytes(mine, field)) + " (Y/N)", false) == "Y";
}

// The edit in CurrentRecord() saved over record i, shown to the operator as `shown`; false when the
// record is no longer in the log, and nothing was written.
bool SaveItems(Context& ctx, long long i, ContactRecord shown) {
  Console& con = ctx.console;
  ContactRecord edited = ctx.log.CurrentRecord();
  for (;;) {
    const LogStore::EditSaved saved = ctx.log.SaveEdit(i, shown, edited);
    switch (saved.how) {
      case LogStore::EditSaved::How::kWritten:
        return true;
      case LogStore::EditSaved::How::kGone:
        con.DrawPanel(20, 14, 22, 66, colour::kRed, colour::kWhite);
        con.CenterText(21, "RECORD NO LONGER IN THE LOG - NOT SAVED");
        con.Pause(2);
        return false;
      case LogStore::EditSaved::How::kConflict:
        break;
    }
    edited = saved.merged;
    for (const std::size_t place : saved.conflicts) {
      const RecordField& field = kRecordFields[place];
      if (!KeepMine(con, field, edited, saved.now)) {
        const std::string_view theirs = FieldBytes(saved.now, field);
        theirs.copy(WritableField(edited, field).data(), field.width);
      }
    }
    // What the operator has now seen is the record as it was; saved again from there.
    shown = saved.now;
  }
}

}  // namespace

void EditItems(Context& ctx, long long i) {
  Console& con = ctx.console;
  std::string answer;
  ContactRecord shown = ctx.log.CurrentRecord();
  do {
    ShowItems(con, ctx.log.CurrentRecord(), i);
    ContactRecord retyped = ctx.log.CurrentRecord();
    RetypeItem(con, retyped, WaitForItemKey(con));
    ctx.log.SetCurrentRecord(retyped);
    if (!SaveItems(ctx, i, shown)) break;
    shown = ctx.log.CurrentRecord();
    con.DrawPanel(2, 23, 4, 57, colour::kRed, colour::kWhite);
    con.Locate(3, 26);
    // Compared as typed: only a capital "Y" edits the record again.
    answer = PromptLine(con, "Change something else?  (Y/N)", false);
  } while (answer == "Y");
  con.SetColor(colour::kWhite, colour::kBlue);
  con.ClearScreen();
}

}  // namespace duv
