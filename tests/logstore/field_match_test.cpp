// The compares a scan makes on a run of records must answer exactly as the plain compare of one
// record's field: checked on runs of every length up to a few hundred records, with keys cut from
// the records themselves so that matches, near misses and keys crossing a field's edge are common.
#include "logstore/field_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/test_station.h"

namespace duv::testing {
namespace {

// The rules as the screens state them, one record at a time.
bool PlainHolds(std::string_view record, const RecordField& field, std::string_view key) {
  return key.size() <= field.width &&
         record.substr(field.offset, field.width).find(key) != std::string_view::npos;
}
bool PlainBegins(std::string_view record, const RecordField& field, std::string_view key) {
  return record.substr(field.offset, field.width).substr(0, key.size()) == key;
}

template <typename Test>
std::size_t PlainFirst(std::string_view run, Test test) {
  std::size_t i = 0;
  for (; i < run.size() / kRecordSize; ++i)
    if (test(run.substr(i * kRecordSize, kRecordSize))) break;
  return i;
}

// Records over a few letters, a digit and the blank, bytes above 127 among them: keys meet often.
std::string RandomRecords(std::mt19937& random, std::size_t count) {
  static constexpr char kBytes[] = {'A', 'B', 'K', '1', ' ', '\x82', 'A', 'B'};
  std::string run(count * kRecordSize, ' ');
  for (char& c : run) c = kBytes[random() % sizeof kBytes];
  return run;
}

// A key: a piece of some record (anywhere in it, so often across a field's edge), or random bytes.
std::string RandomKey(std::mt19937& random, std::string_view run, std::size_t most) {
  const std::size_t length = random() % (most + 2);
  if (run.empty() || random() % 4 == 0) return RandomRecords(random, 1).substr(0, length);
  const std::size_t from = random() % run.size();
  return std::string(run.substr(from, length));
}

TEST(FieldMatch, ManyRecordsAtOnceAnswerAsOneAtATime) {
  std::mt19937 random(20261225);
  for (int trial = 0; trial < 4000; ++trial) {
    const std::string run = RandomRecords(random, random() % 300);
    for (const RecordField& field : {kCallsignField, kGridField}) {
      const std::string key = RandomKey(random, run, field.width);
      SCOPED_TRACE("field at " + std::to_string(field.offset) + ", key \"" + key + "\", " +
                   std::to_string(run.size() / kRecordSize) + " records");
      const FieldHolds holds(field, key);
      ASSERT_EQ(holds.First(run),
                PlainFirst(run, [&](std::string_view r) { return PlainHolds(r, field, key); }));
      const FieldPrefix begins(field, key);
      for (bool matching : {true, false}) {
        ASSERT_EQ(begins.First(run, matching), PlainFirst(run, [&](std::string_view r) {
                    return PlainBegins(r, field, key) == matching;
                  }));
      }
    }
  }
}

TEST(FieldMatch, EdgesOfTheField) {
  struct Case {
    const char* what;
    std::string record;
    std::string key;
    bool holds;   // the key anywhere in the callsign
    bool begins;  // the callsign begins with it
  };
  const std::string crossing = RecordBytes("Q1ABCDEFGH", "IJ00");
  const Case cases[] = {
      {"the key runs on into the grid", crossing, "HI", false, false},
      {"the key ends on the field's last byte", crossing, "GH", true, false},
      {"the key is the whole field", crossing, "Q1ABCDEFGH", true, true},
      {"one byte longer than the field", crossing, "Q1ABCDEFGHI", false, false},
      {"in the filling blanks", RecordBytes("K1AB"), "B ", true, false},
      {"the blanks to the field's end", RecordBytes("K1AB"), "K1AB      ", true, true},
      {"the empty key", RecordBytes("K1AB"), "", true, true},
      {"upper and lower case differ", RecordBytes("k1ab"), "K1AB", false, false},
      {"a byte above 127", RecordBytes("K1\x82X"), "\x82X", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record alone, and last behind 200 records that hold nothing.
    const std::string others(200 * kRecordSize, '-');
    for (const std::string& run : {c.record, others + c.record}) {
      const std::size_t last = run.size() / kRecordSize - 1;
      // The others hold only the empty key.
      auto expected = [&](bool taken) { return !taken ? last + 1 : c.key.empty() ? 0 : last; };
      EXPECT_EQ(FieldHolds(kCallsignField, c.key).First(run), expected(c.holds));
      EXPECT_EQ(FieldPrefix(kCallsignField, c.key).First(run, true), expected(c.begins));
    }
  }
}

}  // namespace
}  // namespace duv::testing
