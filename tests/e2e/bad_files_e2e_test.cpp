// The real program on logs it did not write and in terminals that misbehave: partial trailing
// records, a sparse log past 4 GiB, every byte value on the record card, the grid check and the
// listing, a resize storm while a line is typed, a tiny window, and output that is not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/cp437.h"
#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The glyphs the terminal shows for stored bytes.
std::string Glyphs(std::string_view bytes) {
  std::string out;
  for (char b : bytes) out += Cp437ToUtf8(static_cast<std::uint8_t>(b));
  return out;
}

const std::vector<std::string> kContact = {"k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "ft8", "y"};
const std::string kContactRecord = "K1ABC     FN42 12-24-199421:05:0014.074 FT8 Y";

std::string Pattern(std::size_t length, int seed) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += static_cast<char>('a' + (seed + i) % 26);
  return out;
}

std::string ReadAt(const fs::path& file, std::uint64_t offset, std::size_t length) {
  std::string out(length, '\0');
  int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return {};
  ssize_t got = ::pread(fd, out.data(), length, static_cast<off_t>(offset));
  ::close(fd);
  out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return out;
}

bool WriteAt(const fs::path& file, std::uint64_t offset, const std::string& bytes) {
  int fd = ::open(file.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
            static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

// A log of `size` bytes: the given records hold text, so do the bytes of a trailing partial
// record; everything else is a hole that reads as zeros.
struct OddLog {
  const char* name;
  std::uint64_t size;
  std::vector<std::uint64_t> written;  // record numbers, from 1
};

void PrintTo(const OddLog& c, std::ostream* out) { *out << c.name; }

class OddSize : public ::testing::TestWithParam<OddLog> {};

TEST_P(OddSize, CountsWholeRecordsAndAppendsTheNextOverTheTail) {
  const OddLog& c = GetParam();
  TempDir dir;
  const fs::path log = dir.path() / "record.dat";
  WriteFileBytes(log, "");
  std::error_code error;
  fs::resize_file(log, c.size, error);
  if (error || fs::file_size(log) != c.size)
    GTEST_SKIP() << "the file system refuses a file of " << c.size << " bytes";
  const std::uint64_t count = c.size / kRecordBytes;
  for (std::size_t i = 0; i < c.written.size(); ++i)
    ASSERT_TRUE(WriteAt(log, (c.written[i] - 1) * kRecordBytes, Pattern(kRecordBytes, static_cast<int>(i))));
  ASSERT_TRUE(WriteAt(log, count * kRecordBytes, Pattern(c.size % kRecordBytes, 7)));

  TmuxSession tm({DUVLOG_BINARY}, dir.path());
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  // Up to two digits the count starts in column 8; each further digit one column further left,
  // down to column 5.
  const std::string digits = std::to_string(count);
  const int column = std::max(5, 8 - std::max(0, static_cast<int>(digits.size()) - 2));
  EXPECT_EQ(tm.TextAt(20, column, static_cast<int>(digits.size()) + 11), " " + digits + "  RECORD'S")
      << tm.Screen();
  EXPECT_EQ(tm.TextAt(20, 4, 1), "\u2551") << "the panel's left frame";

  EnterContact(tm, kContact);
  ASSERT_TRUE(tm.WaitForText("Saving Data....(RECORD # " + std::to_string(count + 1) + " )")) << tm.Screen();
  const std::string after = std::to_string(count + 1);
  ASSERT_TRUE(tm.WaitUntil([&](const std::string& screen) {
    return MenuShown(screen) && screen.find(" " + after + "  RECORD'S") != std::string::npos;
  })) << tm.Screen();

  EXPECT_EQ(fs::file_size(log), (count + 1) * kRecordBytes);
  EXPECT_EQ(ReadAt(log, count * kRecordBytes, kRecordBytes), kContactRecord);
  for (std::size_t i = 0; i < c.written.size(); ++i)
    EXPECT_EQ(ReadAt(log, (c.written[i] - 1) * kRecordBytes, kRecordBytes),
              Pattern(kRecordBytes, static_cast<int>(i)))
        << "record " << c.written[i];
  if (c.size < 4096) {
    std::string expected(count * kRecordBytes, '\0');
    for (std::size_t i = 0; i < c.written.size(); ++i)
      expected.replace((c.written[i] - 1) * kRecordBytes, kRecordBytes,
                       Pattern(kRecordBytes, static_cast<int>(i)));
    EXPECT_EQ(ReadFileBytes(log), expected + kContactRecord);
  }
}

// 2^32 = 95443717 * 45 + 31: record 95443718 spans the 4 GiB mark.
constexpr std::uint64_t kPast4GiB = 95443720;

INSTANTIATE_TEST_SUITE_P(
    Logs, OddSize,
    ::testing::Values(
        OddLog{"FortyFourBytes", 44, {}}, OddLog{"HundredBytes", 100, {1, 2}},
        OddLog{"SparsePast4GiBWithATail", kPast4GiB* kRecordBytes + 7, {1, 2, 95443718, kPast4GiB}},
        OddLog{"SparsePast4GiBWholeRecords", kPast4GiB* kRecordBytes, {1, 95443718, kPast4GiB}}),
    [](const ::testing::TestParamInfo<OddLog>& info) { return std::string(info.param.name); });

struct CardField {
  const char* label;
  std::size_t offset, width;
};
const CardField kCardFields[] = {{"CALLSIGN: ", 0, 10}, {"GRID: ", 10, 5},      {"DATE: ", 15, 10},
                                 {"TIME: ", 25, 8},     {"FREQUENCY: ", 33, 7}, {"MODE: ", 40, 4},
                                 {"CONFIRMED: ", 44, 1}};

// Row 10 + i of the card: the label, then the field as stored, at its full width.
std::string CardRow(const std::string& log, std::size_t record, std::size_t i) {
  const CardField& f = kCardFields[i];
  return f.label + Glyphs(log.substr((record - 1) * kRecordBytes + f.offset, f.width));
}

int CardRowLength(std::size_t i) {
  return static_cast<int>(std::string(kCardFields[i].label).size() + kCardFields[i].width);
}

bool CardShown(const std::string& screen, const std::string& log, std::size_t record) {
  if (screen.find("Press any key to continue...") == std::string::npos) return false;
  if (TextIn(screen, 9, 28, static_cast<int>(std::to_string(record).size())) != std::to_string(record))
    return false;
  for (std::size_t i = 0; i < std::size(kCardFields); ++i)
    if (TextIn(screen, 10 + static_cast<int>(i), 28, CardRowLength(i)) != CardRow(log, record, i))
      return false;
  return true;
}

// The card of `record` with its frame where it belongs and nothing moved by the bytes it shows.
void ExpectCard(const std::string& screen, const std::string& log, std::size_t record) {
  SCOPED_TRACE("card of record " + std::to_string(record));
  for (std::size_t i = 0; i < std::size(kCardFields); ++i)
    EXPECT_EQ(TextIn(screen, 10 + static_cast<int>(i), 28, CardRowLength(i)), CardRow(log, record, i));
  EXPECT_EQ(TextIn(screen, 9, 26, 1), "\u2554");
  EXPECT_EQ(TextIn(screen, 9, 51, 1), "\u2557");
  EXPECT_EQ(TextIn(screen, 17, 26, 1), "\u255A");
  EXPECT_EQ(TextIn(screen, 17, 51, 1), "\u255D");
  for (int row = 10; row <= 16; ++row) {
    EXPECT_EQ(TextIn(screen, row, 26, 1), "\u2551") << "row " << row;
    EXPECT_EQ(TextIn(screen, row, 51, 1), "\u2551") << "row " << row;
  }
  EXPECT_EQ(TextIn(screen, 21, 26, 28), "Press any key to continue...");
  EXPECT_EQ(TextIn(screen, 4, 20, 28), "ENTER CALLSIGN TO BE FOUND? ") << "the key panel has not moved";
  EXPECT_EQ(TextIn(screen, 25, 1, 80), std::string(80, ' '));
}

struct EveryByteBook : LogFolder {
  EveryByteBook() : LogFolder(EveryByteLog()) {}
  std::string log = EveryByteLog();
  TmuxSession tm{{DUVLOG_BINARY}, dir.path()};
};

TEST(EveryByteValue, TheRecordCardShowsEachStoredByteInItsPlace) {
  EveryByteBook book;
  TmuxSession& tm = book.tm;
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  tm.SendKeys("2");
  // The bytes 246 to 254, typed as the characters they show as: the callsigns of record 143
  // (bytes 246 to 255) and record 234 (245 to 254) hold them, and their other fields are the
  // control bytes 0 to 33 and the high bytes around them.
  Answer(tm, "ENTER CALLSIGN TO BE FOUND? ", Glyphs("\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE"));
  for (std::size_t record : {143u, 234u}) {
    if (!tm.WaitUntil([&](const std::string& screen) { return CardShown(screen, book.log, record); })) {
      ExpectCard(tm.Screen(), book.log, record);
      FAIL() << tm.Screen();
    }
    ExpectCard(tm.Screen(), book.log, record);
    tm.SendKeys(" ");
  }
  ASSERT_TRUE(tm.WaitForText("Find More (Y/N)?")) << tm.Screen();
  Answer(tm, "Find More (Y/N)?", "n");
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  EXPECT_EQ(tm.TextAt(20, 7, 14), " 256  RECORD'S");
  EXPECT_FALSE(tm.ExitStatus());
  EXPECT_EQ(book.LogBytes(), book.log);
}

TEST(EveryByteValue, TheGridCheckScansEveryRecordAndKeepsItsPanels) {
  EveryByteBook book;
  TmuxSession& tm = book.tm;
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  tm.SendKeys("3");
  // Grids begin with every byte value once, 'A' among them.
  Answer(tm, "ENTER GRID SQUARE WORKED? ", "a");
  ASSERT_TRUE(tm.WaitForText("Find more Grids (Y/N)?")) << tm.Screen();
  std::string screen = tm.Screen();
  EXPECT_EQ(TextIn(screen, 12, 24, 13), "End of search") << screen;
  EXPECT_EQ(TextIn(screen, 13, 24, 11), " Found -- A") << screen;
  EXPECT_EQ(TextIn(screen, 4, 12, 27), "ENTER GRID SQUARE WORKED? a");
  EXPECT_EQ(TextIn(screen, 11, 22, 1), "\u2554");
  EXPECT_EQ(TextIn(screen, 15, 33, 1), "\u2554");
  EXPECT_EQ(TextIn(screen, 21, 59, 1), "\u255D");
  EXPECT_EQ(TextIn(screen, 16, 35, 17), "Would You like to");
  EXPECT_EQ(TextIn(screen, 25, 1, 80), std::string(80, ' '));
  Answer(tm, "Find more Grids (Y/N)?", "n");
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  EXPECT_FALSE(tm.ExitStatus());
  EXPECT_EQ(book.LogBytes(), book.log);
}

TEST(EveryByteValue, TheScreenListingShowsEveryFieldOfEveryRecordInItsColumn) {
  EveryByteBook book;
  TmuxSession& tm = book.tm;
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  tm.SendKeys("4");
  ASSERT_TRUE(tm.WaitForText("OUTPUT to SCREEN or PRINTER")) << tm.Screen();
  tm.SendKeys("s");
  struct Field {
    std::size_t offset, width;
    int column;
  };
  const Field fields[] = {{0, 10, 3},  {10, 5, 20}, {44, 1, 70}, {15, 10, 27},
                          {25, 8, 40}, {33, 7, 53}, {40, 4, 63}};
  const std::size_t records = 256;
  for (std::size_t first = 1; first <= records; first += 21) {
    const std::size_t last = std::min(records, first + 20);
    SCOPED_TRACE("page from record " + std::to_string(first));
    const std::string end_text = last == records ? "PRESS 'C' TO CONTINUE" : "Show next Page (Y/N)?";
    ASSERT_TRUE(tm.WaitUntil([&](const std::string& screen) {
      return screen.find(end_text) != std::string::npos &&
             TextIn(screen, 3, 3, 10) == Glyphs(book.log.substr((first - 1) * kRecordBytes, 10));
    })) << tm.Screen();
    std::string screen = tm.Screen();
    EXPECT_EQ(TextIn(screen, 1, 3, 9), "CALL SIGN");
    EXPECT_EQ(TextIn(screen, 2, 1, 75), std::string(75, '='));
    for (std::size_t r = first; r <= last; ++r) {
      const int row = 3 + static_cast<int>(r - first);
      for (const Field& f : fields)
        EXPECT_EQ(TextIn(screen, row, f.column, static_cast<int>(f.width)),
                  Glyphs(book.log.substr((r - 1) * kRecordBytes + f.offset, f.width)))
            << "record " << r << " column " << f.column;
    }
    if (last < records) {
      EXPECT_EQ(TextIn(screen, 24, 1, 21), "Show next Page (Y/N)?");
      tm.SendKeys("y");
      tm.SendKey("Enter");
    } else {
      EXPECT_EQ(TextIn(screen, 3 + static_cast<int>(last - first) + 1, 1, 21), "PRESS 'C' TO CONTINUE");
    }
    EXPECT_EQ(TextIn(screen, 25, 1, 80), std::string(80, ' '));
    if (HasFailure()) FAIL() << screen;
  }
  tm.SendKeys("c");
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  EXPECT_FALSE(tm.ExitStatus());
  EXPECT_EQ(book.LogBytes(), book.log);
}

// A line typed while the screen shows is kept and drawn again, however the window is resized
// after each key (keys typed behind the request to enlarge it are discarded: the next test).
TEST(BadTerminal, NoKeyTypedOnTheScreenIsLostWhileTheWindowIsResizedAgainAndAgain) {
  TempDir dir;
  TmuxSession tm({DUVLOG_BINARY}, dir.path());
  OpenNewContactForm(tm);
  if (HasFatalFailure()) return;
  const std::string typed = "q9zx7wv3ut";
  const std::pair<int, int> sizes[] = {{79, 25}, {80, 24}, {40, 10}, {120, 40}, {20, 5},  {80, 25}, {81, 26},
                                       {60, 20}, {80, 25}, {2, 2},   {200, 60}, {79, 24}, {100, 30}};
  // The form drawn afresh in its place, the line in it.
  auto line_shown = [&](std::size_t length) {
    return [&, length](const std::string& screen) {
      const std::string line = "Enter Call Sign ? " + typed.substr(0, length);
      return TextIn(screen, 3, 7, static_cast<int>(line.size())) == line &&
             TextIn(screen, 2, 5, 1) == "\u2554" && screen.find("Please make") == std::string::npos;
    };
  };
  for (std::size_t i = 0; i < typed.size(); ++i) {
    tm.SendKeys(typed.substr(i, 1));
    ASSERT_TRUE(tm.WaitUntil(line_shown(i + 1))) << tm.Screen();
    tm.Resize(sizes[i % std::size(sizes)].first, sizes[i % std::size(sizes)].second);
    tm.Resize(sizes[(i + 5) % std::size(sizes)].first, sizes[(i + 5) % std::size(sizes)].second);
    tm.Resize(80, 25);
    // The screen back, before the next key.
    ASSERT_TRUE(tm.WaitUntil(line_shown(i + 1))) << tm.Screen();
  }
  ASSERT_TRUE(tm.WaitForText("Enter Call Sign ? " + typed)) << tm.Screen();
  EXPECT_EQ(tm.TextAt(3, 7, 28), "Enter Call Sign ? " + typed);
  EXPECT_EQ(tm.CharAt(2, 5), "\u2554");
  EXPECT_EQ(tm.Screen().find("Please make"), std::string::npos);
  tm.SendKey("Enter");
  AnswerForm(tm, {"", "", "", "", "", ""}, 1);
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  EXPECT_EQ(ReadFileBytes(dir.path() / "record.dat").substr(0, 10), "Q9ZX7WV3UT");
}

// The program starts only once the window is 40x10, so its very first screen is the request.
std::unique_ptr<TmuxSession> StartInATinyWindow(const TempDir& dir) {
  auto tm = std::make_unique<TmuxSession>(
      std::vector<std::string>{
          "/bin/sh", "-c", "while [ \"$(stty size)\" != '10 40' ]; do sleep 0.02; done; exec " DUVLOG_BINARY},
      dir.path());
  tm->Resize(40, 10);
  return tm;
}

TEST(BadTerminal, ATinyWindowAsksToBeEnlargedAndDiscardsTheKeysTypedBehindTheRequest) {
  TempDir dir;
  auto tm = StartInATinyWindow(dir);
  // The request wraps to the window's width; nothing of the menu shows.
  ASSERT_TRUE(tm->WaitForText("logbook needs 80 columns and 25 rows.")) << tm->Screen();
  EXPECT_EQ(tm->TextAt(1, 1, 40), "Please make this window larger: the     ") << tm->Screen();
  EXPECT_EQ(tm->TextAt(2, 1, 40), "logbook needs 80 columns and 25 rows.   ") << tm->Screen();
  EXPECT_EQ(tm->Screen().find("\u2554"), std::string::npos) << tm->Screen();
  // Unseen, these would open the new-contact form and type a callsign into it.
  tm->SendKeys("1");
  tm->SendKeys("1");
  tm->SendKeys("w1aw");
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(tm->ExitStatus());
  tm->Resize(80, 25);
  ASSERT_TRUE(tm->WaitUntil(MenuShown)) << tm->Screen();
  EXPECT_EQ(tm->Screen().find("Please make"), std::string::npos);
  EXPECT_EQ(tm->Screen().find("w1aw"), std::string::npos);
  // Keys after the enlargement act as ever.
  tm->SendKeys("1");
  EXPECT_TRUE(tm->WaitForText("(1) Add New Data")) << tm->Screen();
  EXPECT_EQ(ReadFileBytes(dir.path() / "record.dat"), "");
}

TEST(BadTerminal, CtrlCBehindTheRequestToEnlargeEndsTheProgram) {
  TempDir dir;
  auto tm = StartInATinyWindow(dir);
  ASSERT_TRUE(tm->WaitForText("logbook needs 80 columns and 25 rows.")) << tm->Screen();
  tm->SendKey("C-c");
  EXPECT_EQ(tm->WaitForExit(), 128 + SIGINT) << tm->Screen();
}

class NotATerminal : public ::testing::TestWithParam<const char*> {};

// Keyboard in the terminal, screen elsewhere: a message in the terminal, status 1, no log made.
TEST_P(NotATerminal, OutputRedirectedEndsWithAMessageAndStatusOne) {
  TempDir dir;
  TmuxSession tm({"/bin/sh", "-c", std::string("exec " DUVLOG_BINARY " ") + GetParam()}, dir.path());
  EXPECT_EQ(tm.WaitForExit(), 1) << tm.Screen();
  EXPECT_TRUE(tm.WaitForText("duvlog: the screen must be a terminal, and standard output is not one.", 2s))
      << tm.Screen();
  EXPECT_FALSE(fs::exists(dir.path() / "record.dat"));
  if (fs::exists(dir.path() / "out.txt")) {
    EXPECT_EQ(ReadFileBytes(dir.path() / "out.txt"), "");
  }
  ExpectTerminalRestored(tm);
}

INSTANTIATE_TEST_SUITE_P(Redirections, NotATerminal, ::testing::Values(">out.txt", ">/dev/null"));

}  // namespace
}  // namespace duv::e2e
