// The tools never write over what they read: no picture, export or standard output lands on the log
// (by its name, a symlink or a hard link), a picture replaces its file only whole, and a log that is a
// pipe, a device, an ADIF file or a picture is refused at once, with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logbook_steps.h"
#include "logstore/contact_record.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::Run;

const std::string kLog = FixtureRecord("W1AW", "FN31", "CW") + FixtureRecord("K2XYZ", "FN20", "FT8");
const std::string kContacts =
    "made for a test\n<EOH>\n<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1200<EOR>\n";
const std::string kLotwReport =
    "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW<EOH>\n"
    "<CALL:4>W1AW<QSO_DATE:8>19940305<TIME_ON:6>090507<BAND:3>20m<MODE:2>CW<QSL_RCVD:1>Y<EOR>\n"
    "<APP_LoTW_EOF>\n";

// A station folder with the log, an .adi file of contacts and a LoTW report, and settings of its own.
struct Station {
  TempDir dir;
  fs::path log = dir.path() / "record.dat";
  Station() {
    WriteFileBytes(log, kLog);
    WriteFileBytes(dir.path() / "contacts.adi", kContacts);
    WriteFileBytes(dir.path() / "lotw.adi", kLotwReport);
    fs::create_directories(dir.path() / "config" / "duvlog");
    WriteFileBytes(dir.path() / "config" / "duvlog" / "duvlog.conf", "# the station's settings\n");
    ::symlink("record.dat", (dir.path() / "link").c_str());
    ::link(log.c_str(), (dir.path() / "hard").c_str());
  }
  // A shell line run in the folder, so that standard output can be sent where a slip would send it.
  Finished Shell(const std::string& line) const {
    return Run({"sh", "-c", line}, {.cwd = dir.path(),
                                    .env = {{"HOME", dir.path().string()},
                                            {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                            {"ADIF", DUVLOG_ADIF_BINARY},
                                            {"AWARDS", DUVLOG_AWARDS_BINARY}},
                                    .limit = std::chrono::seconds(20)});
  }
};

struct Slip {
  const char* name;
  const char* line;     // $ADIF and $AWARDS are the tools
  const char* message;  // in what the tool says
};

void PrintTo(const Slip& slip, std::ostream* out) { *out << slip.name; }

class OutputOverTheLog : public ::testing::TestWithParam<Slip> {};

TEST_P(OutputOverTheLog, IsRefusedAndTheLogStaysAsItWas) {
  const Slip& slip = GetParam();
  Station st;
  const Finished run = st.Shell(slip.line);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(slip.message), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, OutputOverTheLog,
    ::testing::Values(
        Slip{"png_by_name", "exec \"$AWARDS\" --png record.dat", "record.dat is the log itself"},
        Slip{"pdf_by_symlink", "exec \"$AWARDS\" --pdf link", "link is the log itself"},
        Slip{"svg_by_hard_link", "exec \"$AWARDS\" --svg hard", "hard is the log itself"},
        Slip{"awards_tables_appended", "exec \"$AWARDS\" >> record.dat", "standard output is the log itself"},
        Slip{"export_appended", "exec \"$ADIF\" export >> link", "standard output is the log itself"},
        Slip{"export_by_hard_link", "exec \"$ADIF\" export -o hard", "hard is the log itself"},
        Slip{"import_account_appended", "exec \"$ADIF\" import contacts.adi >> hard",
             "standard output is the log itself"},
        Slip{"confirm_account_appended", "exec \"$ADIF\" confirm lotw.adi >> record.dat",
             "standard output is the log itself"},
        Slip{"picture_over_the_file_read", "exec \"$AWARDS\" --png config/duvlog/duvlog.conf",
             "which this run reads"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureFile, ReplacesItsFileWholeAndLeavesOtherNamesOfTheOldOneAlone) {
  Station st;
  // The old picture has a second name: a picture written into the old file would change it too.
  WriteFileBytes(st.dir.path() / "old.png", "the old picture");
  ::link((st.dir.path() / "old.png").c_str(), (st.dir.path() / "map.png").c_str());
  const Finished run = st.Shell("exec \"$AWARDS\" --png map.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(st.dir.path() / "old.png"), "the old picture");
  EXPECT_TRUE(ReadFileBytes(st.dir.path() / "map.png").starts_with("\x89PNG"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(st.dir.path()))
    if (entry.path().filename().string().starts_with(".")) left.push_back(entry.path().filename());
  EXPECT_TRUE(left.empty()) << left.front();
}

struct NotALog {
  const char* name;
  const char* line;
  const char* message;
};

void PrintTo(const NotALog& c, std::ostream* out) { *out << c.name; }

class LogThatIsNoLog : public ::testing::TestWithParam<NotALog> {};

// Each run is bounded by the shell line's own 20 s: a tool that waited on the pipe would be killed.
TEST_P(LogThatIsNoLog, IsRefusedByNameAtOnceAndNothingIsWritten) {
  const NotALog& c = GetParam();
  Station st;
  ASSERT_EQ(::mkfifo((st.dir.path() / "fifo").c_str(), 0600), 0);
  WriteFileBytes(st.dir.path() / "g2.adi", kContacts);
  WriteFileBytes(st.dir.path() / "map.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x'));
  WriteFileBytes(st.dir.path() / "cut.dat", kLog + "W1AW");
  const auto started = std::chrono::steady_clock::now();
  const Finished run = st.Shell(c.line);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFileBytes(st.dir.path() / "g2.adi"), kContacts);
  EXPECT_EQ(ReadFileBytes(st.dir.path() / "cut.dat"), kLog + "W1AW");
  EXPECT_EQ(ReadFileBytes(st.log), kLog);
}

INSTANTIATE_TEST_SUITE_P(
    EveryTool, LogThatIsNoLog,
    ::testing::Values(
        NotALog{"awards_on_a_pipe", "exec \"$AWARDS\" --log fifo", "fifo cannot be the log: it is a pipe"},
        NotALog{"export_on_a_pipe", "exec \"$ADIF\" export --log fifo",
                "fifo cannot be the log: it is a pipe"},
        NotALog{"dry_import_on_a_pipe", "exec \"$ADIF\" import contacts.adi --dry-run --log fifo",
                "fifo cannot be the log: it is a pipe"},
        NotALog{"dry_confirm_on_a_pipe", "exec \"$ADIF\" confirm lotw.adi --dry-run --log fifo",
                "fifo cannot be the log: it is a pipe"},
        NotALog{"awards_on_dev_zero", "exec \"$AWARDS\" --log /dev/zero",
                "/dev/zero cannot be the log: it is a character device"},
        NotALog{"import_into_an_adif_file", "exec \"$ADIF\" import contacts.adi --log g2.adi",
                "g2.adi cannot be the log"},
        NotALog{"export_of_a_picture", "exec \"$ADIF\" export --log map.png",
                "map.png cannot be the log: it does not begin with a record"}),
    [](const auto& info) { return std::string(info.param.name); });

// A piece of a record after the whole ones is what a writer killed in the middle of an append
// leaves: the tools that write take the log as it is, and the next append writes over the piece.
TEST(LogCutInARecord, IsTakenByTheWritersAndItsPieceWrittenOver) {
  Station st;
  WriteFileBytes(st.log, kLog + "W1AW");
  const Finished confirm = st.Shell("exec \"$ADIF\" confirm lotw.adi");
  ASSERT_EQ(confirm.status, 0) << confirm.err;
  const Finished import = st.Shell("exec \"$ADIF\" import contacts.adi");
  ASSERT_EQ(import.status, 0) << import.err;
  const std::string log = ReadFileBytes(st.log);
  ASSERT_EQ(log.size(), 3 * kRecordSize) << log;
  EXPECT_EQ(log.substr(0, 10), "W1AW      ");
  EXPECT_EQ(log.substr(kRecordSize, kRecordSize), kLog.substr(kRecordSize));
  EXPECT_EQ(log.substr(2 * kRecordSize, 10), "DL1AB     ");
}

}  // namespace
}  // namespace duv::e2e
