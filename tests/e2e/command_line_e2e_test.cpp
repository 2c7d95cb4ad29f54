// The logbook's command line, as the real program answers it: --help and --version print and end
// with 0 (-h and -v too); any other argument is refused on one line of standard error with 2, and no
// log is opened. A refused file name is told where the log is; a refused option only gets the usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

struct CommandLineCase {
  std::vector<std::string> args;
  int status;
  std::string out_begins;    // standard output begins with this; empty: standard output is empty
  std::string named;         // for a refusal, the argument the message names
  bool told_of_log = false;  // the refusal says where the log is
};

const std::string kUsage = "Usage: duvlog [--help | --version | --check-radio]";

TEST(CommandLine, HelpAndVersionPrintAndEveryOtherArgumentIsRefused) {
  const std::vector<CommandLineCase> cases = {
      {{"--help"}, 0, kUsage + "\n\n", ""},
      {{"-h"}, 0, kUsage + "\n\n", ""},
      {{"--version"}, 0, std::string("duvlog ") + DUVLOG_VERSION + "\n", ""},
      {{"-v"}, 0, std::string("duvlog ") + DUVLOG_VERSION + "\n", ""},
      {{"mylog.dat"}, 1, "", "mylog.dat", true},
      {{"record.dat"}, 1, "", "record.dat", true},
      {{"--verbose"}, 1, "", "--verbose"},
      {{"-x"}, 1, "", "-x"},
      {{"--"}, 1, "", "--"},
      {{""}, 1, "", "", true},
      {{"--help", "mylog.dat"}, 1, "", "mylog.dat", true},
      {{"--version", "--help"}, 1, "", "--help"},
  };
  const std::string help = RunProgram({DUVLOG_BINARY, "--help"}, "/").out;
  for (const CommandLineCase& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE("duvlog" + shown);
    TempDir folder;
    std::vector<std::string> argv{DUVLOG_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Ran ran = RunProgram(argv, folder.path());

    EXPECT_EQ(ran.status, c.status);
    if (c.status == 0) {
      EXPECT_TRUE(ran.out.starts_with(c.out_begins)) << ran.out;
      EXPECT_EQ(ran.err, "");
      if (c.args[0] != "--version" && c.args[0] != "-v") {
        EXPECT_EQ(ran.out, help);
      }
    } else {
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
      EXPECT_TRUE(ran.err.ends_with(kUsage + "\n")) << ran.err;
      EXPECT_NE(ran.err.find("'" + c.named + "'"), std::string::npos) << ran.err;
      EXPECT_EQ(ran.err.find("record.dat") != std::string::npos, c.told_of_log) << ran.err;
    }
    // Nothing is opened or created, whatever the argument names.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
  // The help says where the log and the settings are, and what each exit status means.
  for (const char* said : {"record.dat", "duvlog/duvlog.conf", "Exit status: 0 ", "; 1 ", "; 2 "})
    EXPECT_NE(help.find(said), std::string::npos) << said << "\n" << help;
}

// The three programs' refusals alike: a switch given a value and an option's empty value refused by
// the option's name, with the one status of the shared table, and nothing written.
TEST(CommandLine, TheThreeProgramsRefuseAlikeWithOneStatus) {
  const struct {
    std::vector<std::string> argv;
    std::string named;
  } cases[] = {
      {{DUVLOG_BINARY, "--version=1"}, "--version takes no value"},
      {{DUVLOG_ADIF_BINARY, "export", "--log="}, "--log needs a file name"},
      {{DUVLOG_ADIF_BINARY, "export", "--zone=", "-o", "out.adi"}, "--zone takes local or utc"},
      {{DUVLOG_ADIF_BINARY, "import", "a.adi", "--dry-run=no"}, "--dry-run takes no value"},
      {{DUVLOG_AWARDS_BINARY, "--log="}, "--log needs a file name"},
      {{DUVLOG_AWARDS_BINARY, "--print=no"}, "--print takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0] + " " + c.argv[1]);
    TempDir folder;
    const Ran ran = RunProgram(c.argv, folder.path());
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find(c.named), std::string::npos) << ran.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
  // Each help states the same table.
  const std::string table = "Exit status: 0 done; 1 refused or failed";
  for (const char* program : {DUVLOG_BINARY, DUVLOG_ADIF_BINARY, DUVLOG_AWARDS_BINARY}) {
    const std::string help = RunProgram({program, "--help"}, "/").out;
    EXPECT_NE(help.find(table), std::string::npos) << program << "\n" << help;
  }
}

}  // namespace
}  // namespace duv::e2e
