// The record card anywhere on the screen: the number in the top border one column in, the fields
// from the next row down two columns in, plain or numbered, each at its full width.
#include "record_card/record_card.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/test_station.h"

namespace duv::testing {
namespace {

TEST(RecordCard, StandsWhereItIsPlacedWithItsLabels) {
  const std::string bytes = RecordBytes("Q1ABC", "EM15", "03-05-1994", "09:05:07", "14.070", "CW", "Y");
  ContactRecord record;
  std::memcpy(&record, bytes.data(), kRecordSize);
  const struct {
    CardPlace place;
    CardLabels labels;
    const char* first;  // the first field's row from its first column
    const char* last;
  } cases[] = {
      {{3, 5, 11, 40}, CardLabels::Plain, "CALLSIGN: Q1ABC     ", "CONFIRMED: Y"},
      {{12, 30, 20, 70}, CardLabels::Numbered, "(1) CALLSIGN: Q1ABC     ", "(7) CONFIRMED: Y"},
  };
  for (const auto& c : cases) {
    TestStation st;
    DrawRecordCard(st.console, record, 45, c.place, c.labels);
    const CardPlace& p = c.place;
    SCOPED_TRACE(st.Screen());
    EXPECT_EQ(st.TextAt(p.top, p.left + 1, 4), " 45 ");
    EXPECT_EQ(st.TextAt(p.top + 1, p.left + 2, static_cast<int>(std::strlen(c.first))), c.first);
    EXPECT_EQ(st.TextAt(p.top + 7, p.left + 2, static_cast<int>(std::strlen(c.last))), c.last);
    EXPECT_EQ(st.TextAt(p.bottom, p.left + 2, 4), "\xCD\xCD\xCD\xCD")
        << "the bottom border, just below the seventh";
    EXPECT_EQ(p.FieldRow(6), p.top + 7);
    EXPECT_EQ(p.FieldColumn(), p.left + 2);
  }
}

}  // namespace
}  // namespace duv::testing
