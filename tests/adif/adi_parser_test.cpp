// Reading ADI structure: headers or none, tags in any case, values taken by their length, and the
// malformed shapes that stop the reading with the record number and byte offset.
#include "adif/adi_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "adif/adi_writer.h"
#include "support/trickle_source.h"

namespace duv {
namespace {

// Joins the fields as NAME=value in their order, so that one comparison catches a missing, extra
// or misplaced field as well as a wrong value.
std::vector<std::string> FieldList(const AdiRecord& record) {
  std::vector<std::string> list;
  for (const AdiField& f : record.fields) list.push_back(f.name + "=" + f.value);
  return list;
}

// What makes a header in these cases is an <EOH>, not the first character: the second text begins
// with '<' and has a header, the fourth begins with line breaks and has none.
TEST(AdiParser, ReadsTheHeaderWhenThereIsOneAndOnlyThen) {
  struct Case {
    const char* text;
    bool has_header;
    std::vector<std::string> header;
    std::size_t records;
  };
  const Case cases[] = {
      {"Some text <adif_ver:5>3.1.4 <EOH> <CALL:4>W1AW <EOR>", true, {"ADIF_VER=3.1.4"}, 1},
      {"<ADIF_VER:5>3.1.0<eoh><CALL:4>W1AW<EOR>", true, {"ADIF_VER=3.1.0"}, 1},
      {"<CALL:4>W1AW<EOR><CALL:5>K2XYZ<EOR>", false, {}, 2},
      {"\n\n<CALL:4>W1AW<EOR>", false, {}, 1},
      {"header text, then nothing <EOH>", true, {}, 0},
      // A '<' in the header's free text that begins no tag is part of the text.
      {"made by a <test> run, 3 < 4\n<PROGRAMID:7>FIXTURE\n<EOH>\n<CALL:4>W1AW<EOR>",
       true,
       {"PROGRAMID=FIXTURE"},
       1},
      {"", false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AdiDocument doc = ParseAdi(c.text);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front().message;
    EXPECT_EQ(doc.has_header, c.has_header);
    std::vector<std::string> header;
    for (const AdiField& f : doc.header) header.push_back(f.name + "=" + f.value);
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(doc.records.size(), c.records);
  }
}

TEST(AdiParser, TakesValuesByTheirLengthWhateverTheyHold) {
  // The 13 bytes of the comment include "<b>" and "<EOR>", so a reader that searched for the next
  // tag instead of counting would end the record too early.
  const std::string text =
      "<call:04>W1AW <Comment:13>a <b> c <EOR> <Name:0> <QSO_DATE:8:D>19940305\r\n<eor>\n"
      "between records <CALL:5:s>K2XYZ<eOr>";
  const AdiDocument doc = ParseAdi(text);
  ASSERT_TRUE(doc.problems.empty()) << doc.problems.front().message;
  ASSERT_EQ(doc.records.size(), 2u);
  // Names come out in capitals, "04" counts as 4, a type letter after the length is accepted, and
  // a length of 0 keeps the field with an empty value.
  EXPECT_EQ(FieldList(doc.records[0]),
            (std::vector<std::string>{"CALL=W1AW", "COMMENT=a <b> c <EOR>", "NAME=", "QSO_DATE=19940305"}));
  EXPECT_EQ(FieldList(doc.records[1]), std::vector<std::string>{"CALL=K2XYZ"});
  EXPECT_EQ(doc.records[0].number, 1);
  EXPECT_EQ(doc.records[1].number, 2);
  EXPECT_EQ(doc.records[0].offset, 0u);
  // A field's offset is that of its '<': "<call:04>" takes 9 bytes, "W1AW" 4 and the blank 1,
  // which makes 14.
  EXPECT_EQ(doc.records[0].fields[1].offset, 14u);
  // The record starts at its first tag, not at the loose text before it.
  EXPECT_EQ(doc.records[1].offset, text.find("<CALL:5"));
  ASSERT_NE(doc.records[0].Find("QSO_DATE"), nullptr);
  EXPECT_EQ(doc.records[0].Find("FREQ"), nullptr);
}

TEST(AdiParser, ReadsBackWhatTheWriterWrites) {
  AdiHeader header{"1.2.3", 0};
  const std::string text = HeaderText(header) + RecordText({{"CALL", "W1AW"}, {"COMMENT", "<EOR> inside"}}) +
                           RecordText({{"CALL", "K2XYZ"}, {"NAME", ""}});
  // The writer must put some text first, because a value of the header would otherwise open the
  // file with a tag.
  EXPECT_NE(text.front(), '<') << "a file that begins with '<' has no header";
  const AdiDocument doc = ParseAdi(text);
  ASSERT_TRUE(doc.problems.empty()) << doc.problems.front().message;
  EXPECT_TRUE(doc.has_header);
  ASSERT_EQ(doc.header.size(), 4u);
  EXPECT_EQ(doc.header[0].value, kAdifVersion);
  EXPECT_EQ(doc.header[3].name, "CREATED_TIMESTAMP");
  // The 0 given to the header is a time in seconds, written as the start of the Unix epoch.
  EXPECT_EQ(doc.header[3].value, "19700101 000000");
  ASSERT_EQ(doc.records.size(), 2u);
  EXPECT_EQ(FieldList(doc.records[0]), (std::vector<std::string>{"CALL=W1AW", "COMMENT=<EOR> inside"}));
  EXPECT_EQ(FieldList(doc.records[1]), (std::vector<std::string>{"CALL=K2XYZ", "NAME="}));
}

// Reading stops at the first malformed spot: there is one problem, with the number of the record
// being read counted from 1, and the records completed before it are kept.
TEST(AdiParser, MalformedFilesNameTheRecordAndTheByte) {
  struct Case {
    std::string text;
    long record;
    std::size_t offset;
    std::string message_part;
    std::size_t records_before;
  };
  // The offsets below build on this length. The second record starts at 17; its unclosed tag
  // follows "<CALL:5>K2XYZ", 13 bytes on, at 30; the stray '<' follows "note: 3 ", 8 bytes on, at
  // 25. A record without its <EOR> is reported at its start, not at the end of the file.
  const std::string first = "<CALL:4>W1AW<EOR>";  // 17 bytes
  const Case cases[] = {
      {first + "<CALL:40>K2XYZ<EOR>", 2, 17, "the length of CALL (40) runs past the end of the file", 1},
      {first + "<CALL 5>K2XYZ<EOR>", 2, 17, "a bad tag: \"<CALL \"", 1},
      {first + "<CALL:5>K2XYZ<QSO_DATE:8", 2, 30, "a tag with no closing '>'", 1},
      {"<CALL>W1AW<EOR>", 1, 0, "a bad tag, \"<CALL>\" has no length", 0},
      {"<CALL:>W1AW<EOR>", 1, 0, "has no length", 0},
      {"<CALL:4:>W1AW<EOR>", 1, 0, "a bad tag", 0},
      {"<CALL:4x>W1AW<EOR>", 1, 0, "a bad tag", 0},
      {"<:4>W1AW<EOR>", 1, 0, "a bad tag", 0},
      {first + "<CALL:5>K2XYZ", 2, 17, "the record has no <EOR> before the end of the file", 1},
      {first + "note: 3 < 4", 2, 25, "a bad tag", 1},
      {first + "<EOH>", 2, 17, "an <EOH> where a record was expected", 1},
      {first + "<CALL:99999999999999999999999>x<EOR>", 2, 17, "runs past the end of the file", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AdiDocument doc = ParseAdi(c.text);
    // An ASSERT, since the lines below index the first problem and would read past an empty list.
    ASSERT_EQ(doc.problems.size(), 1u);
    EXPECT_EQ(doc.problems[0].record, c.record);
    EXPECT_EQ(doc.problems[0].offset, c.offset);
    EXPECT_NE(doc.problems[0].message.find(c.message_part), std::string::npos) << doc.problems[0].message;
    EXPECT_EQ(doc.records.size(), c.records_before);
  }
}

using testing::Trickle;

// Flattens all a stream delivers into lines that can be compared: header fields, then records such
// as "1@0 CALL@0=4", then the stop. Values appear by their size, with a "+" when not whole. The
// stop is asked for after Next has returned false, when the reading is over.
std::vector<std::string> Described(AdiStream& stream) {
  std::vector<std::string> lines;
  for (const AdiField& f : stream.header()) lines.push_back("header " + f.name + "=" + f.value);
  AdiRecord record;
  while (stream.Next(record)) {
    std::string line = std::to_string(record.number) + "@" + std::to_string(record.offset);
    for (const AdiField& f : record.fields)
      line += " " + f.name + "@" + std::to_string(f.offset) + "=" + std::to_string(f.value.size()) +
              (f.whole ? "" : "+");
    lines.push_back(line);
  }
  if (stream.stop())
    lines.push_back("stop " + std::to_string(stream.stop()->record) + "@" +
                    std::to_string(stream.stop()->offset) + ": " + stream.stop()->message);
  return lines;
}

TEST(AdiParser, ReadsTheSameWhateverSizeOfBlockTheFileComesIn) {
  // Ten blanks more than a value may hold, so the part that is dropped is blank; the next text
  // drops " more" instead.
  const std::string blanks(kLongestHeldValue + 10, ' ');
  const std::string tail = std::string(kLongestHeldValue, 'x') + " more";
  const std::string texts[] = {
      "header <ADIF_VER:5>3.1.4 <EOH>\n<CALL:4>W1AW <COMMENT:5>a<b>c <EOR>\n<call:5>K2XYZ<eor>",
      "<CALL:4>W1AW<EOR><CALL:5>K2XYZ<QSO_DATE:8",  // no header, then a tag the file cuts short
      "<CALL:4>W1AW<NOTES:" + std::to_string(blanks.size()) + ">" + blanks + "<NAME:3>Bob<EOR>" +
          "<NOTES:" + std::to_string(tail.size()) + ">" + tail + "<EOR>",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    // Reading from a plain TextSource sets the expected result; the trickled readings must match
    // it, including the offsets and the stop message.
    TextSource whole(text);
    AdiStream at_once(whole);
    const std::vector<std::string> expected = Described(at_once);
    // One byte at a time splits every tag and value across blocks, and three shifts where the
    // splits fall.
    for (std::size_t step : {1, 3, 4096}) {
      Trickle trickle(text, step);
      AdiStream stream(trickle);
      EXPECT_EQ(Described(stream), expected) << "read " << step << " bytes at a time";
    }
  }
  // A value longer than is held: whole when only blanks follow its first part, named otherwise.
  const AdiDocument doc = ParseAdi(texts[2]);
  ASSERT_EQ(doc.records.size(), 2u);
  // The held value is shorter than the file's, yet counts as whole because only blanks were left
  // out.
  EXPECT_TRUE(doc.records[0].fields[1].whole);
  EXPECT_EQ(doc.records[0].fields[1].value.size(), kLongestHeldValue);
  // The reader must still skip the full declared length of the long value, or this next field
  // would not be found.
  EXPECT_EQ(FieldList(doc.records[0])[2], "NAME=Bob");
  EXPECT_FALSE(doc.records[1].fields[0].whole);
}

TEST(AdiParser, ALengthTooLargeIsNamedAsTheFileWritesIt) {
  for (const char* digits : {"99999999999999999999999", "281474976710657", "0040"}) {
    const AdiDocument doc = ParseAdi(std::string("<CALL:") + digits + ">W1AW<EOR>");
    ASSERT_EQ(doc.problems.size(), 1u);
    // The message drops leading zeros but otherwise repeats the digits as text, since 23 of them
    // fit no 64-bit number. "0040" becomes 40, still more than the 9 bytes that follow the tag.
    const std::string claimed = std::string(digits).substr(std::string(digits).find_first_not_of('0'));
    EXPECT_EQ(doc.problems[0].message, "the length of CALL (" + claimed + ") runs past the end of the file");
  }
}

// A marker here is followed by blanks, another tag or the end of the text. With a value right
// behind it, as in "<CALL>W1AW" in the malformed cases, the same shape is an error.
TEST(AdiParser, ATagWithoutALengthIsAMarkerUnlessAValueFollowsIt) {
  struct Case {
    std::string text;
    std::vector<std::string> markers;  // name, record, inside or between
    std::size_t records;
  };
  const std::string first = "<CALL:4>W1AW<EOR>\n";  // 18 bytes
  // A marker between records carries the number of the record that would come next, so one after
  // the only record says 2. Names are compared in capitals, and a marker in the header is not
  // listed.
  const Case cases[] = {
      {first + "<APP_LoTW_EOF>\n", {"APP_LOTW_EOF 2 between"}, 1},
      {first + "<app_lotw_eof>", {"APP_LOTW_EOF 2 between"}, 1},
      {"<CALL:4>W1AW <XX_MARK> <QSO_DATE:8>19940305<EOR>", {"XX_MARK 1 inside"}, 1},
      {"<XX_START>\r\n<CALL:4>W1AW<EOR>", {"XX_START 1 between"}, 1},
      {"report\n<XX_MARK>\n<EOH>\n" + first, {}, 1},  // in the header, passed over with its text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AdiDocument doc = ParseAdi(c.text);
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front().message;
    std::vector<std::string> markers;
    for (const AdiMarker& m : doc.markers)
      markers.push_back(m.name + " " + std::to_string(m.record) + (m.inside_record ? " inside" : " between"));
    EXPECT_EQ(markers, c.markers);
    ASSERT_EQ(doc.records.size(), c.records);
    EXPECT_EQ(FieldList(doc.records[0]).front(), "CALL=W1AW");
  }
  // A marker inside a record leaves no field behind and does not disturb the fields around it.
  EXPECT_EQ(FieldList(ParseAdi(cases[2].text).records[0]),
            (std::vector<std::string>{"CALL=W1AW", "QSO_DATE=19940305"}));

  const AdiDocument twice =
      ParseAdi("<CALL:4>W1AW<XX>\n<EOR><CALL:5>K2XYZ<XX><YY> <EOR>" + first + "<APP_LoTW_EOF>");
  // A name is reported once, with the first record it stood in, though <XX> occurs in two. The
  // marker between records is not mentioned at all.
  EXPECT_EQ(MarkersPassedOver(twice.markers),
            "A tag without a length inside a record was passed over: <XX> (first in record 1)\n"
            "A tag without a length inside a record was passed over: <YY> (first in record 2)\n");

  std::string many;
  // Gives 25 records a marker of a different name each, so that none are merged and the list
  // outgrows its limit.
  for (int i = 0; i < 25; ++i) many += "<CALL:4>W1AW<X" + std::to_string(i) + "><EOR>";
  const std::string listed = MarkersPassedOver(ParseAdi(many).markers);
  // Twenty names and one closing line make 21. Names count from 0 and records from 1, so the last
  // one shown is X19 in record 20.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 21) << listed;
  EXPECT_TRUE(listed.ends_with("<X19> (first in record 20)\n  and 5 more such tags\n")) << listed;
}

TEST(AdiParser, ShowsValuesSafelyInMessages) {
  EXPECT_EQ(Shown("W1AW"), "W1AW");
  // The literal is split because a hex escape takes all the hex digits that follow: "\x82AB" would
  // be read as a single character.
  EXPECT_EQ(Shown("K\x82"
                  "AB\n"),
            "K\\x82AB\\x0A");
  // The second argument limits how much of the value is shown; the dots come on top of those 5
  // characters.
  EXPECT_EQ(Shown(std::string(30, 'A'), 5), "AAAAA...");
}

}  // namespace
}  // namespace duv
