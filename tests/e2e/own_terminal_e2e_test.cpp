// The operator's own terminal is never taken for the radio: hamlib would set its speed and swallow
// its keys. Start-up refuses it as rig-device whichever of standard input, output and error are
// redirected, down to the controlling terminal alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

struct Redirection {
  const char* name;
  const char* run;  // the shell's words after exec "$0"; standard error always goes to "$2"
  int status;
};

void PrintTo(const Redirection& r, std::ostream* out) { *out << r.name; }

class OwnTerminalAsRadio : public ::testing::TestWithParam<Redirection> {};

TEST_P(OwnTerminalAsRadio, IsRefusedBeforeTheRadioIsOpened) {
  const Redirection& r = GetParam();
  TempDir dir;
  TempDir config{"duv-config"};
  std::filesystem::create_directories(config.path() / "duvlog");
  const auto file = config.path() / "duvlog" / "duvlog.conf";
  const auto errors = dir.path() / "stderr.txt";
  const std::string script =
      std::string(
          "printf 'rig-model = 1\\nrig-device = %s\\n' \"$(tty)\" >\"$1\"; tty >\"$1.tty\"; exec \"$0\" ") +
      r.run + " 2>\"$2\"";
  TmuxSession tm({"/bin/sh", "-c", script, DUVLOG_BINARY, file.string(), errors.string()}, dir.path(),
                 {{"XDG_CONFIG_HOME", config.path().string()}});
  EXPECT_EQ(tm.WaitForExit(), r.status) << tm.Screen();
  std::string tty = ReadFileBytes(file.string() + ".tty");
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  ASSERT_TRUE(tty.starts_with("/dev/")) << tty;
  EXPECT_EQ(ReadFileBytes(errors), "duvlog: " + file.string() + ", line 2: rig-device " + tty +
                                       " is the terminal the logbook runs in\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "record.dat"));
}

INSTANTIATE_TEST_SUITE_P(EveryRedirection, OwnTerminalAsRadio,
                         ::testing::Values(Redirection{"input_redirected", "</dev/null", 1},
                                           Redirection{"input_and_output_redirected", "</dev/null >/dev/null",
                                                       1},
                                           Redirection{"output_redirected", ">/dev/null", 1},
                                           Redirection{"check_radio_with_all_redirected",
                                                       "--check-radio </dev/null >/dev/null", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duv::e2e
