// The one reader of the programs' options: a value after "=" or in the next argument, and the
// refusals each program gives alike, naming the option.
#include "core/command_option.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace duv {
namespace {

// What reading the first argument gives: the value read or the refusal, and where reading ends.
struct Reading {
  std::string value;
  std::optional<std::string> refused;
  std::size_t next = 0;
};

Reading ReadFirst(const std::vector<std::string>& args) {
  Reading reading;
  std::size_t at = 0;
  CommandOption option(args, at);
  reading.refused = option.Read(reading.value, "a file name");
  reading.next = at + 1;
  return reading;
}

TEST(CommandOption, AValueAttachedOrNextAndAnEmptyOneRefusedByName) {
  const struct {
    std::vector<std::string> args;
    const char* value;
    const char* refused;  // null: read
    std::size_t next;
  } cases[] = {
      {{"--log", "my.dat", "x"}, "my.dat", nullptr, 2},
      {{"--log=my.dat", "x"}, "my.dat", nullptr, 1},
      {{"--log=a=b"}, "a=b", nullptr, 1},
      {{"--log="}, "", "--log needs a file name", 1},
      {{"--log", ""}, "", "--log needs a file name", 2},
      {{"--log"}, "", "--log needs a file name", 1},
      {{"-o", "out.adi"}, "out.adi", nullptr, 2},
      {{"-o=out.adi"}, "", "-o=out.adi needs a file name", 1},  // only a long option takes "="
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Reading reading = ReadFirst(c.args);
    EXPECT_EQ(reading.value, c.value);
    EXPECT_EQ(reading.refused, c.refused ? std::optional<std::string>(c.refused) : std::nullopt);
    EXPECT_EQ(reading.next, c.next);
  }
}

TEST(CommandOption, ChoicesAndSwitchesRefuseAlike) {
  const auto choose = [](std::vector<std::string> args) {
    std::size_t at = 0;
    CommandOption option(args, at);
    std::string chosen;
    const auto refused = option.Choose({"local", "utc"}, chosen);
    return refused ? *refused : "chose " + chosen;
  };
  EXPECT_EQ(choose({"--zone", "utc"}), "chose utc");
  EXPECT_EQ(choose({"--zone=local"}), "chose local");
  EXPECT_EQ(choose({"--zone", "UTC"}), "--zone takes local or utc, not 'UTC'");
  EXPECT_EQ(choose({"--zone="}), "--zone takes local or utc");
  EXPECT_EQ(choose({"--zone"}), "--zone takes local or utc");

  const auto set = [](std::vector<std::string> args) {
    std::size_t at = 0;
    bool flag = false;
    const auto refused = CommandOption(args, at).Set(flag);
    return refused ? *refused : flag ? "set" : "unset";
  };
  EXPECT_EQ(set({"--dry-run"}), "set");
  EXPECT_EQ(set({"--dry-run=yes"}), "--dry-run takes no value");
  EXPECT_EQ(set({"--dry-run="}), "--dry-run takes no value");
}

// --log and --zone read alike by every program on the log: the zone noted as given, so that it
// overrides the settings file's, and any other option left to the program.
TEST(CommandOption, TheLogsOptionsAreReadAlike) {
  const auto read = [](std::vector<std::string> args) {
    std::size_t at = 0;
    CommandOption option(args, at);
    std::string log = "record.dat";
    Zone zone = Zone::Local;
    bool zone_given = false;
    std::optional<std::string> error;
    const bool ours = ReadLogOptions(option, log, zone, zone_given, error);
    return std::string(ours ? "ours" : "not ours") + " " + log + (zone == Zone::Utc ? " utc" : " local") +
           (zone_given ? " given" : "") + (error ? " / " + *error : "");
  };
  EXPECT_EQ(read({"--log=my.dat"}), "ours my.dat local");
  EXPECT_EQ(read({"--zone", "utc"}), "ours record.dat utc given");
  EXPECT_EQ(read({"--zone", "mars"}), "ours record.dat local given / --zone takes local or utc, not 'mars'");
  EXPECT_EQ(read({"--log="}), "ours record.dat local / --log needs a file name");
  EXPECT_EQ(read({"--band", "6m"}), "not ours record.dat local");
}

}  // namespace
}  // namespace duv
