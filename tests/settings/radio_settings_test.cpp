#include "settings/radio_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/log_sharing_setting.h"
#include "settings/mark_letters.h"
#include "settings/settings_file.h"
#include "settings/worked_before_settings.h"
#include "settings/zone_setting.h"
#include "support/example_settings.h"
#include "support/test_station.h"

namespace duv {
namespace {

// Models 1 and 2 and 1035 are radios; nothing else is.
bool Known(int model) { return model == 1 || model == 2 || model == 1035; }

using namespace std::string_view_literals;

// The text is a string_view because one row holds a zero byte: with a plain C string the line
// "rig-\0model = 2" would end after "rig-".
struct Case {
  std::string_view text;
  // The radio read: "model device speed" ("-" for an empty device or no speed), "none" for no
  // radio; or "line N: why" for a line that cannot be read.
  const char* read;
};

// Flattens a reading to one line, so a row can state the whole outcome. Model 1035 on /dev/ttyUSB0
// at 38400 gives "1035 /dev/ttyUSB0 38400", and model 1 alone gives "1 - -".
std::string Summary(const ReadSettings& read) {
  // The error comes first: a file with a good rig-model and a bad later line must show as the
  // error, not as a radio.
  if (read.error) return "line " + std::to_string(read.error->line) + ": " + read.error->what;
  if (!read.radio) return "none";
  const RadioSettings& r = *read.radio;
  // Speed is optional, and an absent one is told apart from a number; a speed of 0 never gets this
  // far, since the parser refuses it.
  return std::to_string(r.model) + " " + (r.device.empty() ? "-" : r.device) + " " +
         (r.speed ? std::to_string(*r.speed) : "-");
}

// Each row goes through the parser alone, with no file behind it, so the messages carry a line
// number but no path.
TEST(RadioSettings, EachKindOfLineAndItsReading) {
  const Case cases[] = {
      // Good files.
      {"", "none"},
      {"# nothing set up yet\n\n   \n", "none"},
      {"rig-model = 2\nrig-device = 127.0.0.1:4532\n", "2 127.0.0.1:4532 -"},
      {"rig-model=1035\nrig-device=/dev/ttyUSB0\nrig-speed=38400", "1035 /dev/ttyUSB0 38400"},
      {"  rig-model \t=\t 1  \r\n", "1 - -"},
      {"# the shack's radio\nrig-model = 2   # rigctld\nrig-device = localhost:4532 # same machine\n",
       "2 localhost:4532 -"},
      {"rig-speed = 9600\nrig-device = /dev/ttyS0\nrig-model = 1035\n", "1035 /dev/ttyS0 9600"},
      // The mark letters' lines are theirs to read.
      {"rig-model = 2\nmark-lotw = W\nmark-card = 7\n", "2 - -"},
      // Device and speed without a model: no radio.
      {"rig-device = /dev/ttyUSB0\nrig-speed = 4800\n", "none"},
      {"# rig-model = 2\n", "none"},
      // Lines that cannot be read: the first one is named.
      {"rig-model = 2\nrig-port = 4532\n",
       "line 2: unknown key \"rig-port\" (the keys are rig-model, rig-device, rig-speed, mark-card, "
       "mark-lotw, mark-eqsl, worked-before, worked-before-calls, zone and log-on-fuse)"},
      {"Rig-Model = 2\n",
       "line 1: unknown key \"Rig-Model\" (the keys are rig-model, rig-device, rig-speed, mark-card, "
       "mark-lotw, mark-eqsl, worked-before, worked-before-calls, zone and log-on-fuse)"},
      {"\n\nrig-model 2\n", "line 3: expected \"key = value\", found \"rig-model 2\""},
      {"= 2\n",
       "line 1: unknown key \"\" (the keys are rig-model, rig-device, rig-speed, mark-card, mark-lotw, "
       "mark-eqsl, worked-before, worked-before-calls, zone and log-on-fuse)"},
      {"rig-model = 31337\n", "line 1: rig-model 31337 is not a radio model hamlib knows"},
      {"rig-model = 0\n", "line 1: rig-model 0 is not a radio model hamlib knows"},
      {"rig-model = two\n", "line 1: rig-model \"two\" is not a number"},
      {"rig-model = 2.5\n", "line 1: rig-model \"2.5\" is not a number"},
      {"rig-model = -2\n", "line 1: rig-model \"-2\" is not a number"},
      {"rig-model = 99999999999\n", "line 1: rig-model \"99999999999\" is not a number"},
      {"rig-model =\n", "line 1: rig-model has no value"},
      {"rig-model = 2\nrig-speed = 9600 baud\n", "line 2: rig-speed \"9600 baud\" is not a number"},
      {"rig-model = 2\nrig-speed = 0\n", "line 2: rig-speed 0 is no baud rate"},
      {"rig-model = 2\nrig-device = # none\n", "line 2: rig-device has no value"},
      {"rig-model = 2\nrig-model = 1\n", "line 2: rig-model is given again (first on line 1)"},
      {"rig-model = 2\nbogus\nrig-speed = x\n", "line 2: expected \"key = value\", found \"bogus\""},
      // A byte-order mark starts the file; anywhere else it is part of the line.
      {"\xEF\xBB\xBFrig-model = 2\nrig-device = localhost:4532\n", "2 localhost:4532 -"},
      {"rig-model = 2\n\xEF\xBB\xBFrig-speed = 9600\n",
       "line 2: unknown key \"\\xEF\\xBB\\xBFrig-speed\" (the keys are rig-model, rig-device, rig-speed, "
       "mark-card, mark-lotw, mark-eqsl, worked-before, worked-before-calls, zone and log-on-fuse)"},
      // Quotes are not taken off a value.
      {"rig-model = \"2\"\n", "line 1: rig-model \"\"2\"\" is quoted: values are written without quotes"},
      {"rig-model = 2\nrig-device = '/dev/ttyUSB0'\n",
       "line 2: rig-device \"'/dev/ttyUSB0'\" is quoted: values are written without quotes"},
      // What a message repeats is escaped and shortened.
      {"rig-model = 2\nrig-device \x1b[2J\x07\n",
       "line 2: expected \"key = value\", found \"rig-device \\x1B[2J\\x07\""},
      {"rig-\0model = 2\n"sv,
       "line 1: unknown key \"rig-\\x00model\" (the keys are rig-model, rig-device, rig-speed, mark-card, "
       "mark-lotw, mark-eqsl, worked-before, worked-before-calls, zone and log-on-fuse)"},
      // A device is host:port with a port of 1 to 65535, or a path.
      {"rig-model = 2\nrig-device = [::1]:65535\n", "2 [::1]:65535 -"},
      {"rig-model = 2\nrig-device = 127.0.0.1:453200\n",
       "line 2: rig-device \"127.0.0.1:453200\" is neither host:port (a port of 1 to 65535) nor the path of "
       "a device"},
      {"rig-model = 2\nrig-device = 127.0.0.1:0\n",
       "line 2: rig-device \"127.0.0.1:0\" is neither host:port (a port of 1 to 65535) nor the path of a "
       "device"},
      {"rig-model = 2\nrig-device = :4532\n",
       "line 2: rig-device \":4532\" is neither host:port (a port of 1 to 65535) nor the path of a device"},
      {"rig-model = 2\nrig-device = localhost:+80\n",
       "line 2: rig-device \"localhost:+80\" is neither host:port (a port of 1 to 65535) nor the path of a "
       "device"},
      {"rig-model = 1035\nrig-device = ttyUSB0\n",
       "line 2: rig-device \"ttyUSB0\" is neither host:port (a port of 1 to 65535) nor the path of a device"},
  };
  for (const Case& c : cases) EXPECT_EQ(Summary(ParseSettings(c.text, Known)), c.read) << c.text;
}

// A file that is no settings file at all may be one huge line, and the message still has to fit a
// screen.
TEST(RadioSettings, ALongLineIsShortenedInItsMessage) {
  const std::string line(100'000, 'x');
  // Of the 100,000 letters the message keeps the first 60 and marks the cut with three dots.
  EXPECT_EQ(Summary(ParseSettings(line + "\n", Known)),
            "line 1: expected \"key = value\", found \"" + std::string(60, 'x') + "...\"");
}

// The two values are passed in as arguments, so the test need not touch the real environment. An
// unset, empty or relative first value falls back to .config under the second; with neither usable
// there is no path.
TEST(SettingsFile, ThePlaceFollowsXdgConfigHomeThenHome) {
  const struct {
    const char* xdg;
    const char* home;
    const char* path;  // empty: nowhere
  } cases[] = {
      {"/x/cfg", "/home/op", "/x/cfg/duvlog/duvlog.conf"},
      {nullptr, "/home/op", "/home/op/.config/duvlog/duvlog.conf"},
      {"", "/home/op", "/home/op/.config/duvlog/duvlog.conf"},
      {"relative/cfg", "/home/op", "/home/op/.config/duvlog/duvlog.conf"},
      {"/x/cfg", nullptr, "/x/cfg/duvlog/duvlog.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    const auto path = SettingsPath(c.xdg, c.home);
    // No path is turned into an empty string to match the last two rows.
    EXPECT_EQ(path ? path->string() : "", c.path)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// Having no settings file is a normal start, while a file with a mistake in it must not be half
// used.
TEST(SettingsFile, AMissingFileIsNoRadioAndABadLineNamesTheFileAndLine) {
  testing::TempDir dir;
  const auto file = dir / "duvlog.conf";
  // Nothing has been written yet, so this loads a path that does not exist; the empty error below
  // tells that apart from a failure.
  StartupSettings none = LoadSettings(file, Known);
  EXPECT_FALSE(none.radio);
  EXPECT_EQ(none.error, "");
  // The folder may be missing as well as the file.
  EXPECT_FALSE(LoadSettings(dir / "no-folder" / "duvlog.conf", Known).radio);

  testing::WriteFileBytes(file, "rig-model = 2\nrig-device = 127.0.0.1:4532\nrig-speed = 19200\n");
  StartupSettings good = LoadSettings(file, Known);
  // The lines below reach into the radio, so the test has to stop here if there is none.
  ASSERT_TRUE(good.radio);
  EXPECT_EQ(good.radio->model, 2);
  EXPECT_EQ(good.radio->device, "127.0.0.1:4532");
  // The speed is optional and equals a plain number only if it holds one, so this also checks that
  // it was given.
  EXPECT_EQ(good.radio->speed, 19200);
  EXPECT_EQ(good.error, "");

  testing::WriteFileBytes(file, "# radio\nrig-model = 2\nrig-sped = 9600\n");
  StartupSettings bad = LoadSettings(file, Known);
  EXPECT_FALSE(bad.radio);
  EXPECT_EQ(bad.error, file.string() +
                           ", line 3: unknown key \"rig-sped\" (the keys are rig-model, rig-device, "
                           "rig-speed, mark-card, mark-lotw, mark-eqsl, worked-before, worked-before-calls, "
                           "zone and log-on-fuse)");
}

// Both loaders read the whole file for their own keys, so each must pass over the other's lines
// and both must report a bad mark line alike.
TEST(SettingsFile, TheMarkLettersAreReadFromTheSameFile) {
  testing::TempDir dir;
  const auto file = dir / "duvlog.conf";
  // The result holds either the letters or a message. The file does not exist yet, so these are
  // the defaults.
  const auto defaults = LoadMarkLetters(file);
  ASSERT_TRUE(std::holds_alternative<MarkLetters>(defaults));
  EXPECT_EQ(std::get<MarkLetters>(defaults).lotw, 'L');

  testing::WriteFileBytes(file, "rig-model = 2\nmark-lotw = w\n");
  const auto read = LoadMarkLetters(file);
  ASSERT_TRUE(std::holds_alternative<MarkLetters>(read)) << std::get<std::string>(read);
  // The file says "w"; a small letter is taken as its capital.
  EXPECT_EQ(std::get<MarkLetters>(read).lotw, 'W');
  EXPECT_TRUE(LoadSettings(file, Known).radio);

  // A mark line that cannot be read stops the logbook's start-up as any other line does.
  testing::WriteFileBytes(file, "rig-model = 2\nmark-eqsl = EQ\n");
  // One expected text for both loaders, so that their wording cannot drift apart.
  const std::string why = file.string() + ", line 2: mark-eqsl \"EQ\" is not one letter";
  EXPECT_EQ(LoadSettings(file, Known).error, why);
  EXPECT_EQ(std::get<std::string>(LoadMarkLetters(file)), why);
}

// The system's own reason is passed on after the path, without a line number, since no line was
// read.
TEST(SettingsFile, AFileThatCannotBeReadIsNamedWithTheReason) {
  testing::TempDir dir;
  const auto folder = dir / "duvlog.conf";
  // A folder stands where the file should be; unlike a missing file, this is an error.
  std::filesystem::create_directories(folder);
  EXPECT_EQ(LoadSettings(folder, Known).error, folder.string() + ": cannot be read: Is a directory");
}

// Only a regular file of at most 64 KiB is read: a FIFO nobody writes to would hold the program
// before its screen, and a link to an endless device would fill its memory.
TEST(SettingsFile, OnlyARegularFileOfAtMost64KiBIsRead) {
  testing::TempDir dir;
  const auto fifo = dir / "fifo.conf";
  // No writer ever opens this FIFO, so a loader that opened it the ordinary way would hang the
  // test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = dir / "zero.conf";
  // The message must speak of a device, so the check has to look at what the link leads to and not
  // at the link.
  std::filesystem::create_symlink("/dev/zero", zero);
  // Exactly 65,536 bytes: 2 for "# ", 65,533 dashes and 1 line feed. It is one comment, so reading
  // it sets nothing. The larger file adds a single byte, which puts the two files on either side
  // of the limit.
  const std::string fill = "# " + std::string(64 * 1024 - 3, '-') + "\n";
  const auto largest = dir / "largest.conf";
  testing::WriteFileBytes(largest, fill);
  const auto larger = dir / "larger.conf";
  testing::WriteFileBytes(larger, fill + "\n");
  const struct {
    std::filesystem::path file;
    std::string error;  // after "<file>: "
  } cases[] = {
      {fifo, "cannot be read: it is a FIFO, not a regular file"},
      {zero, "cannot be read: it is a device, not a regular file"},
      {largest, ""},
      {larger, "cannot be read: it is larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    const StartupSettings read = LoadSettings(c.file, Known);
    EXPECT_EQ(read.error, c.error.empty() ? "" : c.file.string() + ": " + c.error) << c.file;
    // This holds for the largest file too, which is read without an error but names no radio.
    EXPECT_FALSE(read.radio);
  }
}

// /dev/tty is written like any device path, yet opening it as a radio would take the operator's
// own keyboard and screen.
TEST(SettingsFile, TheOperatorsOwnTerminalIsNoRadio) {
  testing::TempDir dir;
  const auto file = dir / "duvlog.conf";
  testing::WriteFileBytes(file, "rig-model = 1035\n# the radio\nrig-device = /dev/tty\n");
  const StartupSettings read = LoadSettings(file, Known);
  EXPECT_EQ(read.error, file.string() + ", line 3: rig-device /dev/tty is the terminal the logbook runs in");
  EXPECT_FALSE(read.radio);
}

// The example file the package installs: as shipped, every setting is commented out and the file
// sets nothing up; with the "#" taken off each setting, as its own text tells the operator to, the
// reader takes every key it shows.
TEST(SettingsFile, TheInstalledExampleReadsAsShippedAndWithEverySettingTakenUp) {
  const std::string shipped = testing::ReadFileBytes(DUVLOG_EXAMPLE_SETTINGS);
  // Read unchanged first: a setting left uncommented by mistake would show up here as a radio or
  // an error.
  const ReadSettings as_shipped = ParseSettings(shipped, Known);
  EXPECT_EQ(Summary(as_shipped), "none");

  const testing::TakenUpSettings taken = testing::TakeUpSettings(shipped);
  // The numbers come from the example file, so changing its radio lines means changing this text
  // too.
  EXPECT_EQ(Summary(ParseSettings(taken.text, Known)), "2 127.0.0.1:4532 19200") << taken.text;
  const ReadMarkLetters marks = ParseMarkLetters(taken.text);
  // What follows << is evaluated only when the check fails, that is, when there is an error to
  // take the text from.
  EXPECT_FALSE(marks.error) << marks.error->what;
  // The letters are joined in the order card, lotw, eqsl: Y, L and E.
  EXPECT_EQ(std::string({marks.letters.card, marks.letters.lotw, marks.letters.eqsl}), "YLE");
  // L is also the default, so the letters alone would not show that this line was uncommented. The
  // line feeds on both sides make sure that it stands as a whole line.
  EXPECT_NE(taken.text.find("\nmark-lotw = L\n"), std::string::npos) << taken.text;
  const ReadWorkedBefore worked = ParseWorkedBefore(taken.text);
  EXPECT_FALSE(worked.error) << worked.error->what;
  EXPECT_TRUE(worked.settings.on);
  EXPECT_FALSE(worked.settings.base_calls);
  // The shipped text gives off and the uncommented one on, so the value above comes from the
  // file's line and not from a default. Zone and log-on-fuse are checked in the same two ways.
  EXPECT_FALSE(ParseWorkedBefore(shipped).settings.on);
  EXPECT_EQ(ParseZone(shipped).zone, Zone::Local);
  const ReadZone zone = ParseZone(taken.text);
  EXPECT_FALSE(zone.error) << *zone.error;
  EXPECT_EQ(zone.zone, Zone::Utc);
  EXPECT_FALSE(ParseLogOnFuse(shipped).allowed);
  const ReadLogOnFuse fuse = ParseLogOnFuse(taken.text);
  EXPECT_FALSE(fuse.error) << *fuse.error;
  EXPECT_TRUE(fuse.allowed);
}

}  // namespace
}  // namespace duv
