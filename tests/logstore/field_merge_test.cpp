// An edit that meets another writer's change to the same record, saved through the log: each row
// is the record as shown, as the operator left it, and as another program left it meanwhile.
#include "logstore/field_merge.h"

#include <gtest/gtest.h>

#include <vector>

#include "logstore/log_store.h"
#include "logstore/record_fields.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

ContactRecord Record(const std::string& bytes) {
  ContactRecord record{};
  bytes.copy(reinterpret_cast<char*>(&record), kRecordSize);
  return record;
}

std::string Bytes(const ContactRecord& record) { return std::string(BytesOf(record)); }

const std::string kShown = RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:05:07", "14.070", "CW", "N");

TEST(FieldMerge, AnEditMeetsAnotherWritersChange) {
  using How = LogStore::EditSaved::How;
  struct Row {
    const char* what;
    std::string edited;  // as the operator left it
    std::string theirs;  // as the other writer left it, before the save
    How how;
    std::string saved;  // the record afterwards
    std::vector<std::size_t> conflicts;
  };
  const Row rows[] = {
      {"no change meanwhile",
       RecordBytes("K2XYZ", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "N"),
       kShown,
       How::kWritten,
       RecordBytes("K2XYZ", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "N"),
       {}},
      {"different fields",
       RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:05:07", "7.030", "CW", "N"),
       RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:06:00", "14.070", "CW", "N"),
       How::kWritten,
       RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:06:00", "7.030", "CW", "N"),
       {}},
      {"the same value on both sides",
       RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:05:07", "14.070", "FT8", "N"),
       RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:05:07", "14.070", "FT8", "N"),
       How::kWritten,
       RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:05:07", "14.070", "FT8", "N"),
       {}},
      {"a conflict",
       RecordBytes("K2XYZ", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "N"),
       RecordBytes("K2XYZ", "FN42", "03-05-1994", "09:05:07", "14.070", "SSB", "N"),
       How::kConflict,
       RecordBytes("K2XYZ", "FN42", "03-05-1994", "09:05:07", "14.070", "SSB", "N"),
       {1}},
      {"a mark set by confirm against an edited grid",
       RecordBytes("K2XYZ", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "N"),
       RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:05:07", "14.070", "CW", "L"),
       How::kWritten,
       RecordBytes("K2XYZ", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "L"),
       {}},
      {"the record cut away meanwhile",
       RecordBytes("K2XYZ", "FN31", "03-05-1994", "09:05:07", "14.070", "CW", "N"),
       "",
       How::kGone,
       "",
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string first = RecordBytes("W1AW", "FN31");
    TestStation st(first + kShown);
    // The other writer: a second program on the same log, changing record 2 or cutting it away.
    if (row.theirs.empty()) {
      WriteFileBytes(st.log_path, first);
    } else {
      LogStore other(PosixFiles(), LogWriter::kConfirm);
      other.OpenLog(st.log_path.string());
      if (row.theirs != kShown) {
        const LogStore::EditSaved put = other.SaveEdit(2, Record(kShown), Record(row.theirs));
        ASSERT_EQ(put.how, How::kWritten);
      }
    }
    const LogStore::EditSaved saved = st.log.SaveEdit(2, Record(kShown), Record(row.edited));
    EXPECT_EQ(saved.how, row.how);
    EXPECT_EQ(saved.conflicts, row.conflicts);
    EXPECT_EQ(st.LogBytes(), first + row.saved) << "record 1 untouched, record 2 as merged";
    if (row.how != How::kConflict) continue;
    // The operator saw the other's record and chose: the merge written over it, mine in the grid.
    EXPECT_EQ(Bytes(saved.now), row.theirs);
    EXPECT_EQ(Bytes(saved.merged),
              RecordBytes("K2XYZ", "FN31", "03-05-1994", "09:05:07", "14.070", "SSB", "N"));
    EXPECT_EQ(st.log.SaveEdit(2, saved.now, saved.merged).how, How::kWritten);
    EXPECT_EQ(st.LogBytes(), first + Bytes(saved.merged));
  }
}

TEST(FieldMerge, ConfirmSetsAMarkOnlyOverTheOneItPlannedOn) {
  TestStation st(kShown);
  LogStore confirm(PosixFiles(), LogWriter::kConfirm);
  confirm.OpenLog(st.log_path.string());
  EXPECT_FALSE(confirm.SetMarkIf(1, 'Y', 'L')) << "the mark is N, not the Y it planned on";
  EXPECT_EQ(st.LogBytes(), kShown);
  EXPECT_TRUE(confirm.SetMarkIf(1, 'N', 'L'));
  EXPECT_FALSE(confirm.SetMarkIf(2, 'N', 'L')) << "no record 2";
  EXPECT_EQ(st.LogBytes(), RecordBytes("K2XYZ", "FN20", "03-05-1994", "09:05:07", "14.070", "CW", "L"));
}

}  // namespace
}  // namespace duv::testing
