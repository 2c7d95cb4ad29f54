// duvlog-awards as the operator runs it: arguments, the tables on standard output, the picture
// files, and what a missing country file, shoreline file or log says.
#include "duvlog_awards/awards_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "award_map/fonts_released.h"
#include "awards/awards_fixture.h"
#include "support/program_outcome.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

using testing::Contact;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

using testing::Outcome;

// Runs the awards program on a small log in a scratch folder and checks its status, its tables,
// its messages and the picture files. Station writes the log and hands out a ready command line;
// its Run calls RunAwards directly and turns an exception into an outcome, while other tests go
// through RunAwardsCommand with plain arguments, which also takes in the settings file. Those
// tests share one settings path under XDG_CONFIG_HOME, which must be set, and each removes its
// file at the end.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string LogBytes(const std::vector<ContactRecord>& records) {
  return {reinterpret_cast<const char*>(records.data()), records.size() * sizeof(ContactRecord)};
}

struct Station {
  Station() {
    WriteFileBytes(dir / "record.dat", LogBytes({Contact("W1AW", "FN31", "50.1", "CW", "Y"),
                                                 Contact("DL1ABC", "JO62", "144.2", "FT8", "E"),
                                                 Contact("JA1XYZ", "PM9", "", "SSB", "L")}));
  }
  // The coastline path names a file that does not exist, so the result does not depend on what is
  // installed; a test that wants coastlines sets its own path.
  AwardsCommandLine Command() const {
    AwardsCommandLine command;
    command.log = (dir / "record.dat").string();
    command.zone = Zone::Utc;
    command.coastline_file = (dir / "no-coast.nc").string();
    return command;
  }
  // RunAwards reports a missing file by throwing. The catch turns that into status -1, and the
  // exception's text then replaces whatever was captured as standard error, so a test finds the
  // message in err either way.
  Outcome Run(const AwardsCommandLine& command) const {
    std::string thrown;
    Outcome run = testing::RunCaught([&](std::ostream& out, std::ostream& err) {
      try {
        return RunAwards(command, 1'798'000'000, out, err);
      } catch (const std::exception& e) {
        thrown = e.what();
        return -1;
      }
    });
    if (run.status == -1) run.err = thrown;
    return run;
  }
  TempDir dir;
};

TEST(AwardsCommand, ReadsItsArguments) {
  const auto parsed =
      ParseAwardsCommandLine({"--log", "x.dat", "--zone=utc", "--band", "2M", "--png", "m.png"});
  // The text after << is evaluated just when the assertion fails. On success the variant holds no
  // string, and std::get would throw.
  ASSERT_TRUE(std::holds_alternative<AwardsCommandLine>(parsed)) << std::get<std::string>(parsed);
  const AwardsCommandLine& command = std::get<AwardsCommandLine>(parsed);
  EXPECT_EQ(command.log, "x.dat");
  EXPECT_EQ(command.zone, Zone::Utc);
  EXPECT_EQ(command.band, 17u);
  EXPECT_EQ(command.format, PictureFormat::Png);
  EXPECT_EQ(command.picture, "m.png");
  EXPECT_FALSE(command.print);

  // Each case gets past the other checks to reach its own message: 7m comes with --png, so the
  // complaint is about the band's name, while 6m is a real band and fails for want of a picture.
  // An empty value after the equals sign counts as a missing one.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--zone", "mars"}, "--zone takes local or utc, not 'mars'"},
      {{"--band", "7m", "--png", "a"}, "'7m' is not an ADIF band"},
      {{"--band", "6m"}, "--band chooses the map's band: it goes with --png, --pdf, --svg or --print"},
      {{"--png", "a", "--svg", "b"}, "only one of --png, --pdf and --svg"},
      {{"--pdf"}, "--pdf needs a file name"},
      {{"--print=yes"}, "--print takes no value"},
      {{"tables"}, "'tables' is not an option"},
      {{"--log"}, "--log needs a file name"},
      {{"--log="}, "--log needs a file name"},
      {{"--band="}, "--band needs a band: 6m, 2m, 70cm, ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto wrong = ParseAwardsCommandLine(c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(wrong));
    EXPECT_TRUE(Has(std::get<std::string>(wrong), c.message)) << std::get<std::string>(wrong);
  }

  std::ostringstream help, out, err;
  EXPECT_EQ(RunAwardsCommand({"--help"}, help, err, nullptr), 0);
  std::istringstream lines(help.str());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_TRUE(Has(help.str(), "  duvlog-awards [--log FILE] [--zone local|utc] [--band BAND]\n"))
      << help.str();
  EXPECT_EQ(RunAwardsCommand({"--version"}, out, err, nullptr), 0);
  EXPECT_EQ(out.str(), std::string("duvlog-awards ") + DUVLOG_VERSION + "\n");
  EXPECT_EQ(RunAwardsCommand({"--zone"}, out, err, nullptr), 1);
  EXPECT_TRUE(Has(err.str(), "duvlog-awards: --zone takes local or utc\nTry 'duvlog-awards --help'.\n"))
      << err.str();
}

TEST(AwardsCommand, WritesTheTablesOnThePackagedCountryFile) {
  const Station st;
  const Outcome run = st.Run(st.Command());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Has(run.out, "  All bands and modes                            3          2\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  291  United States of America                  1      1  confirmed\n"))
      << run.out;
  // DL1ABC's letter E does not confirm with the default settings, so this row ends without the
  // word that W1AW's Y earns in the row above.
  EXPECT_TRUE(Has(run.out, "  230  Fed. Rep. of Germany                      1      1\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  record 3       JA1XYZ     no MHz; grid \"PM9\" is not a locator\n")) << run.out;
}

TEST(AwardsCommand, AMissingCountryFileOrLogIsAClearMessage) {
  const Station st;
  AwardsCommandLine command = st.Command();
  // Both places to look are replaced: the first is left out and the second is a folder that does
  // not exist, so the packaged country file cannot step in.
  command.country_folders = {std::nullopt, st.dir / "nothing"};
  const Outcome no_country = st.Run(command);
  EXPECT_EQ(no_country.status, -1);
  EXPECT_TRUE(Has(no_country.err, "cannot read the country file " +
                                      (st.dir / "nothing" / "cty.dat").string() +
                                      ": No such file or directory"))
      << no_country.err;
  EXPECT_EQ(no_country.out, "");

  command = st.Command();
  command.log = (st.dir / "missing.dat").string();
  const Outcome no_log = st.Run(command);
  EXPECT_EQ(no_log.status, -1);
  EXPECT_TRUE(Has(no_log.err, "cannot read the log " + command.log + ": No such file or directory"))
      << no_log.err;
  EXPECT_FALSE(std::filesystem::exists(command.log));
}

TEST(AwardsCommand, DrawsThePictureAndSaysOnceWhenThereAreNoCoastlines) {
  const Station st;
  AwardsCommandLine command = st.Command();
  command.format = PictureFormat::Png;
  command.picture = (st.dir / "map.png").string();
  const Outcome run = st.Run(command);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The whole of standard error is compared, not a part, which proves that the coastline note
  // comes once. The note about record 3 comes here because no tables are printed with a picture.
  EXPECT_EQ(run.err,
            "duvlog-awards: no coastline data (" + command.coastline_file +
                ", from the gmt-gshhg-low package): the map shows the grid alone\n"
                "duvlog-awards: record 3 (JA1XYZ) counted in part: no MHz; grid \"PM9\" is not a locator\n");
  EXPECT_TRUE(ReadFileBytes(command.picture).starts_with("\x89PNG"));

  // From here the test needs the packaged coastline file to be installed; without it the note
  // would appear again and the check below would fail.
  command.coastline_file = kPackagedCoastlines;
  command.format = PictureFormat::Svg;
  command.picture = (st.dir / "map.svg").string();
  const Outcome with_coast = st.Run(command);
  EXPECT_EQ(with_coast.status, 0) << with_coast.err;
  EXPECT_FALSE(Has(with_coast.err, "coastline")) << with_coast.err;
  EXPECT_NE(ReadFileBytes(command.picture).find("<svg"), std::string::npos);
}

TEST(AwardsCommand, TheSettingsFileSaysWhichLettersConfirm) {
  const Station st;
  const std::filesystem::path conf =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "duvlog" / "duvlog.conf";
  std::filesystem::create_directories(conf.parent_path());
  // Goes through the whole command, unlike Station's Run, so a bad setting comes back as status 1
  // and a message that opens with the program's name, not as an exception.
  const auto run = [&] {
    return testing::RunCaught([&](std::ostream& out, std::ostream& err) {
      return RunAwardsCommand({"--log", (st.dir / "record.dat").string(), "--zone", "utc"}, out, err,
                              nullptr);
    });
  };
  // The LoTW letter is E here: DL1ABC's E confirms, and JA1XYZ's L is the eQSL letter, worked only.
  WriteFileBytes(conf, "mark-lotw = E\nmark-eqsl = L\n");
  const Outcome swapped = run();
  EXPECT_EQ(swapped.status, 0) << swapped.err;
  EXPECT_TRUE(Has(swapped.out, "  230  Fed. Rep. of Germany                      1      1  confirmed\n"))
      << swapped.out;
  EXPECT_TRUE(Has(swapped.out, "  339  Japan                                     1      0\n")) << swapped.out;

  WriteFileBytes(conf, "mark-lotw = N\n");
  const Outcome refused = run();
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Has(refused.err, "duvlog-awards: " + conf.string() + ", line 1: ")) << refused.err;
  EXPECT_EQ(refused.out, "");
  // A file left behind would change the letters for later tests that read the same settings path.
  // The checks above are EXPECT, not ASSERT, so a failed one still lets the test get here.
  std::filesystem::remove(conf);
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// The settings file's zone key is the default of --zone: the heading's UTC dates follow it.
TEST(AwardsCommand, TheZoneKeyIsTheDefaultOfTheZoneOption) {
  // The sign in a POSIX TZ value is reversed: JST-9 is nine hours ahead of UTC. 03:00 on 1 January
  // 2027 read as local time is 18:00 on 31 December 2026 in UTC; read as UTC it stays on 1
  // January.
  const testing::ScopedEnv zone("TZ", "JST-9");  // 03:00 on New Year's Day is still the old year in UTC
  TempDir dir;
  const std::string log = (dir / "record.dat").string();
  WriteFileBytes(log, testing::RecordBytes("DL1ABC", "JO62", "01-01-2027", "03:00:00", "14.074", "FT8"));
  const std::filesystem::path conf =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "duvlog" / "duvlog.conf";
  std::filesystem::create_directories(conf.parent_path());
  // Rewrites the settings file on each call, so no run sees the settings of the one before; an
  // empty text leaves the zone to its default or to --zone. Returns the heading, the first line of
  // the output, or the error text if the command fails.
  auto run = [&](const char* settings, std::vector<std::string> args) {
    WriteFileBytes(conf, settings);
    args.insert(args.begin(), {"--log", log});
    std::ostringstream out, err;
    const int status = RunAwardsCommand(args, out, err, nullptr);
    return status == 0 ? out.str().substr(0, out.str().find('\n')) : err.str();
  };
  const std::string key_utc = run("zone = utc\n", {}), key_local = run("zone = local\n", {});
  EXPECT_EQ(key_utc, run("", {"--zone", "utc"}));
  EXPECT_EQ(key_local, run("", {"--zone", "local"}));
  // Without this the two checks above would prove little: they would also pass if the zone had no
  // effect on the heading.
  EXPECT_NE(key_utc, key_local);
  EXPECT_EQ(run("zone = utc\n", {"--zone", "local"}), key_local);
  EXPECT_TRUE(
      Has(run("zone = gmt\n", {}), conf.string() + ", line 1: zone \"gmt\" is neither local nor utc"));
  std::filesystem::remove(conf);
}

}  // namespace
}  // namespace duv
