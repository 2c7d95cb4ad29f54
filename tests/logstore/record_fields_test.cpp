// The table of the record's fields against the record itself: each entry names its own member, and
// a text stored through it is cut or blank-filled to that member's width and touches nothing else.
#include "logstore/record_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace duv::testing {
namespace {

// The expected side of each comparison: the named entry, a captureless lambda that converts to a
// plain function pointer and yields the member's first byte, and a width written out by hand so
// that the table is never checked against itself.
struct Member {
  const RecordField* field;
  char* (*bytes)(ContactRecord&);
  std::size_t width;
};

// Order matters here, since the first test pairs these rows with kRecordFields by index.
const Member kMembers[] = {
    {&kCallsignField, [](ContactRecord& r) { return r.callsign; }, 10},
    {&kGridField, [](ContactRecord& r) { return r.grid; }, 5},
    {&kDateField, [](ContactRecord& r) { return r.date; }, 10},
    {&kTimeField, [](ContactRecord& r) { return r.time; }, 8},
    {&kMhzField, [](ContactRecord& r) { return r.mhz; }, 7},
    {&kModeField, [](ContactRecord& r) { return r.mode; }, 4},
    {&kConfirmedField, [](ContactRecord& r) { return r.confirmed; }, 1},
};

TEST(RecordFields, TheTableListsTheMembersInRecordOrderWithTheCardsLabels) {
  const char* const labels[] = {
      "CALLSIGN: ", "GRID: ", "DATE: ", "TIME: ", "FREQUENCY: ", "MODE: ", "CONFIRMED: "};
  // An assertion that stops the test, because the loop below indexes labels and kMembers by the
  // table's own size.
  ASSERT_EQ(kRecordFields.size(), std::size(kMembers));
  for (std::size_t i = 0; i < kRecordFields.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(kRecordFields[i].label, labels[i]);
    EXPECT_EQ(kRecordFields[i].offset, kMembers[i].field->offset);
    EXPECT_EQ(kRecordFields[i].width, kMembers[i].width);
  }
}

TEST(RecordFields, EachFieldReadsAndStoresItsOwnMember) {
  for (const Member& member : kMembers) {
    SCOPED_TRACE(std::string(member.field->label));
    ContactRecord record;
    // The '#' fill makes a stray byte visible: a wrong offset or width in the entry would bring
    // '#' into the value read through it.
    std::memset(&record, '#', sizeof record);
    std::memset(member.bytes(record), 'a', member.width);
    EXPECT_EQ(FieldBytes(record, *member.field), std::string(member.width, 'a'));

    const struct {
      std::string text;
      std::string stored;
    } cases[] = {
        {"", std::string(member.width, ' ')},
        {"Z", "Z" + std::string(member.width - 1, ' ')},
        {std::string(member.width, 'q'), std::string(member.width, 'q')},
        {std::string(member.width, 'q') + "CUT", std::string(member.width, 'q')},
    };
    // The cases share one record, so each store must also overwrite what the one before it left.
    for (const auto& c : cases) {
      StoreField(record, *member.field, c.text);
      EXPECT_EQ(std::string(member.bytes(record), member.width), c.stored) << '"' << c.text << '"';
      std::string rest(reinterpret_cast<const char*>(&record), sizeof record);
      // With the member's own bytes cut out, what remains must be filler only; a 5-byte member
      // leaves kRecordSize - 5 of them.
      rest.erase(member.field->offset, member.width);
      EXPECT_EQ(rest, std::string(kRecordSize - member.width, '#')) << "the other fields untouched";
    }
  }
}

}  // namespace
}  // namespace duv::testing
