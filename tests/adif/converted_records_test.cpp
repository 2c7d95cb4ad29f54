// The records converted a batch at a time, on a thread of their own or where they were read: every
// contact once, in the file's order, with where the reading stood after it, and the stream's stop
// after the last, whatever the number of records beside the size of a batch.
#include "adif/converted_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adif_test_kit.h"

namespace duv {
namespace {

using testing::AsBytes;

std::string Records(int n) {
  std::string text = "made for a test\n<EOH>\n";
  for (int i = 0; i < n; ++i) {
    text += "<CALL:6>DL" + std::to_string(1000 + i % 9000) + "<QSO_DATE:8>20230" + std::to_string(1 + i % 9) +
            "15<TIME_ON:4>" + std::to_string(1000 + i % 1300) + "<EOR>\n";
  }
  return text;
}

TEST(ConvertedRecords, EachContactOnceInTheFilesOrderWhereverTheBatchesEnd) {
  for (const int n : {0, 1, 2047, 2048, 4096, 5001}) {
    for (const bool stopped : {false, true}) {
      // A malformed tag after the records stops the stream there.
      const std::string text = Records(n) + (stopped ? "<CALL:4>W1AW<bad" : "");
      // As a plain reading of the stream gives them.
      std::vector<AdiRecord> records;
      std::vector<std::size_t> positions;
      {
        TextSource source(text);
        AdiStream stream(source);
        AdiRecord record;
        while (stream.Next(record)) {
          records.push_back(record);
          positions.push_back(stream.position());
        }
      }
      ASSERT_EQ(records.size(), static_cast<std::size_t>(n));
      for (const bool threaded : {false, true}) {
        SCOPED_TRACE(std::to_string(n) + (stopped ? " records and a bad tag, " : " records, ") +
                     (threaded ? "on a thread" : "where read"));
        TextSource source(text);
        AdiStream stream(source);
        ConvertedRecords converted(stream, Zone::Utc, {}, threaded);
        ConvertedRecord next;
        std::size_t i = 0;
        while (converted.Next(next)) {
          ASSERT_LT(i, records.size());
          const ImportedContact expected = ImportContact(records[i], Zone::Utc);
          EXPECT_EQ(next.contact->file_record, expected.file_record);
          EXPECT_EQ(AsBytes(next.contact->record), AsBytes(expected.record));
          EXPECT_EQ(next.position, positions[i]);
          ++i;
        }
        EXPECT_EQ(i, records.size());
        EXPECT_FALSE(converted.Next(next)) << "the end stays the end";
        EXPECT_EQ(stream.stop().has_value(), stopped);
      }
    }
  }
}

}  // namespace
}  // namespace duv
