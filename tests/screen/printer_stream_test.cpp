/*
 * Checks how texts and endings become printer bytes, first as pure text and then through a device.
 * PrinterLine turns a text and an ending into bytes while counting the column, and PrinterStream
 * sends such bytes to a device that it opens when the first text arrives. The column carries over
 * from one call to the next, so each scenario depends on the order of its calls and on the width
 * in force at each one. The stream tests read the result from a CapturedPrinter, which records
 * bytes, opens and closes.
 */
#include "screen/printer_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/failure_of.h"
#include "support/headless.h"

namespace duv {
namespace {

struct Item {
  std::string text;
  Ending ending;
};

// Spells control bytes out so that a failed comparison can be read. A line feed also adds a real
// line break, so each printed line stands on its own in the message. The loop variable is unsigned
// because a byte of 128 or more could otherwise be negative and pass the test for less than 32.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char ch : bytes) {
    if (ch == '\r')
      out += "<CR>";
    else if (ch == '\n')
      out += "<LF>\n";
    else if (ch < 32)
      out += "<" + std::to_string(ch) + ">";
    else
      out.push_back(static_cast<char>(ch));
  }
  return out;
}

// Renders all items through one PrinterLine, so each starts at the column the previous one left.
// Dots without an ending bring the line to start_column; that has to be less than the width,
// because a text reaching the width ends the line by itself.
std::string SendAll(int width, int start_column, const std::vector<Item>& items) {
  PrinterLine line;
  line.set_width(width);
  std::string out;
  if (start_column > 0) out += line.Render(std::string(start_column, '.'), Ending::None);
  for (const Item& item : items) out += line.Render(item.text, item.ending);
  return out;
}

// Every text is shorter than a 14-character zone, so each zone move goes to the very next zone. At
// width 80 the fifth text ends at column 63 and the next zone would run from 70 to 84, which is
// too far, so the line ends before FFFF. At width 85 that zone still fits, and the line ends after
// FFFF instead, since the zone from 84 would reach 98.
const std::vector<Item> kSixZoneItems = {
    {"AAAAAAAAAA", Ending::NextZone}, {"BBBBB", Ending::NextZone},   {"C", Ending::NextZone},
    {"DDDDDDDDDD", Ending::NextZone}, {"EEEEEEE", Ending::NextZone}, {"FFFF", Ending::NextZone},
};

TEST(PrinterLine, BytesForTextsAndEndings) {
  struct Case {
    const char* name;
    int width;
    int start_column;
    std::vector<Item> items;
    std::string expected;
  };
  const std::string s85(85, 'x');
  // Columns count from 0 here. In the backspace case the two leading backspaces leave 0, nine
  // letters give 9, one backspace 8, J makes 9 again, and K reaches the width of 10 and ends the
  // line. In the 15-character case 70 + 15 is exactly 85, so the width sends one line end and the
  // ending a second. From column 250 the next zone starts at 18 * 14 = 252, hence two blanks.
  const Case cases[] = {
      {"zones at 85 start in 1 15 29 43 57 71, then the line ends", 85, 0, kSixZoneItems,
       "AAAAAAAAAA    BBBBB         C             DDDDDDDDDD    EEEEEEE       FFFF\r\n"},
      {"zones at 80 put the sixth item on a line of its own", 80, 0, kSixZoneItems,
       "AAAAAAAAAA    BBBBB         C             DDDDDDDDDD    EEEEEEE\r\nFFFF" + std::string(10, ' ')},
      {"90 characters at 85 break after 85",
       85,
       0,
       {{std::string(90, 'x'), Ending::None}},
       s85 + "\r\n" + "xxxxx"},
      {"a 20-character text at column 70 starts a new line",
       85,
       70,
       {{std::string(20, 'y'), Ending::None}},
       std::string(70, '.') + "\r\n" + std::string(20, 'y')},
      {"a text that fits exactly stays and the width then ends the line",
       85,
       70,
       {{std::string(15, 'y'), Ending::NewLine}},
       std::string(70, '.') + std::string(15, 'y') + "\r\n\r\n"},
      {"an end of line at column 0 is one empty line", 85, 0, {{"", Ending::NewLine}}, "\r\n"},
      {"an empty text never wraps", 85, 84, {{"", Ending::None}}, std::string(84, '.')},
      {"text, then end of line", 80, 0, {{"AB", Ending::NewLine}, {"C", Ending::NewLine}}, "AB\r\nC\r\n"},
      {"a carriage return in the text gets its line feed", 80, 0, {{"AB\rC", Ending::None}}, "AB\r\nC"},
      {"backspace takes one off, not below zero",
       10,
       0,
       {{"\b\bABCDEFGHI\bJ", Ending::None}, {"K", Ending::None}},
       "\b\bABCDEFGHI\bJK\r\n"},
      {"control characters other than CR and BS do not count",
       5,
       0,
       {{"\x1b"
         "E"
         "ABCD",
         Ending::None}},
       "\x1b"
       "EABCD\r\n"},
      {"width 255 never breaks", 255, 0, {{std::string(300, 'z'), Ending::None}}, std::string(300, 'z')},
      {"width 255 always sends the zone blanks",
       255,
       250,
       {{"", Ending::NextZone}},
       std::string(250, '.') + std::string(2, ' ')},
      {"width 255 never wraps a long text",
       255,
       200,
       {{std::string(80, 'q'), Ending::None}},
       std::string(200, '.') + std::string(80, 'q')},
      {"width 1 ends every line after one character", 1, 0, {{"ABC", Ending::None}}, "A\r\nB\r\nC\r\n"},
      {"a zone move at column 0 with no room sends nothing", 20, 0, {{"", Ending::NextZone}}, ""},
      {"full zone of 14 blanks from a zone start",
       85,
       14,
       {{"", Ending::NextZone}},
       std::string(14, '.') + std::string(14, ' ')},
  };
  for (const Case& c : cases) {
    std::string got = SendAll(c.width, c.start_column, c.items);
    EXPECT_EQ(Visible(got), Visible(c.expected)) << c.name;
  }
}

// The column is the number of characters since the last line end: ten letters and four zone blanks
// give 14, and three more letters 17. A line end puts it back to 0, so the two letters after the
// break leave 2.
TEST(PrinterLine, ColumnFollowsWhatWasSent) {
  PrinterLine line;
  line.set_width(85);
  line.Render("ABCDEFGHIJ", Ending::NextZone);
  EXPECT_EQ(line.column(), 14);
  line.Render("xyz", Ending::None);
  EXPECT_EQ(line.column(), 17);
  line.set_width(10);  // now below the column: the next text starts a new line
  EXPECT_EQ(Visible(line.Render("ab", Ending::None)), Visible("\r\nab"));
  EXPECT_EQ(line.column(), 2);
  line.Render("", Ending::NewLine);
  EXPECT_EQ(line.column(), 0);
}

// The device is declared before the stream, so it is built first and destroyed last, and exists
// for as long as the stream may use it.
struct PrinterStreamTest : ::testing::Test {
  CapturedPrinter device;
  PrinterStream stream{device};
};

TEST_F(PrinterStreamTest, OpensOnFirstTextAndSendsTheLineBytes) {
  stream.SetPrinterWidth(85);
  EXPECT_EQ(device.opens, 0);
  EXPECT_FALSE(stream.IsOpen());
  // An empty text without an ending adds no bytes, yet it opens the device; setting the width did
  // not.
  stream.PrinterText("", Ending::None);
  EXPECT_EQ(device.opens, 1);
  EXPECT_TRUE(stream.IsOpen());
  for (const Item& item : kSixZoneItems) stream.PrinterText(item.text, item.ending);
  stream.PrinterText("Q1ABC", Ending::NewLine);
  EXPECT_EQ(device.opens, 1);
  EXPECT_EQ(
      Visible(device.bytes),
      Visible("AAAAAAAAAA    BBBBB         C             DDDDDDDDDD    EEEEEEE       FFFF\r\nQ1ABC\r\n"));
}

// Closing counts on the device just when it was open, so a repeated Close is harmless and an
// unfinished line gets no line end.
TEST_F(PrinterStreamTest, CloseAndEndJobSendNothing) {
  stream.EndJob();  // closed: nothing reaches the device
  stream.Close();
  EXPECT_EQ(device.opens, 0);
  EXPECT_EQ(device.closes, 0);
  stream.PrinterText("ABC", Ending::None);
  stream.EndJob();
  stream.Close();
  EXPECT_EQ(device.bytes, "ABC");
  EXPECT_EQ(device.closes, 1);
  EXPECT_FALSE(stream.IsOpen());
  stream.Close();
  EXPECT_EQ(device.closes, 1);
}

TEST_F(PrinterStreamTest, WidthIsOneToTwoFiftyFiveRoundedHalfToEven) {
  struct Case {
    double columns;
    int width;
  };
  for (const Case& c : {Case{1, 1}, Case{255, 255}, Case{85, 85}, Case{1.5, 2}, Case{2.5, 2},
                        Case{254.5, 254}, Case{0.6, 1}}) {
    stream.SetPrinterWidth(c.columns);
    EXPECT_EQ(stream.width(), c.width) << c.columns;
  }
  for (double bad : {0.0, 0.5, 256.0, 255.5, -1.0, 1e300, -1e300, std::nan("")}) {
    // Set again before each bad value, so that the check below shows the refused call left the
    // width alone.
    stream.SetPrinterWidth(85);
    EXPECT_EQ(testing::FailureOf([&] { stream.SetPrinterWidth(bad); }), Failure::IllegalFunctionCall) << bad;
    EXPECT_EQ(stream.width(), 85) << bad;
  }
  EXPECT_EQ(device.opens, 0);
}

TEST_F(PrinterStreamTest, SetPrinterWidthKeepsTheColumn) {
  stream.PrinterText(std::string(70, 'a'), Ending::None);
  stream.SetPrinterWidth(85);
  EXPECT_EQ(stream.column(), 70);
  stream.PrinterText(std::string(15, 'b'), Ending::None);  // fits at 85, ends exactly on the width
  EXPECT_EQ(Visible(device.bytes), Visible(std::string(70, 'a') + std::string(15, 'b') + "\r\n"));
}

TEST_F(PrinterStreamTest, DeviceFailuresCarryTheirMessage) {
  device.fail_with = Failure::OutOfPaper;
  EXPECT_EQ(testing::FailureOf([&] { stream.PrinterText("CALL SIGN"); }), Failure::OutOfPaper);
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(device.bytes, "");

  CapturedPrinter later;
  later.fail_with = Failure::DeviceFault;
  // The four bytes of ABCD still go through; the next text fails and leaves nothing behind on the
  // device.
  later.fail_after = 4;
  PrinterStream second(later);
  second.PrinterText("ABCD", Ending::None);
  EXPECT_THROW(second.PrinterText("E", Ending::None), FatalError);
  EXPECT_EQ(later.bytes, "ABCD");
}

}  // namespace
}  // namespace duv
