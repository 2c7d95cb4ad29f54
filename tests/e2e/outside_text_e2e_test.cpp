// No text from outside the programs reaches the operator's terminal raw: callsigns and names from
// the log, a confirmation file, the country file and the settings, file names and option values
// from the command line, what the radio answers. Each is shown escaped (an escape byte as \x1B),
// as the ADIF messages show the values they quote.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "logbook_steps.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::Run;

// Clears the screen and sets the window's title, were it printed raw.
const std::string kHostile = "\x1b[2J\x1b]0;owned\x07";
// Must be kept in step with kHostile: each of its three control bytes becomes four characters (a
// backslash, x and two capital hex digits) and the printable bytes stay as they are, so 14 bytes
// show as 23 characters.
const std::string kShownHostile = "\\x1B[2J\\x1B]0;owned\\x07";

// One scratch folder serves as working folder, HOME and parent of XDG_CONFIG_HOME, which keeps the
// operator's own home out of the run and lets a row name its files relatively, as in lotw.adi.
// `dir` must stay declared before `config`, which is initialised from it.
struct Station {
  TempDir dir;
  fs::path config = dir.path() / "config" / "duvlog";
  Station() { fs::create_directories(config); }
  fs::path At(const std::string& name) const { return dir.path() / name; }
  Finished Runs(const std::vector<std::string>& argv) const {
    return Run(argv,
               {.cwd = dir.path(),
                .env = {{"HOME", dir.path().string()}, {"XDG_CONFIG_HOME", (dir.path() / "config").string()}},
                .limit = std::chrono::seconds(20)});
  }
};

struct Path {
  const char* name;
  // Runs before the program starts and writes the files it is to read; Nothing serves the rows
  // whose hostile text is on the command line alone.
  std::function<void(const Station&)> set_up;
  std::vector<std::string> argv;  // "ADIF", "AWARDS" and "LOGBOOK" stand for the programs
  std::string shown;              // what stands in the output for the hostile text
};

// GoogleTest finds this by its argument type and prints the row's name in a failure instead of the
// bytes of the struct.
void PrintTo(const Path& path, std::ostream* out) { *out << path.name; }

std::string Program(const std::string& name) {
  if (name == "ADIF") return DUVLOG_ADIF_BINARY;
  if (name == "AWARDS") return DUVLOG_AWARDS_BINARY;
  if (name == "LOGBOOK") return DUVLOG_BINARY;
  return name;
}

class OutsideText : public ::testing::TestWithParam<Path> {};

// Standard output and standard error are checked as one text, so a row need not say which of them
// carries the message. The exit status is not checked.
TEST_P(OutsideText, IsShownEscapedNeverRaw) {
  const Path& path = GetParam();
  Station st;
  path.set_up(st);
  std::vector<std::string> argv = path.argv;
  argv[0] = Program(argv[0]);
  const Finished run = st.Runs(argv);
  const std::string all = run.out + run.err;
  // The unsigned type matters: where plain char is signed, the bytes of a UTF-8 character would
  // compare as negative and fail here. A tab or a carriage return fails as well, since the newline
  // is the one control byte let through.
  for (unsigned char c : all)
    ASSERT_TRUE(c >= ' ' || c == '\n') << "byte " << int{c} << " printed raw in:\n" << all;
  // Without this a program that printed nothing, or left the hostile text out, would pass.
  EXPECT_NE(all.find(path.shown), std::string::npos) << all;
}

void Nothing(const Station&) {}

// The callsign's length is worked out from kHostile: 2 for W1 and 14 for the text make <CALL:16>,
// so the field holds all of it. A smaller number would cut the callsign short.
void ConfirmationWithHostileCall(const Station& st) {
  WriteFileBytes(st.At("record.dat"), FixtureRecord("W1AW", "FN31", "CW"));
  WriteFileBytes(st.At("lotw.adi"),
                 "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW<EOH>\n<CALL:" +
                     std::to_string(2 + kHostile.size()) + ">W1" + kHostile +
                     "<QSO_DATE:8>19940305<TIME_ON:6>090507<BAND:3>20m<MODE:2>CW"
                     "<QSL_RCVD:1>Y<EOR>\n<APP_LoTW_EOF>\n");
}

void LogWithHostileCall(const Station& st) {
  // A callsign no country has, so that the contact is counted in part and named.
  WriteFileBytes(st.At("record.dat"), FixtureRecord("\x1b[2JQ\x07", "FN31", "CW"));
}

void CountryFileWithHostileName(const Station& st) {
  WriteFileBytes(st.At("record.dat"), FixtureRecord("W1AW", "FN31", "CW"));
  WriteFileBytes(st.config / "cty.dat",
                 "United " + kHostile + ":   05:  08:  NA:   37.53:    91.67:     5.0:  K:\n    K,N,W;\n");
}

// A semicolon ends the prefix list in cty.dat, and kHostile has one of its own after the 0. The
// rows that use this file therefore look only for W\x1B[2J, which comes before it.
void CountryFileWithHostilePrefix(const Station& st) {
  WriteFileBytes(st.At("record.dat"), FixtureRecord("W1AW", "FN31", "CW"));
  WriteFileBytes(
      st.config / "cty.dat",
      "United States:   05:  08:  NA:   37.53:    91.67:     5.0:  K:\n    K,N,W" + kHostile + ";\n");
}

void RadioOnAHostileDevice(const Station& st) {
  WriteFileBytes(st.config / "duvlog.conf", "rig-model = 1\nrig-device = /tmp/" + kHostile + "\n");
}

// Here the hostile text is in the setting's name, not its value as in RadioOnAHostileDevice.
void HostileSettingsLine(const Station& st) {
  WriteFileBytes(st.config / "duvlog.conf", "rig-model = 1\nrig-" + kHostile + " = 2\n");
  WriteFileBytes(st.At("record.dat"), FixtureRecord("W1AW", "FN31", "CW"));
}

// The hostile tag has no colon and length, as an ADIF field would, and follows three well-formed
// fields of the same record.
void ImportWithHostileTag(const Station& st) {
  WriteFileBytes(
      st.At("contacts.adi"),
      "made for a test\n<EOH>\n<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1200<" + kHostile + "><EOR>\n");
}

// Rows that put kHostile in a file name or option value expect kShownHostile whole; rows that pass
// it through a parsed file look just for its first bytes. The last argument makes each row's name
// part of the test's name, so names must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryPath, OutsideText,
    ::testing::Values(
        Path{"confirm_unmatched_call",
             ConfirmationWithHostileCall,
             {"ADIF", "confirm", "lotw.adi", "--dry-run"},
             "W1\\x1B[2J"},
        Path{"awards_counted_in_part", LogWithHostileCall, {"AWARDS"}, "\\x1B[2JQ\\x07"},
        Path{"awards_entity_name", CountryFileWithHostileName, {"AWARDS"}, "United \\x1B[2J"},
        Path{"country_file_prefix", CountryFileWithHostilePrefix, {"AWARDS"}, "W\\x1B[2J"},
        Path{"export_country_file_prefix", CountryFileWithHostilePrefix, {"ADIF", "export"}, "W\\x1B[2J"},
        Path{"import_file_name", Nothing, {"ADIF", "import", "x" + kHostile + ".adi"}, "x" + kShownHostile},
        Path{"import_tag_name",
             ImportWithHostileTag,
             {"ADIF", "import", "contacts.adi", "--dry-run"},
             "<\\x1B"},
        Path{"export_log_name", Nothing, {"ADIF", "export", "--log", "r" + kHostile}, "r" + kShownHostile},
        Path{"adif_option_value", Nothing, {"ADIF", "export", "--zone", kHostile}, kShownHostile},
        Path{"adif_unknown_option", Nothing, {"ADIF", "export", "--" + kHostile}, kShownHostile},
        Path{"awards_option_value", Nothing, {"AWARDS", "--band", kHostile}, kShownHostile},
        Path{"awards_log_name", Nothing, {"AWARDS", "--log", "r" + kHostile}, "r" + kShownHostile},
        Path{"awards_picture_name",
             LogWithHostileCall,
             {"AWARDS", "--png", "/nowhere/" + kHostile + ".png"},
             "/nowhere/" + kShownHostile},
        Path{"check_radio_device", RadioOnAHostileDevice, {"LOGBOOK", "--check-radio"}, "/tmp/\\x1B[2J"},
        Path{"settings_line", HostileSettingsLine, {"LOGBOOK", "--check-radio"}, "\\x1B[2J"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duv::e2e
