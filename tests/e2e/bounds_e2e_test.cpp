// Hostile files cost the tools little memory and are refused by name past a bound: a record of more
// fields than any contact, a country file's prefix longer than any call, and a value of half a GiB
// read under a memory limit the value itself would break.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "logbook_steps.h"
#include "support/subprocess.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Finished;

struct Station {
  TempDir dir;
  fs::path config = dir.path() / "config";
  Station() {
    fs::create_directories(config / "duvlog");
    WriteFileBytes(dir.path() / "record.dat", FixtureRecord("W1AW", "FN31", "CW"));
  }
};

struct Hostile {
  const char* name;
  std::function<void(const Station&)> make;
  const char* line;  // a shell line; $ADIF and $AWARDS are the tools
  int status;
  const char* told;
};

void PrintTo(const Hostile& h, std::ostream* out) { *out << h.name; }

class HostileFile : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, IsRefusedByNameOrReadInLittleMemory) {
  const Hostile& h = GetParam();
  Station st;
  h.make(st);
  const Finished run =
      duv::testing::Run({"sh", "-c", h.line}, {.cwd = st.dir.path(),
                                               .env = {{"HOME", st.dir.path().string()},
                                                       {"XDG_CONFIG_HOME", st.config.string()},
                                                       {"ADIF", DUVLOG_ADIF_BINARY},
                                                       {"AWARDS", DUVLOG_AWARDS_BINARY}},
                                               .limit = std::chrono::seconds(30),
                                               .error_into_output = true});
  EXPECT_EQ(run.status, h.status) << run.out;
  EXPECT_NE(run.out.find(h.told), std::string::npos) << run.out;
  EXPECT_EQ(ReadFileBytes(st.dir.path() / "record.dat"), FixtureRecord("W1AW", "FN31", "CW"));
}

std::string ManyFields(std::size_t n) {
  std::string text = "made for a test\n<EOH>\n<CALL:4>W1AW<QSO_DATE:8>19940305<TIME_ON:4>0905";
  for (std::size_t i = 0; i < n; ++i) text += "<A:0>";
  return text + "<EOR>\n";
}

void FieldsPastTheBound(const Station& st) { WriteFileBytes(st.dir.path() / "fields.adi", ManyFields(5000)); }

// Half a GiB of zero bytes, a hole of a sparse file: no disk, but every byte to be read.
void HugeValue(const Station& st) {
  const fs::path file = st.dir.path() / "value.adi";
  const std::size_t length = std::size_t{512} << 20;
  WriteFileBytes(file, "made for a test\n<EOH>\n<CALL:4>K2XYZ<QSO_DATE:8>19940305<TIME_ON:4>0905<NOTES:" +
                           std::to_string(length) + ">");
  fs::resize_file(file, fs::file_size(file) + length);
  const std::string end = "<EOR>\n";
  std::FILE* out = std::fopen(file.c_str(), "ab");
  ASSERT_NE(out, nullptr);
  std::fwrite(end.data(), 1, end.size(), out);
  std::fclose(out);
}

void LongPrefix(const Station& st) {
  WriteFileBytes(st.config / "duvlog" / "cty.dat",
                 "United States:   05:  08:  NA:   37.53:    91.67:     5.0:  K:\n    K,N," +
                     std::string(std::size_t{1} << 20, 'W') + ";\n");
}

INSTANTIATE_TEST_SUITE_P(
    EveryBound, HostileFile,
    ::testing::Values(Hostile{"import_of_too_many_fields", FieldsPastTheBound,
                              "exec \"$ADIF\" import fields.adi", 1,
                              "fields.adi: record 1 at byte 22: the record has more than 4096 fields"},
                      Hostile{"confirm_of_too_many_fields", FieldsPastTheBound,
                              "exec \"$ADIF\" confirm fields.adi", 1, "the record has more than 4096 fields"},
                      Hostile{"half_a_gib_value_in_300_mb", HugeValue,
                              "ulimit -v 300000 && exec \"$ADIF\" import value.adi --dry-run", 0,
                              "1 contact would be added"},
                      Hostile{"awards_long_prefix", LongPrefix, "exec \"$AWARDS\"", 1,
                              "a prefix or call of 1048576 bytes, longer than any"},
                      Hostile{"export_long_prefix", LongPrefix, "exec \"$ADIF\" export >/dev/null", 2,
                              "a prefix or call of 1048576 bytes, longer than any"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duv::e2e
