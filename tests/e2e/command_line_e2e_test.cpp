// The logbook's command line, as the real program answers it: --help and --version print and end
// with 0; any other argument is refused on one line of standard error with 2, and no log is opened.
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
  std::string out_begins;  // standard output begins with this; empty: standard output is empty
  std::string named;       // for a refusal, the argument the message names
};

const std::string kUsage = "Usage: duvlog [--help | --version | --check-radio]";

TEST(CommandLine, HelpAndVersionPrintAndEveryOtherArgumentIsRefused) {
  const std::vector<CommandLineCase> cases = {
      {{"--help"}, 0, kUsage + "\n\n", ""},
      {{"-h"}, 0, kUsage + "\n\n", ""},
      {{"--version"}, 0, std::string("duvlog ") + DUVLOG_VERSION + "\n", ""},
      {{"mylog.dat"}, 2, "", "mylog.dat"},
      {{"record.dat"}, 2, "", "record.dat"},
      {{"--verbose"}, 2, "", "--verbose"},
      {{"-v"}, 2, "", "-v"},
      {{"--"}, 2, "", "--"},
      {{""}, 2, "", ""},
      {{"--help", "mylog.dat"}, 2, "", "mylog.dat"},
      {{"--version", "--help"}, 2, "", "--help"},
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
      if (c.args[0] != "--version") {
        EXPECT_EQ(ran.out, help);
      }
    } else {
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
      EXPECT_TRUE(ran.err.ends_with(kUsage + "\n")) << ran.err;
      EXPECT_NE(ran.err.find("'" + c.named + "'"), std::string::npos) << ran.err;
      EXPECT_NE(ran.err.find("record.dat"), std::string::npos) << ran.err;
    }
    // Nothing is opened or created, whatever the argument names.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
  // The help says where the log is and what the exit statuses are.
  EXPECT_NE(help.find("record.dat"), std::string::npos) << help;
  EXPECT_NE(help.find("Exit status"), std::string::npos) << help;
}

}  // namespace
}  // namespace duv::e2e
