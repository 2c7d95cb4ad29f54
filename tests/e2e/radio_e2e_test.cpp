// Logging from the radio: the real program against hamlib's rigctld and its dummy radio, started on
// a loopback port of the test's own. The MHz and mode lines start out holding what the radio says.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "logbook_steps.h"
#include "program_run.h"
#include "rig_server.h"
#include "support/local_sockets.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

using Steady = std::chrono::steady_clock;

long long Millis(Steady::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

constexpr int kMhzAt = 10 + 5 + 10 + 8;  // the mhz field follows callsign, grid, date and time

// The logbook in a scratch folder whose settings file points at `settings` (none when empty).
// `runner` is a command line the program runs under (a memory checker), or nothing.
struct RadioLogbook {
  explicit RadioLogbook(const std::string& settings, const std::vector<std::string>& runner = {})
      : tm(Command(runner), dir.path(),
           {{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", config.path().string()}}) {
    std::filesystem::create_directories(config.path() / "duvlog");
    if (!settings.empty()) WriteFileBytes(config.path() / "duvlog" / "duvlog.conf", settings);
  }

  // Standard error goes to a file, so anything hamlib might write there is seen.
  std::vector<std::string> Command(const std::vector<std::string>& runner) const {
    std::vector<std::string> argv{"/bin/sh", "-c", "f=$1; shift; exec \"$@\" 2>\"$f\"", "sh",
                                  errors.string()};
    argv.insert(argv.end(), runner.begin(), runner.end());
    argv.emplace_back(DUVLOG_BINARY);
    return argv;
  }

  TempDir dir;
  TempDir home{"duv-home"};
  TempDir config{"duv-config"};
  std::filesystem::path errors = dir.path() / "stderr.txt";
  TmuxSession tm;

  std::string LogBytes() const { return ReadFileBytes(dir.path() / kLogFile); }
  std::string Mhz(int record) const { return LogBytes().substr(record * kRecordBytes + kMhzAt, 7); }
  std::string Mode(int record) const { return LogBytes().substr(record * kRecordBytes + kMhzAt + 7, 4); }

  // The form opened and answered up to the time; returns once Enter on the time is sent.
  Steady::time_point UpToTheTime(const std::string& call) {
    OpenNewContactForm(tm);
    AnswerForm(tm, {call, "fn42", "12-24-1994"});
    EXPECT_TRUE(tm.WaitForText(kFormPrompts[3])) << tm.Screen();
    tm.SendKeys("21:05:00");
    EXPECT_TRUE(tm.WaitForText("? 21:05:00")) << tm.Screen();
    const auto sent = Steady::now();
    tm.SendKey("Enter");
    return sent;
  }

  // Waits until the prompt at (row, column) is followed by its mark and a line holding `text`, up
  // to the panel's border `inside` cells on, with the cursor right after the text.
  bool LineHolds(int row, int column, const std::string& prompt, int inside, const std::string& text,
                 std::chrono::milliseconds wait) {
    const std::string expected = prompt + "? " + text + std::string(inside - text.size(), ' ');
    const int length = static_cast<int>(expected.size());
    const int input = column + static_cast<int>(prompt.size()) + 2;
    return tm.WaitUntil(
               [&](const std::string& screen) { return TextIn(screen, row, column, length) == expected; },
               wait) &&
           tm.Format("#{cursor_y} #{cursor_x}") ==
               std::to_string(row - 1) + " " + std::to_string(input - 1 + static_cast<int>(text.size()));
  }

  bool MhzLineHolds(const std::string& text, std::chrono::milliseconds wait = kDefaultWait) {
    return LineHolds(18, 17, "Enter Mhz ", 11, text, wait);
  }
  bool ModeLineHolds(const std::string& text, std::chrono::milliseconds wait = kDefaultWait) {
    return LineHolds(18, 47, "Enter Mode ", 5, text, wait);
  }

  void Saved(const std::string& notice) {
    EXPECT_TRUE(tm.WaitForText(notice)) << tm.Screen();
    EXPECT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  }

  // Both lines start out empty, the MHz line's in `mhz_ms` from `sent` and the mode line's in
  // `mode_ms` from Enter on the MHz line.
  void LinesStartEmpty(Steady::time_point sent, long long& mhz_ms, long long& mode_ms) {
    ASSERT_TRUE(MhzLineHolds("", 2s)) << tm.Screen();
    mhz_ms = Millis(Steady::now() - sent);
    const auto mhz_entered = Steady::now();
    tm.SendKey("Enter");
    ASSERT_TRUE(ModeLineHolds("", 2s)) << tm.Screen();
    mode_ms = Millis(Steady::now() - mhz_entered);
  }

  // K1ABC saved as record 1 with what a radio tuned to 14.074 MHz USB offers, taken as offered.
  void SaveTheFirstContactAsTuned() {
    UpToTheTime("k1abc");
    ASSERT_TRUE(MhzLineHolds("14.074")) << tm.Screen();
    tm.SendKey("Enter");
    ASSERT_TRUE(ModeLineHolds("USB")) << tm.Screen();
    tm.SendKey("Enter");
    AnswerForm(tm, {"y"}, 6);
    Saved("Saving Data....(RECORD # 1 )");
  }
};

TEST(Radio, TheFormShowsTheRadiosFrequencyAndModeAndEnterStoresThem) {
  RigServer rig;
  ASSERT_TRUE(rig.Tune("F 14074000 M USB 2400"));
  RadioLogbook book(rig.Settings());

  const auto sent = book.UpToTheTime("k1abc");
  ASSERT_TRUE(book.tm.WaitForText("Enter Mhz ? 14.074")) << book.tm.Screen();
  std::printf("prompt to pre-filled MHz line, radio answering: %lld ms\n", Millis(Steady::now() - sent));
  EXPECT_TRUE(book.MhzLineHolds("14.074")) << book.tm.Screen();
  book.tm.SendKey("Enter");
  ASSERT_TRUE(book.tm.WaitForText("Enter Mode ? USB")) << book.tm.Screen();
  EXPECT_TRUE(book.ModeLineHolds("USB")) << book.tm.Screen();
  book.tm.SendKey("Enter");
  AnswerForm(book.tm, {"y"}, 6);
  book.Saved("Saving Data....(RECORD # 1 )");
  EXPECT_EQ(book.LogBytes(), "K1ABC     FN42 12-24-199421:05:0014.074 USB Y");

  // The next contact takes the radio as it is tuned now.
  ASSERT_TRUE(rig.Tune("F 7074500 M CWR 500"));
  book.UpToTheTime("w1aw");
  EXPECT_TRUE(book.MhzLineHolds("7.0745")) << book.tm.Screen();
  book.tm.SendKey("Enter");
  EXPECT_TRUE(book.ModeLineHolds("CW")) << book.tm.Screen();
  book.tm.SendKey("Enter");
  AnswerForm(book.tm, {""}, 6);
  book.Saved("Saving Data....(RECORD # 2 )");
  ASSERT_EQ(book.LogBytes().size(), 2u * kRecordBytes);
  EXPECT_EQ(book.Mhz(1), "7.0745 ");
  EXPECT_EQ(book.Mode(1), "CW  ");

  book.tm.SendKeys("5");
  EXPECT_EQ(book.tm.WaitForExit(15s), 0) << book.tm.Screen();
  EXPECT_EQ(ReadFileBytes(book.errors), "");
}

TEST(Radio, TheOfferedLinesAreEditedLikeTypedOnes) {
  RigServer rig;
  ASSERT_TRUE(rig.Tune("F 144300000 M FM 15000"));
  RadioLogbook book(rig.Settings());

  book.UpToTheTime("k1abc");
  ASSERT_TRUE(book.MhzLineHolds("144.3")) << book.tm.Screen();
  // Backspace takes the last digit, Home and a typed digit overwrite the first.
  book.tm.SendKey("BSpace");
  book.tm.SendKeys("25");
  book.tm.SendKey("Home");
  book.tm.SendKeys("2");
  ASSERT_TRUE(book.tm.WaitForText("? 244.25")) << book.tm.Screen();
  book.tm.SendKey("Enter");
  ASSERT_TRUE(book.ModeLineHolds("FM")) << book.tm.Screen();
  // Escape empties the offered mode; what is typed instead is stored, upper-cased.
  book.tm.SendKey("Escape");
  ASSERT_TRUE(book.ModeLineHolds("")) << book.tm.Screen();
  book.tm.SendKeys("ft8");
  book.tm.SendKey("Enter");
  AnswerForm(book.tm, {"y"}, 6);
  book.Saved("Saving Data....(RECORD # 1 )");
  EXPECT_EQ(book.Mhz(0), "244.25 ");
  EXPECT_EQ(book.Mode(0), "FT8 ");
}

TEST(Radio, ARadioStoppedInMidRunLeavesTheLinesEmptyAndTheContactIsSaved) {
  RigServer rig;
  ASSERT_TRUE(rig.Tune("F 14074000 M USB 2400"));
  RadioLogbook book(rig.Settings());
  ASSERT_NO_FATAL_FAILURE(book.SaveTheFirstContactAsTuned());

  rig.Stop();
  const auto sent = book.UpToTheTime("w1aw");
  long long mhz_ms = 0, mode_ms = 0;
  ASSERT_NO_FATAL_FAILURE(book.LinesStartEmpty(sent, mhz_ms, mode_ms));
  std::printf("prompt to empty line, radio stopped: MHz %lld ms, mode %lld ms\n", mhz_ms, mode_ms);
  book.tm.SendKey("Enter");
  AnswerForm(book.tm, {"n"}, 6);
  book.Saved("Saving Data....(RECORD # 2 )");
  ASSERT_EQ(book.LogBytes().size(), 2u * kRecordBytes);
  EXPECT_EQ(book.LogBytes().substr(kRecordBytes, 10), "W1AW      ");
  EXPECT_EQ(book.Mhz(1), "       ");
  EXPECT_EQ(book.Mode(1), "    ");
  EXPECT_EQ(ReadFileBytes(book.errors), "");
}

// A radio that takes the connection but never answers (its server frozen) costs each prompt the
// bound and no more; once it answers again, the next contact has its new values, not the late
// answers to the questions that timed out.
TEST(Radio, ARadioThatDoesNotAnswerCostsEachPromptTheBoundOnly) {
  RigServer rig;
  ASSERT_TRUE(rig.Tune("F 14074000 M USB 2400"));
  RadioLogbook book(rig.Settings());
  ASSERT_NO_FATAL_FAILURE(book.SaveTheFirstContactAsTuned());

  rig.Freeze();
  const auto sent = book.UpToTheTime("w1aw");
  // The prompt is on the screen before the radio is asked; the mark and the line follow.
  ASSERT_TRUE(book.tm.WaitForText("Enter Mhz ")) << book.tm.Screen();
  long long mhz_ms = 0, mode_ms = 0;
  ASSERT_NO_FATAL_FAILURE(book.LinesStartEmpty(sent, mhz_ms, mode_ms));
  std::printf("prompt to empty line, radio not answering: MHz %lld ms, mode %lld ms\n", mhz_ms, mode_ms);
  // The bound is 300 ms; the rest is room for tmux and a loaded machine.
  EXPECT_LT(mhz_ms, 1000);
  EXPECT_LT(mode_ms, 1000);
  book.tm.SendKey("Enter");
  AnswerForm(book.tm, {"n"}, 6);
  book.Saved("Saving Data....(RECORD # 2 )");
  EXPECT_EQ(book.Mhz(1), "       ");
  EXPECT_EQ(book.Mode(1), "    ");

  rig.Thaw();
  ASSERT_TRUE(rig.Tune("F 21074000 M LSB 2400"));
  // The frozen questions may keep hamlib busy for a while after the thaw: a contact or two may
  // still find the lines empty, but none may show the old values.
  bool fresh = false;
  for (int contact = 3; contact <= 8 && !fresh; ++contact) {
    book.UpToTheTime("n0new");
    ASSERT_TRUE(book.tm.WaitUntil([](const std::string& screen) {
      return TextIn(screen, 18, 17, 12) == "Enter Mhz ? ";
    })) << book.tm.Screen();
    ASSERT_FALSE(book.MhzLineHolds("14.074", 400ms)) << book.tm.Screen();
    fresh = book.MhzLineHolds("21.074", 400ms);
    book.tm.SendKey("Enter");
    ASSERT_TRUE(book.tm.WaitForText("Enter Mode ? ")) << book.tm.Screen();
    EXPECT_FALSE(book.ModeLineHolds("USB", 400ms)) << book.tm.Screen();
    if (fresh) {
      EXPECT_TRUE(book.ModeLineHolds("LSB")) << book.tm.Screen();
    }
    book.tm.SendKey("Enter");
    AnswerForm(book.tm, {""}, 6);
    book.Saved("Saving Data....(RECORD # " + std::to_string(contact) + " )");
  }
  EXPECT_TRUE(fresh) << "the radio was not asked again after it answered again";
  EXPECT_EQ(ReadFileBytes(book.errors), "");
}

// The program as it ships, under valgrind's memory checker, with the radio answering: hamlib works on
// the radio's own thread while the screen's runs curses, and neither reads memory freed by the other.
TEST(RadioUnderMemcheck, TheRadiosThreadAndTheScreensTouchNoFreedMemory) {
  RigServer rig;
  ASSERT_TRUE(rig.Tune("F 14074000 M USB 2400"));
  TempDir checks{"duv-memcheck"};
  const auto report = checks.path() / "memcheck.txt";
  RadioLogbook book(rig.Settings(), {"valgrind", "--error-exitcode=99", "--log-file=" + report.string(),
                                     "--suppressions=" DUVLOG_E2E_FIXTURES "/hamlib.supp"});
  // The first question opens the radio, which the checker slows past the prompt's bound at times:
  // the first contact takes what it is offered, the second must show the radio's frequency.
  ASSERT_TRUE(book.tm.WaitUntil(MenuShown, 60s)) << book.tm.Screen();
  book.UpToTheTime("k1abc");
  ASSERT_TRUE(book.tm.WaitForText("Enter Mhz ? ")) << book.tm.Screen();
  AnswerForm(book.tm, {"", "", "y"}, 4);
  book.Saved("Saving Data....(RECORD # 1 )");
  book.UpToTheTime("w1aw");
  EXPECT_TRUE(book.MhzLineHolds("14.074")) << book.tm.Screen();
  book.tm.SendKey("Enter");
  AnswerForm(book.tm, {"", "y"}, 5);
  book.Saved("Saving Data....(RECORD # 2 )");
  book.tm.SendKeys("5");
  EXPECT_EQ(book.tm.WaitForExit(60s), 0) << ReadFileBytes(report);
  EXPECT_NE(ReadFileBytes(report).find("ERROR SUMMARY: 0 errors"), std::string::npos)
      << ReadFileBytes(report);
}

// A radio that is never reached leaves the lines empty, as before, and says why once the terminal
// is the shell's again.
TEST(Radio, ARadioThatNeverAnsweredIsNamedAfterTheRun) {
  const int port = testing::FreeLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string device = "127.0.0.1:" + std::to_string(port);
  RadioLogbook book("rig-model = 2\nrig-device = " + device + "\n");
  const auto sent = book.UpToTheTime("k1abc");
  long long mhz_ms = 0, mode_ms = 0;
  ASSERT_NO_FATAL_FAILURE(book.LinesStartEmpty(sent, mhz_ms, mode_ms));
  book.tm.SendKey("Enter");
  AnswerForm(book.tm, {"n"}, 6);
  book.Saved("Saving Data....(RECORD # 1 )");
  book.tm.SendKeys("5");
  EXPECT_EQ(book.tm.WaitForExit(15s), 0) << book.tm.Screen();
  EXPECT_EQ(ReadFileBytes(book.errors), "duvlog: the radio never answered: nothing listens at " + device +
                                            ": is rigctld running there (rigctld -m MODEL -r DEVICE -t " +
                                            std::to_string(port) +
                                            ")? (duvlog --check-radio asks it again)\n");
}

// `duvlog --check-radio` asks the radio once and says what it answered, or what went wrong.
TEST(CheckRadio, SaysWhatTheRadioAnswersOrWhatWentWrong) {
  RigServer rig;
  ASSERT_TRUE(rig.Tune("F 7074500 M CWR 500"));
  const int free_port = testing::FreeLoopbackPort();
  const Operator op = TheOperator();
  TempDir devices{"duv-devices"};
  GiveTo(op, devices.path());
  const auto forbidden = devices.path() / "ttyForbidden";
  WriteFileBytes(forbidden, "");
  std::filesystem::permissions(forbidden, std::filesystem::perms::none);
  const struct {
    std::string settings;  // none when empty
    int status;
    std::string out;
    std::string err;  // after "duvlog: "
  } cases[] = {
      {rig.Settings(), 0, "rig-model 2 at " + rig.Address() + ": 7.0745 MHz, mode CWR (logged as CW)\n", ""},
      {"rig-model = 2\nrig-device = 127.0.0.1:" + std::to_string(free_port) + "\n", 1, "",
       "rig-model 2 at 127.0.0.1:" + std::to_string(free_port) +
           " gives no answer: nothing listens at 127.0.0.1:" + std::to_string(free_port) +
           ": is rigctld running there (rigctld -m MODEL -r DEVICE -t " + std::to_string(free_port) + ")?\n"},
      {"rig-model = 1035\nrig-device = " + (devices.path() / "ttyNone").string() + "\n", 1, "",
       "rig-model 1035 at " + (devices.path() / "ttyNone").string() +
           " gives no answer: " + (devices.path() / "ttyNone").string() +
           " does not exist: is the radio plugged in and switched on?\n"},
      {"rig-model = 1035\nrig-device = " + forbidden.string() + "\n", 1, "",
       "rig-model 1035 at " + forbidden.string() + " gives no answer: permission denied on " +
           forbidden.string() +
           ": serial devices belong to the dialout group; join it (sudo adduser $USER dialout) and log in "
           "again\n"},
      {"# no radio yet\n", 1, "", "no radio is set up: CONF has no rig-model line (see duvlog(1))\n"},
      {"", 1, "", "no radio is set up: CONF does not exist (see duvlog(1))\n"},
      {"rig-model = 2\nrig-device = localhost\n", 1, "",
       "CONF, line 2: rig-device \"localhost\" is neither host:port (a port of 1 to 65535) nor the path of a "
       "device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    TempDir config{"duv-config"};
    std::filesystem::create_directories(config.path() / "duvlog");
    const auto file = config.path() / "duvlog" / "duvlog.conf";
    if (!c.settings.empty()) WriteFileBytes(file, c.settings);
    GiveTo(op, config.path());
    GiveTo(op, config.path() / "duvlog");
    const Ran ran = RunProgram(AsOperator(op, {DUVLOG_BINARY, "--check-radio"}), config.path(),
                               {{"XDG_CONFIG_HOME", config.path().string()}}, 20s);
    std::string err = c.err;
    if (const std::size_t at = err.find("CONF"); at != std::string::npos) err.replace(at, 4, file.string());
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, c.out);
    EXPECT_EQ(ran.err, err.empty() ? "" : "duvlog: " + err);
  }
}

TEST(Radio, NoSettingsFileIsNoRadio) {
  RigServer rig;
  ASSERT_TRUE(rig.Tune("F 14074000 M USB 2400"));
  RadioLogbook book("");
  book.UpToTheTime("k1abc");
  EXPECT_TRUE(book.MhzLineHolds("")) << book.tm.Screen();
  book.tm.SendKey("Enter");
  EXPECT_TRUE(book.ModeLineHolds("")) << book.tm.Screen();
}

struct BadSettings {
  const char* text;
  const char* message;  // after "duvlog: <file>, "
};

TEST(Radio, ABadSettingsFileStopsStartUpWithItsLineAndStatus2) {
  const BadSettings cases[] = {
      {"rig-model = 2\nrig-devise = localhost:4532\n",
       "line 2: unknown key \"rig-devise\" (the keys are rig-model, rig-device, rig-speed, mark-card, "
       "mark-lotw, mark-eqsl, worked-before, worked-before-calls, zone and log-on-fuse)"},
      {"# a radio\n\nrig-model = 31337\n", "line 3: rig-model 31337 is not a radio model hamlib knows"},
      {"worked-before = yes\n", "line 1: worked-before \"yes\" is not allowed (the values are off and on)"},
      {"worked-before = on\nworked-before-calls = all\n",
       "line 2: worked-before-calls \"all\" is not allowed (the values are exact and base)"},
      {"rig-model = 2\nrig-speed = 9600 baud\n", "line 2: rig-speed \"9600 baud\" is not a number"},
      // One key too many: hamlib would write its complaint across the form at every prompt.
      {"rig-model = 2\nrig-device = 127.0.0.1:453200\n",
       "line 2: rig-device \"127.0.0.1:453200\" is neither host:port (a port of 1 to 65535) nor the path of "
       "a device"},
  };
  for (const BadSettings& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    TempDir config{"duv-config"};
    std::filesystem::create_directories(config.path() / "duvlog");
    const auto file = config.path() / "duvlog" / "duvlog.conf";
    WriteFileBytes(file, c.text);
    const auto errors = dir.path() / "stderr.txt";
    TmuxSession tm({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", DUVLOG_BINARY, errors.string()}, dir.path(),
                   {{"XDG_CONFIG_HOME", config.path().string()}});
    EXPECT_EQ(tm.WaitForExit(), 1) << tm.Screen();
    EXPECT_EQ(ReadFileBytes(errors), "duvlog: " + file.string() + ", " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "record.dat"));
    // The screen was never taken: a program that had taken it leaves its last screen in the pane.
    const std::string blank_row = std::string(80, ' ') + "\n";
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += blank_row;
    EXPECT_EQ(tm.Screen(), blank);
  }
}

// Hamlib would take the operator's own terminal over as a serial line (its speed set, the keys
// swallowed): start-up refuses it, as the path the terminal has or as /dev/tty.
TEST(Radio, TheTerminalTheLogbookRunsInIsRefusedAsTheRadiosDevice) {
  for (const char* device : {"$(tty)", "/dev/tty"}) {
    SCOPED_TRACE(device);
    TempDir dir;
    TempDir config{"duv-config"};
    std::filesystem::create_directories(config.path() / "duvlog");
    const auto file = config.path() / "duvlog" / "duvlog.conf";
    const auto errors = dir.path() / "stderr.txt";
    const std::string script = std::string("printf 'rig-model = 1035\\nrig-device = %s\\n' \"") + device +
                               "\" >\"$1\"; tty >\"$1.tty\"; exec \"$0\" 2>\"$2\"";
    TmuxSession tm({"/bin/sh", "-c", script, DUVLOG_BINARY, file.string(), errors.string()}, dir.path(),
                   {{"XDG_CONFIG_HOME", config.path().string()}});
    EXPECT_EQ(tm.WaitForExit(), 1) << tm.Screen();
    std::string tty = ReadFileBytes(file.string() + ".tty");
    if (!tty.empty() && tty.back() == '\n') tty.pop_back();
    const std::string named = std::string(device) == "/dev/tty" ? "/dev/tty" : tty;
    EXPECT_EQ(ReadFileBytes(errors), "duvlog: " + file.string() + ", line 2: rig-device " + named +
                                         " is the terminal the logbook runs in\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "record.dat"));
  }
}

TEST(Radio, ABadSettingsFileLeavesAnExistingLogUntouched) {
  TempDir dir;
  TempDir config{"duv-config"};
  std::filesystem::create_directories(config.path() / "duvlog");
  WriteFileBytes(config.path() / "duvlog" / "duvlog.conf", "rig-model = two\n");
  const std::string log = FixtureRecord("K1ABC", "FN42", "FT8");
  WriteFileBytes(dir.path() / "record.dat", log);
  const auto before = std::filesystem::last_write_time(dir.path() / "record.dat");
  const auto errors = dir.path() / "stderr.txt";
  TmuxSession tm({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", DUVLOG_BINARY, errors.string()}, dir.path(),
                 {{"XDG_CONFIG_HOME", config.path().string()}});
  EXPECT_EQ(tm.WaitForExit(), 1) << tm.Screen();
  EXPECT_NE(ReadFileBytes(errors).find(", line 1: rig-model \"two\" is not a number\n"), std::string::npos)
      << ReadFileBytes(errors);
  EXPECT_EQ(ReadFileBytes(dir.path() / "record.dat"), log);
  EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "record.dat"), before);
}

}  // namespace
}  // namespace duv::e2e
