// Each fault is told by its real cause, and nothing falls back in silence: a log that is a pipe or a
// device, an ADIF file in UTF-16, a settings file that is a symlink to nothing or whose folder is a
// file, a country file of the operator's that is a symlink loop, a picture's folder that is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A scratch folder with a one-contact log in it. The members are initialised in the order they are
// declared, so dir must stay first: config and folder are both built from its path.
struct Station {
  TempDir dir;
  fs::path config = dir.path() / "config";
  fs::path folder = config / "duvlog";
  Station() {
    // Only config is made here. The duvlog folder inside it is left missing, so that one fault can
    // put a plain file at that path while others create the folder themselves.
    fs::create_directories(config);
    WriteFileBytes(dir.path() / "record.dat", FixtureRecord("W1AW", "FN31", "CW"));
  }
  fs::path At(const std::string& name) const { return dir.path() / name; }
};

// One row of the table: make spoils a freshly built Station before the program runs, and told is a
// piece of text that must appear somewhere on its standard error.
struct Fault {
  const char* name;
  std::function<void(const Station&)> make;
  std::vector<std::string> argv;  // "ADIF", "AWARDS" and "LOGBOOK" stand for the programs
  int status;
  const char* told;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Fault& f, std::ostream* out) { *out << f.name; }

class Told : public ::testing::TestWithParam<Fault> {};

// The fault is made after the station is complete and before the program starts, so a maker may
// replace the log that the constructor wrote.
TEST_P(Told, ByItsCauseWithNoSilentFallback) {
  const Fault& f = GetParam();
  Station st;
  f.make(st);
  std::vector<std::string> argv = f.argv;
  // Only the first word is swapped for a built program's path; the arguments after it are passed
  // as they stand, and relative ones such as contacts.adi are found through the working directory.
  if (argv[0] == "ADIF") argv[0] = DUVLOG_ADIF_BINARY;
  if (argv[0] == "AWARDS") argv[0] = DUVLOG_AWARDS_BINARY;
  if (argv[0] == "LOGBOOK") argv[0] = DUVLOG_BINARY;
  // HOME and XDG_CONFIG_HOME both point into the scratch folder, so the settings of whoever runs
  // the tests play no part. The limit matters most for the pipe: opening one to read blocks while
  // nobody has it open for writing.
  const Finished run = duv::testing::Run(argv, {.cwd = st.dir.path(),
                                                .env = {{"HOME", st.dir.path().string()},
                                                        {"XDG_CONFIG_HOME", st.config.string()},
                                                        {"TERM", "xterm-256color"}},
                                                .limit = std::chrono::seconds(20)});
  EXPECT_EQ(run.status, f.status) << run.err;
  EXPECT_NE(run.err.find(f.told), std::string::npos) << run.err;
}

// The regular log has to go first, because create_symlink throws when the name is already taken.
void LogIsNull(const Station& st) {
  fs::remove(st.At("record.dat"));
  fs::create_symlink("/dev/null", st.At("record.dat"));
}

void LogIsAPipe(const Station& st) {
  fs::remove(st.At("record.dat"));
  ::mkfifo(st.At("record.dat").c_str(), 0600);
}

// Builds little-endian UTF-16: the mark FF FE, then each ASCII character followed by a zero byte.
// The 17 characters become 2 + 34 = 36 bytes. The braces make a two-character string, so the zero
// is kept and does not end it.
void Utf16File(const Station& st) {
  const std::string text = "<CALL:4>W1AW<EOR>";
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  WriteFileBytes(st.At("contacts.adi"), utf16);
}

// The relative target is looked up beside the link, where no gone.conf exists. An existence check
// that follows links reports such a file as absent, which is how it could pass for having no
// settings at all.
void SettingsToNothing(const Station& st) {
  fs::create_directories(st.folder);
  fs::create_symlink("gone.conf", st.folder / "duvlog.conf");
}

void FileForTheSettingsFolder(const Station& st) { WriteFileBytes(st.folder, "not a folder"); }

// The link names itself, so resolving it ends in ELOOP, whose system text is what the table
// expects.
void CountryFileLoop(const Station& st) {
  fs::create_directories(st.folder);
  fs::create_symlink("cty.dat", st.folder / "cty.dat");
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters, digits and underscores. The picture row needs no maker: the folder gone is missing
// from every fresh station.
INSTANTIATE_TEST_SUITE_P(
    EveryFault, Told,
    ::testing::Values(
        Fault{"logbook_log_is_dev_null",
              LogIsNull,
              {"LOGBOOK"},
              1,
              "record.dat cannot be the log: it is a character device, not a regular file."},
        Fault{"logbook_log_is_a_pipe",
              LogIsAPipe,
              {"LOGBOOK"},
              1,
              "record.dat cannot be the log: it is a pipe, not a regular file."},
        Fault{"utf16_import",
              Utf16File,
              {"ADIF", "import", "contacts.adi"},
              1,
              "contacts.adi is UTF-16 text, which is not read"},
        Fault{"utf16_confirm",
              Utf16File,
              {"ADIF", "confirm", "contacts.adi"},
              1,
              "contacts.adi is UTF-16 text, which is not read"},
        Fault{"settings_symlink_to_nothing_awards",
              SettingsToNothing,
              {"AWARDS"},
              1,
              "duvlog.conf: cannot be read: it is a symlink to nothing"},
        Fault{"settings_symlink_to_nothing_export",
              SettingsToNothing,
              {"ADIF", "export"},
              1,
              "duvlog.conf: cannot be read: it is a symlink to nothing"},
        Fault{"settings_folder_is_a_file",
              FileForTheSettingsFolder,
              {"AWARDS"},
              1,
              "a part of its folder's path is a file, not a folder"},
        Fault{"settings_folder_is_a_file_check_radio",
              FileForTheSettingsFolder,
              {"LOGBOOK", "--check-radio"},
              1,
              "a part of its folder's path is a file, not a folder"},
        Fault{"country_file_loop", CountryFileLoop, {"AWARDS"}, 1, "Too many levels of symbolic links"},
        Fault{"picture_folder_missing",
              [](const Station&) {},
              {"AWARDS", "--png", "gone/map.png"},
              1,
              "cannot write gone/map.png: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duv::e2e
