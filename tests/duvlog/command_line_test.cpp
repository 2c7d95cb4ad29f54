// The logbook's command line answered in-process: what goes to which stream, and the status.
#include "duvlog/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace duv {
namespace {

// Checks how the logbook answers its command line, without starting a process. A table gives
// argument lists with the expected status and the text on each stream; one loop feeds them to
// AnswerCommandLine with string streams and compares all three. No status means the logbook should
// go on to run, with nothing printed. A second test measures the help text itself, which the table
// takes as given.
struct Case {
  std::vector<std::string> args;
  std::optional<int> status;  // nothing: the logbook runs
  std::string out;
  std::string err;
};

TEST(CommandLine, EachArgumentListHasItsAnswer) {
  // Both tails begin with the quote that closes the refused argument, so the table's messages
  // leave it open.
  const std::string refused_tail =
      "': the log is always record.dat in the current directory. " + UsageLine() + "\n";
  const std::string option_tail = "'. " + UsageLine() + "\n";
  const std::vector<Case> cases = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, HelpText(), ""},
      {{"-h"}, 0, HelpText(), ""},
      {{"--version"}, 0, VersionLine(), ""},
      {{"-v"}, 0, VersionLine(), ""},
      {{"mylog.dat"}, exit_status::kFailed, "", "duvlog: unexpected argument 'mylog.dat" + refused_tail},
      {{"-"}, exit_status::kFailed, "", "duvlog: unexpected argument '-" + refused_tail},
      {{"--HELP"}, exit_status::kFailed, "", "duvlog: unexpected option '--HELP" + option_tail},
      {{"-V"}, exit_status::kFailed, "", "duvlog: unexpected option '-V" + option_tail},
      {{"--version=1"}, exit_status::kFailed, "", "duvlog: --version takes no value. " + UsageLine() + "\n"},
      {{"--check-radio="},
       exit_status::kFailed,
       "",
       "duvlog: --check-radio takes no value. " + UsageLine() + "\n"},
      {{"--help", "x"}, exit_status::kFailed, "", "duvlog: unexpected argument 'x" + refused_tail},
      {{"y", "--help"}, exit_status::kFailed, "", "duvlog: unexpected argument 'y" + refused_tail},
      {{"-v", "-x"}, exit_status::kFailed, "", "duvlog: unexpected option '-x" + option_tail},
      {{"--help", "--help"}, exit_status::kFailed, "", "duvlog: unexpected option '--help" + option_tail},
      {{"-h", "-v"}, exit_status::kFailed, "", "duvlog: unexpected option '-v" + option_tail},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    SCOPED_TRACE("duvlog" + shown);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(AnswerCommandLine(c.args, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(CommandLine, VersionAndHelpNameTheRelease) {
  EXPECT_EQ(VersionLine(), std::string("duvlog ") + DUVLOG_VERSION + "\n");
  EXPECT_TRUE(HelpText().starts_with(UsageLine() + "\n")) << HelpText();
  // The newline check must stay fatal: npos + 1 wraps to 0, so a last line without a newline would
  // restart the walk for ever. The limit of 79 leaves one column of an 80-column terminal free.
  for (std::size_t start = 0; start < HelpText().size();) {
    const std::size_t end = HelpText().find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 79u) << HelpText().substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace duv
