/*
 * Drives ListWholeLog from the choice of screen or printer to the closing wait for "C", with
 * scripted keys, a log built in memory and a recording printer. Numbered contacts are turned both
 * into the log's bytes and into the lines expected on screen or paper, so one source feeds input
 * and expectation. A script that stops short makes the listing throw ScriptExhausted at its next
 * wait, which lets a test look at the screen as it stands there. A script that ends the listing
 * lets the call return normally.
 */
#include "listing/list_whole_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/failure_of.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::FailureOf;
using testing::RecordBytes;
using testing::TestStation;

// Filled by position, so the order of the fields matters: it is the order RecordBytes is given
// them, not the order on paper, where cfm comes before the date.
struct Contact {
  std::string call, grid, date, time, mhz, mode, cfm;
};

// Contact i (from 1): every field tells its number, so a line out of place shows.
Contact Nth(int i) {
  // Three digits and the terminator fit; the remainder keeps larger numbers from growing a fourth
  // digit.
  char n[8];
  std::snprintf(n, sizeof n, "%03d", i % 1000);
  const char* modes[] = {"SSB", "CW", "FT8", "RTTY"};
  // n + 1 skips the hundreds digit. Contact 7 is K007AB, FN7, 03-07-1994, 12:34:07, 14.0007, RTTY,
  // Y. Grid, date and time repeat after 100 contacts, the call sign and frequency only after 1000.
  // The day is just a number and can pass 31, as in contact 45.
  return {std::string("K") + n + "AB",
          std::string("FN") + std::to_string(i % 100),
          "03-" + std::string(n + 1) + "-1994",
          std::string("12:34:") + (n + 1),
          "14.0" + std::string(n),
          modes[i % 4],
          i % 2 ? "Y" : "N"};
}

std::string Bytes(const Contact& c) {
  return RecordBytes(c.call, c.grid, c.date, c.time, c.mhz, c.mode, c.cfm);
}

// The records stand end to end with nothing between them; a count of 0 gives an empty log.
std::string Log(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += Bytes(Nth(i));
  return bytes;
}

// The heading words take 73 characters and the rule 78, each line with its own CR LF: 155 bytes in
// all, printed again at the top of each page.
const std::string kPaperHeading =
    "CALL SIGN     GRID         CFM             DATE         MHZ          MODE\r\n" + std::string(78, '=') +
    "\r\n";

// A contact line on paper, built from the layout of its columns rather than from the zones.
std::string PaperLine(const Contact& c) {
  // Each field starts 14 columns after the one before, at offsets 0, 14, 28, 42, 56 and 70, and
  // the line is 74 characters long. The time has no place in it.
  std::string line = FitText(c.call, 10) + std::string(4, ' ') + FitText(c.grid, 5) + std::string(9, ' ') +
                     FitText(c.cfm, 1) + std::string(13, ' ') + FitText(c.date, 10) + std::string(4, ' ') +
                     FitText(c.mhz, 7) + std::string(7, ' ') + FitText(c.mode, 4);
  return line + "\r\n";
}

// Both ends are included: Paper(22, 42) is the 21 lines of a full second page.
std::string Paper(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) out += PaperLine(Nth(i));
  return out;
}

// Splits at CR LF and drops the line ends. Bytes left after the last one become a marked extra
// line, so a missing line end changes the count and the text instead of passing unseen.
std::vector<std::string> PaperLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  if (start != bytes.size()) lines.push_back(bytes.substr(start) + "<unterminated>");
  return lines;
}

// The fields of a contact where the screen shows them; the time only in screen mode.
void ExpectContactOnRow(const TestStation& st, int row, const Contact& c, bool with_time) {
  // Only this first check adds the whole screen to its message, so that a wrong row does not print
  // the screen seven times.
  EXPECT_EQ(st.TextAt(row, 3, 10), FitText(c.call, 10)) << "row " << row << "\n" << st.Screen();
  EXPECT_EQ(st.TextAt(row, 20, 5), FitText(c.grid, 5)) << "row " << row;
  EXPECT_EQ(st.TextAt(row, 27, 10), FitText(c.date, 10)) << "row " << row;
  // Without the time its eight columns must be blank, not merely different: a printed listing
  // leaves the gap on the screen.
  EXPECT_EQ(st.TextAt(row, 40, 8), with_time ? FitText(c.time, 8) : std::string(8, ' ')) << "row " << row;
  EXPECT_EQ(st.TextAt(row, 53, 7), FitText(c.mhz, 7)) << "row " << row;
  EXPECT_EQ(st.TextAt(row, 63, 4), FitText(c.mode, 4)) << "row " << row;
  EXPECT_EQ(st.TextAt(row, 70, 1), FitText(c.cfm, 1)) << "row " << row;
}

const std::string kBlankRow(80, ' ');
const std::string kPressC = "PRESS 'C' TO CONTINUE";

// The text may be at most 80 characters: the subtraction is unsigned, and a longer text would ask
// for an enormous string.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(ListWholeLog, ChoiceScreenWaitsForSOrPAndPassesOverOtherKeys) {
  TestStation st(Log(2));
  st.console.SetColor(7, 1);  // as the main menu leaves them
  st.keyboard.Type("x1 \r");
  // An extended key must not be taken for the letter it carries, or the listing would start here.
  st.keyboard.Press(ScriptedKeyboard::Extended(0x1f));  // Alt+S
  EXPECT_THROW(ListWholeLog(st.ctx), ScriptExhausted);
  EXPECT_EQ(st.TextAt(5, 22, 35), "OUTPUT to SCREEN or PRINTER  (S/P) ") << st.Screen();
  EXPECT_EQ(st.TextAt(12, 15, 50), "( please make sure printer is online if printing )");
  EXPECT_EQ(st.console.CellAt(5, 22), (Cell{'O', 7, false, 4}));
  EXPECT_EQ(st.console.CellAt(12, 15), (Cell{'(', 7, false, 4}));
  // The frame corners: rows 3 to 7 enclose the question on row 5, and rows 11 to 13 the printer
  // note on row 12.
  EXPECT_EQ(st.console.CellAt(3, 19).ch, 201);
  EXPECT_EQ(st.console.CellAt(7, 58).ch, 188);
  EXPECT_EQ(st.console.CellAt(11, 13).ch, 201);
  EXPECT_EQ(st.console.CellAt(13, 66).ch, 188);
  // The boxes change the colours to 7 on 4, so a corner cell still in 7 on 1 shows that the screen
  // was cleared before they were drawn.
  EXPECT_EQ(st.console.CellAt(1, 1), (Cell{' ', 7, false, 1}));  // cleared in the menu's colours
  EXPECT_TRUE(st.speaker.tones.empty());
  EXPECT_EQ(st.printer_device.opens, 0);
}

TEST(ListWholeLog, LowerCaseChoicesWorkLikeUpperCase) {
  {
    TestStation st(Log(1));
    st.keyboard.Type("sc");
    ListWholeLog(st.ctx);
    EXPECT_EQ(st.TextAt(1, 3, 9), "CALL SIGN") << st.Screen();
    EXPECT_EQ(st.printer_device.opens, 0);
  }
  {
    TestStation st(Log(1));
    st.keyboard.Type("pc");
    ListWholeLog(st.ctx);
    EXPECT_EQ(st.printer_device.bytes, kPaperHeading + Paper(1, 1));
  }
}

TEST(ListWholeLog, ScreenPageShowsHeadingRuleAndFieldsAtTheirColumns) {
  TestStation st(Log(3));
  st.keyboard.Type("S");
  EXPECT_THROW(ListWholeLog(st.ctx), ScriptExhausted);  // waiting for "C"
  EXPECT_EQ(st.Row(1), Padded("  CALL SIGN        GRID     DATE        TIME        MHZ       MODE  CFM"))
      << st.Screen();
  // Some words do not start where their field does: DATE is at 29 over a date at 27, TIME at 41
  // over 40, CFM at 69 over 70.
  const std::pair<int, std::string> words[] = {{3, "CALL SIGN"}, {20, "GRID"}, {29, "DATE"}, {41, "TIME"},
                                               {53, "MHZ"},      {63, "MODE"}, {69, "CFM"}};
  for (const auto& [column, word] : words)
    EXPECT_EQ(st.TextAt(1, column, static_cast<int>(word.size())), word);
  EXPECT_EQ(st.Row(2), Padded(std::string(75, '=')));
  for (int i = 1; i <= 3; ++i) ExpectContactOnRow(st, 2 + i, Nth(i), true);
  EXPECT_EQ(st.Row(6), Padded(kPressC));
  EXPECT_EQ(st.Row(7), kBlankRow);
  EXPECT_EQ(st.console.CellAt(3, 3), (Cell{'K', 4, false, 7}));
  // The far corner has the page's colours too, so the whole page was cleared in them and not only
  // the written cells.
  EXPECT_EQ(st.console.CellAt(24, 80), (Cell{' ', 4, false, 7}));
  EXPECT_EQ(st.printer_device.opens, 0);
  EXPECT_EQ(st.ctx.printer.width(), 85);  // set before every contact, in both modes
}

TEST(ListWholeLog, EmptyLog) {
  {
    TestStation st;
    st.keyboard.Type("Sc");
    ListWholeLog(st.ctx);
    EXPECT_EQ(st.TextAt(1, 3, 9), "CALL SIGN") << st.Screen();
    EXPECT_EQ(st.Row(3), Padded(kPressC)) << st.Screen();
  }
  {
    TestStation st;
    st.keyboard.Type("PC");
    ListWholeLog(st.ctx);
    EXPECT_EQ(st.printer_device.bytes, kPaperHeading);
    // The heading goes to paper alone in this mode, and only a contact takes the screen down to
    // row 3, so the prompt lands on row 1.
    EXPECT_EQ(st.Row(1), Padded(kPressC)) << st.Screen();
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(st.Row(r), kBlankRow) << r;
    EXPECT_EQ(st.ctx.printer.width(), 80);  // no contact, no width
  }
}

// Contacts fill rows 3 to 23, which leaves row 24 for the question. The 22nd contact is there to
// be held back until the answer.
TEST(ListWholeLog, PageQuestionStandsOnRow24AfterTwentyOneContacts) {
  for (bool screen : {true, false}) {
    TestStation st(Log(22));
    st.keyboard.Type(screen ? "S" : "P");
    EXPECT_THROW(ListWholeLog(st.ctx), ScriptExhausted);
    for (int i = 1; i <= 21; ++i) ExpectContactOnRow(st, 2 + i, Nth(i), screen);
    EXPECT_EQ(st.Row(24), Padded(screen ? "Show next Page (Y/N)?" : "Print next page (Y/N)?")) << st.Screen();
    if (!screen) {
      EXPECT_EQ(st.Row(1), kBlankRow);
      EXPECT_EQ(st.Row(2), kBlankRow);
      // The first page is already on the device while the question waits, and nothing of contact
      // 22 is.
      EXPECT_EQ(st.printer_device.bytes, kPaperHeading + Paper(1, 21));
    }
  }
}

// The question comes after every 21st contact without looking whether more follow. With exactly 21
// a "Y" therefore starts a page that has its heading but no contact.
TEST(ListWholeLog, TwentyOneContactsThenYesGivesAnEmptyPage) {
  {
    TestStation st(Log(21));
    st.keyboard.Type("SY\rC");
    ListWholeLog(st.ctx);
    EXPECT_EQ(st.TextAt(1, 3, 9), "CALL SIGN") << st.Screen();
    EXPECT_EQ(st.Row(2), Padded(std::string(75, '=')));
    EXPECT_EQ(st.Row(3), Padded(kPressC)) << st.Screen();
  }
  {
    TestStation st(Log(21));
    st.keyboard.Type("PY\rC");
    ListWholeLog(st.ctx);
    EXPECT_EQ(st.printer_device.bytes, kPaperHeading + Paper(1, 21) + kPaperHeading);
    EXPECT_EQ(st.Row(1), Padded(kPressC)) << st.Screen();
  }
}

TEST(ListWholeLog, NoAtThePageQuestionReturnsAtOnce) {
  for (const char* keys : {"SN\r", "Pn\r"}) {
    TestStation st(Log(30));
    st.keyboard.Type(keys);
    ListWholeLog(st.ctx);  // no wait for "C": the script would run out
    EXPECT_EQ(st.Screen().find(kPressC), std::string::npos) << st.Screen();
    // Contacts 22 to 30 stay unprinted, and no second heading goes out before the answer is known.
    EXPECT_EQ(st.printer_device.bytes, keys[0] == 'P' ? kPaperHeading + Paper(1, 21) : "");
  }
}

TEST(ListWholeLog, SecondPageStartsWithContactTwentyTwoOnRowThree) {
  TestStation st(Log(22));
  st.keyboard.Type("Sy\r");
  EXPECT_THROW(ListWholeLog(st.ctx), ScriptExhausted);
  EXPECT_EQ(st.TextAt(1, 3, 9), "CALL SIGN") << st.Screen();
  ExpectContactOnRow(st, 3, Nth(22), true);
  EXPECT_EQ(st.Row(4), Padded(kPressC)) << st.Screen();
}

TEST(ListWholeLog, FortyFiveContactsOnPaper) {
  TestStation st(Log(45));
  st.keyboard.Type("PY\rY\rC");
  ListWholeLog(st.ctx);
  const std::string& paper = st.printer_device.bytes;
  // 45 contacts make pages of 21, 21 and 3.
  EXPECT_EQ(paper,
            kPaperHeading + Paper(1, 21) + kPaperHeading + Paper(22, 42) + kPaperHeading + Paper(43, 45));

  // Counted once more from the bytes themselves.
  std::vector<std::string> lines = PaperLines(paper);
  // Three pages of two heading lines and 45 contacts: 3 * 2 + 45 = 51.
  ASSERT_EQ(lines.size(), 51u);
  std::size_t crlf = 0;
  for (std::size_t at = 0; (at = paper.find("\r\n", at)) != std::string::npos; at += 2) ++crlf;
  EXPECT_EQ(crlf, 51u);
  // As many LF and CR as there are pairs means that neither stands alone anywhere.
  EXPECT_EQ(std::count(paper.begin(), paper.end(), '\n'), 51);
  EXPECT_EQ(std::count(paper.begin(), paper.end(), '\r'), 51);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const bool heading = n == 0 || n == 23 || n == 46;
    const bool rule = n == 1 || n == 24 || n == 47;
    if (heading) {
      EXPECT_EQ(lines[n].size(), 73u) << n;
    } else if (rule) {
      EXPECT_EQ(lines[n], std::string(78, '=')) << n;
    } else {
      EXPECT_EQ(lines[n].size(), 74u) << n << ": " << lines[n];
      EXPECT_EQ(lines[n].find("12:34:"), std::string::npos) << "time on paper: " << lines[n];
    }
  }
  const Contact first = Nth(1);
  EXPECT_EQ(lines[2].substr(0, 10), FitText(first.call, 10));
  EXPECT_EQ(lines[2].substr(14, 5), FitText(first.grid, 5));
  EXPECT_EQ(lines[2].substr(28, 1), first.cfm);
  EXPECT_EQ(lines[2].substr(42, 10), first.date);
  EXPECT_EQ(lines[2].substr(56, 7), FitText(first.mhz, 7));
  EXPECT_EQ(lines[2].substr(70, 4), FitText(first.mode, 4));

  // The last page on the screen: no heading, no time, then the end of the listing.
  EXPECT_EQ(st.Row(1), kBlankRow) << st.Screen();
  EXPECT_EQ(st.Row(2), kBlankRow);
  // The third page starts afresh on row 3, so contact 43 is on row 43 - 40 = 3.
  for (int i = 43; i <= 45; ++i) ExpectContactOnRow(st, i - 40, Nth(i), false);
  EXPECT_EQ(st.Row(6), Padded(kPressC));
  // One opening serves all three pages.
  EXPECT_EQ(st.printer_device.opens, 1);
}

TEST(ListWholeLog, StoredLettersAreShownAndPrintedAsStored) {
  // Lower case in every field that has letters: a listing that changed case on the way would
  // differ from the stored bytes.
  const Contact lower{"q1abc", "fn42x", "03-05-1994", "09:05:07", "14.074", "ft8", "y"};
  for (const char* keys : {"SC", "PC"}) {
    TestStation st(Bytes(lower));
    st.keyboard.Type(keys);
    ListWholeLog(st.ctx);
    if (keys[0] == 'S') {
      // The 68 characters from offset 2 are columns 3 to 70, from the call sign to cfm.
      EXPECT_EQ(st.Row(3).substr(2, 68),
                "q1abc            fn42x  03-05-1994   09:05:07     14.074    ft8    y")
          << st.Screen();
    } else {
      EXPECT_EQ(
          st.printer_device.bytes,
          kPaperHeading + "q1abc         fn42x         y             03-05-1994    14.074        ft8 \r\n");
      EXPECT_EQ(st.Row(3).substr(2, 68),
                "q1abc            fn42x  03-05-1994                14.074    ft8    y")
          << st.Screen();
    }
  }
}

TEST(ListWholeLog, WrongPageAnswersGetAToneAndAReminder) {
  TestStation st(Log(23));
  // Three wrong answers, each ended by Enter: "YES", which is refused although it starts with Y,
  // an empty one and a single space.
  st.keyboard.Type("SYES\r\r \r");
  EXPECT_THROW(ListWholeLog(st.ctx), ScriptExhausted);
  // Each answer and each reminder scrolls the page up: the question is always asked on row 24.
  const std::string screen = st.Screen();
  EXPECT_EQ(st.Row(18), Padded("Show next Page (Y/N)?YES")) << screen;
  EXPECT_EQ(st.Row(19), Padded(" PRESS Y or N"));
  EXPECT_EQ(st.Row(20), Padded("Show next Page (Y/N)?"));
  EXPECT_EQ(st.Row(21), Padded(" PRESS Y or N"));
  EXPECT_EQ(st.Row(22), Padded("Show next Page (Y/N)? "));
  EXPECT_EQ(st.Row(23), Padded(" PRESS Y or N"));
  EXPECT_EQ(st.Row(24), Padded("Show next Page (Y/N)?"));
  // Each wrong answer moves the page up two rows, one for the answer and one for the reminder:
  // three of them take contact 21 from row 23 to 17.
  ExpectContactOnRow(st, 17, Nth(21), true);
  ASSERT_EQ(st.speaker.tones.size(), 3u);
  for (const auto& tone : st.speaker.tones) {
    EXPECT_EQ(tone.frequency, 750);
    // 1e6 / 18.2 is about 54945, so a count from 53945 to 55945 passes.
    EXPECT_NEAR(tone.length.count(), 1e6 / 18.2, 1000);
  }
}

TEST(ListWholeLog, YesAfterWrongAnswersGoesOn) {
  TestStation st(Log(23));
  st.keyboard.Type("Sx\ry\rC");
  ListWholeLog(st.ctx);
  ExpectContactOnRow(st, 3, Nth(22), true);
  ExpectContactOnRow(st, 4, Nth(23), true);
  EXPECT_EQ(st.Row(5), Padded(kPressC)) << st.Screen();
  // One wrong answer, one tone: the accepted "y" is silent.
  EXPECT_EQ(st.speaker.Frequencies(), std::vector<int>{750});
}

TEST(ListWholeLog, OtherKeysAtTheEndGetTheReminder) {
  TestStation st(Log(2));
  st.keyboard.Type("Sx");
  st.keyboard.Press(ScriptedKeyboard::Extended(77));
  st.keyboard.Type("c");
  ListWholeLog(st.ctx);
  // The prompt stands below the two contacts on rows 3 and 4. Each wrong key then adds a reminder
  // and a fresh prompt, so two keys bring the last prompt to row 9.
  EXPECT_EQ(st.Row(5), Padded(kPressC)) << st.Screen();
  EXPECT_EQ(st.Row(6), Padded("I know its a pain, but please....."));
  EXPECT_EQ(st.Row(7), Padded(kPressC));
  EXPECT_EQ(st.Row(8), Padded("I know its a pain, but please....."));
  EXPECT_EQ(st.Row(9), Padded(kPressC));
  EXPECT_EQ(st.Row(10), kBlankRow);
  // Each wrong key sounds a pair, 850 then 450, unlike the single 750 of the page question.
  EXPECT_EQ(st.speaker.Frequencies(), (std::vector<int>{850, 450, 850, 450}));
  EXPECT_NEAR(st.speaker.tones[0].length.count(), 2e6 / 18.2, 1000);
}

TEST(ListWholeLog, ALogShortenedAfterStartUpIsListedAsItIsNow) {
  // Another program cut the file after start-up, into record 21: the listing covers the 20 whole
  // records there when it starts, and never shows the piece of the 21st.
  TestStation st(Log(22));
  // The 12 bytes kept of record 21 include its whole call sign, so a listing that read the piece
  // would show it and be caught below.
  std::filesystem::resize_file(st.log_path, 20 * kRecordSize + 12);
  const std::string before = st.LogBytes();
  st.keyboard.Type("SC");
  ListWholeLog(st.ctx);
  EXPECT_NE(st.Screen().find(FitText(Nth(20).call, 10)), std::string::npos) << st.Screen();
  EXPECT_EQ(st.Screen().find(FitText(Nth(21).call, 10)), std::string::npos) << st.Screen();
  // Twenty contacts end on row 22, one short of a full page, so the closing prompt follows with no
  // page question.
  EXPECT_EQ(st.Row(23), Padded(kPressC)) << st.Screen();
  EXPECT_EQ(st.Screen().find("(Y/N)?"), std::string::npos);
  EXPECT_EQ(st.log.RecordCount(), 20);
  // The listing only reads: the broken piece at the end is neither cut off nor filled up.
  EXPECT_EQ(st.LogBytes(), before);
}

TEST(ListWholeLog, PrinterFailureEndsTheProgramAndLeavesTheLog) {
  // Fails once before the first byte and once 30 bytes into the first contact's line, after a
  // complete heading.
  for (std::size_t fail_after : {std::size_t{0}, kPaperHeading.size() + 30}) {
    TestStation st(Log(5));
    const std::string before = st.LogBytes();
    st.printer_device.fail_with = Failure::OutOfPaper;
    st.printer_device.fail_after = fail_after;
    st.keyboard.Type("PC");
    EXPECT_EQ(FailureOf([&] { ListWholeLog(st.ctx); }), Failure::OutOfPaper);
    EXPECT_EQ(st.LogBytes(), before);
    EXPECT_LE(st.printer_device.bytes.size(), fail_after);
  }
}

// Counts the jobs the listing hands over and what each one held.
class JobRecorder : public PrinterDevice {
 public:
  void Open() override { ++opens; }
  void Write(std::string_view bytes) override { pending.append(bytes); }
  // A job is recorded even when nothing was written, so an empty entry shows that the end of a job
  // was signalled without any bytes.
  void EndJob() override {
    jobs.push_back(pending);
    pending.clear();
  }
  void Close() override {}

  int opens = 0;
  std::string pending;
  std::vector<std::string> jobs;
};

// A listing that runs to its end is handed over before the wait for "C", so that it prints while
// the operator reads the screen; one left at a page question on the way back to the menu.
TEST(ListWholeLog, EachPrintedListingIsOneJobHandedOverWhenItEnds) {
  {
    TestStation st(Log(25));
    JobRecorder device;
    PrinterStream stream(device);
    // Shares the station's console and log but prints to the recorder; the station's own printer
    // takes no part.
    Context ctx{st.console, st.log, stream};
    st.keyboard.Type("PY\r");
    EXPECT_THROW(ListWholeLog(ctx), ScriptExhausted);  // waiting for "C"
    EXPECT_EQ(device.jobs,
              std::vector<std::string>{kPaperHeading + Paper(1, 21) + kPaperHeading + Paper(22, 25)});
    // Nothing may be left over after the hand-over, or it would open the next job.
    EXPECT_EQ(device.pending, "");
    // The second page holds contacts 22 to 25 on rows 3 to 6, with the prompt below them.
    EXPECT_EQ(st.console.RowText(7).substr(0, 21), "PRESS 'C' TO CONTINUE") << st.console.Dump();
  }
  // One stream serves three listings in a row, so bytes left behind by one would turn up in the
  // job of the next.
  TestStation st(Log(25));
  JobRecorder device;
  PrinterStream stream(device);
  Context ctx{st.console, st.log, stream};
  st.keyboard.Type("PY\rC");
  ListWholeLog(ctx);
  st.keyboard.Type("Pn\r");
  ListWholeLog(ctx);
  st.keyboard.Type("SY\rC");
  ListWholeLog(ctx);
  ASSERT_EQ(device.jobs.size(), 3u);
  EXPECT_EQ(device.jobs[0], kPaperHeading + Paper(1, 21) + kPaperHeading + Paper(22, 25));
  // Leaving at the page question hands over the page already printed instead of holding it for a
  // later listing.
  EXPECT_EQ(device.jobs[1], kPaperHeading + Paper(1, 21));
  EXPECT_EQ(device.jobs[2], "");  // the screen listing sent nothing
  // The device is opened by the first listing and stays open for the other two.
  EXPECT_EQ(device.opens, 1);
}

}  // namespace
}  // namespace duv
