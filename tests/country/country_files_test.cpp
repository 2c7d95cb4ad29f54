// Where the country file is read from, and what a missing or broken one says.
#include "country/country_files.h"

#include <gtest/gtest.h>

#include "core/fatal_error.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// The least that loads: a header of eight fields each ended by a colon, then a prefix list ended
// by ';'. The entity's name is read from here, its DXCC number from the third field of kCsv.
constexpr std::string_view kDat = "Alphaland: 5: 8: NA: 1: 2: 3: K:\n  K;\n";
constexpr std::string_view kCsv = "K,Alphaland,291,NA,5,8,1,2,3,K;\n";

// Gives the complaint, or an empty string when the table loads. An exception of another type is
// not caught and fails the test.
std::string MessageOf(const CountryFolders& folders) {
  try {
    LoadCountryTable(folders);
  } catch (const FatalError& e) {
    return e.what();
  }
  return "";
}

TEST(CountryFiles, TheSettingsFolderComesFromTheEnvironment) {
  EXPECT_EQ(CountryFoldersFrom("/x/conf", "/home/op").settings, "/x/conf/duvlog");
  // A relative configuration folder is passed over in favour of the one under home.
  EXPECT_EQ(CountryFoldersFrom("conf", "/home/op").settings, "/home/op/.config/duvlog");
  EXPECT_EQ(CountryFoldersFrom(nullptr, "/home/op").settings, "/home/op/.config/duvlog");
  // With neither variable there is no settings folder, but the packaged one still stands.
  EXPECT_FALSE(CountryFoldersFrom(nullptr, nullptr).settings);
  EXPECT_EQ(CountryFoldersFrom(nullptr, nullptr).packaged, kPackagedCountryFolder);
}

TEST(CountryFiles, EachFileInTheSettingsFolderTakesThePackagedOnesPlace) {
  TempDir own, packaged;
  WriteFileBytes(packaged / "cty.dat", "Packaged: 5: 8: NA: 1: 2: 3: K:\n  K;\n");
  WriteFileBytes(packaged / "cty.csv", kCsv);
  const CountryFolders folders{own.path(), packaged.path()};
  EXPECT_EQ(LoadCountryTable(folders).entity(0).name, "Packaged");
  EXPECT_EQ(LoadCountryTable(folders).entity(0).dxcc, 291);

  WriteFileBytes(own / "cty.dat", kDat);
  // The choice is made file by file: the operator's cty.dat is used beside the packaged cty.csv.
  EXPECT_EQ(CountryFilePath(folders, "cty.dat"), own / "cty.dat");
  EXPECT_EQ(CountryFilePath(folders, "cty.csv"), packaged / "cty.csv");
  EXPECT_EQ(LoadCountryTable(folders).entity(0).name, "Alphaland");

  // The number 7 differs from the packaged 291, so it shows which cty.csv was read.
  WriteFileBytes(own / "cty.csv", "K,Alphaland,7,NA,5,8,1,2,3,K;\n");
  EXPECT_EQ(LoadCountryTable(folders).entity(0).dxcc, 7);
}

TEST(CountryFiles, AMissingOrBrokenFileIsNamedNeverGuessed) {
  TempDir packaged;
  const CountryFolders folders{std::nullopt, packaged.path()};
  EXPECT_EQ(MessageOf(folders),
            "cannot read the country file " + (packaged / "cty.dat").string() +
                ": No such file or directory (the hamradio-files package installs it; a newer "
                "copy may go in ~/.config/duvlog/)");
  WriteFileBytes(packaged / "cty.dat", kDat);
  // With cty.dat in place, the complaint moves on to cty.csv.
  EXPECT_NE(MessageOf(folders).find((packaged / "cty.csv").string() + ": No such file"), std::string::npos);
  WriteFileBytes(packaged / "cty.csv", kCsv);
  EXPECT_EQ(MessageOf(folders), "");

  WriteFileBytes(packaged / "cty.dat", "Alphaland: 5: 8: NA: 1: 2: 3: K:\n  K\n");
  EXPECT_EQ(MessageOf(folders),
            "the country file " + (packaged / "cty.dat").string() +
                " cannot be read: cty.dat line 1: the entity's prefixes are not ended by ';'");
  // The file has to go first, as a directory cannot be created under a name in use.
  std::filesystem::remove(packaged / "cty.dat");
  std::filesystem::create_directory(packaged / "cty.dat");
  EXPECT_NE(MessageOf(folders).find("cty.dat: not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace duv
