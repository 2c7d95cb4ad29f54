// The Debian package, built from the build folder into a scratch folder: its name, files and
// fields, lintian's verdict, and its programs run from the unpacked tree. It is never installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/example_settings.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Package, BuildsWithItsFilesAndDependenciesPassesLintianAndRunsUnpacked) {
  const Operator op = TheOperator();
  TempDir scratch("duv-package");
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const fs::path home = scratch.path() / "home";
  fs::create_directory(home);
  GiveTo(op, home);
  const Ran made =
      RunProgram({DUVLOG_CPACK, "-G", "DEB", "--config", std::string(DUVLOG_BUILD_DIR) + "/CPackConfig.cmake",
                  "-B", scratch.path().string()},
                 scratch.path(), {{"HOME", home.string()}});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const std::string arch = Trimmed(RunProgram({"dpkg", "--print-architecture"}, "/").out);
  const fs::path deb = scratch.path() / (std::string("duvlog_") + DUVLOG_VERSION + "_" + arch + ".deb");
  ASSERT_TRUE(fs::is_regular_file(deb)) << made.out;

  // The files, all root's.
  const std::vector<std::string> listing = Lines(RunProgram({"dpkg-deb", "-c", deb.string()}, "/").out);
  for (const char* file :
       {"./usr/bin/duvlog", "./usr/bin/duvlog-adif", "./usr/bin/duvlog-awards",
        "./usr/share/man/man1/duvlog.1.gz", "./usr/share/man/man1/duvlog-adif.1.gz",
        "./usr/share/man/man1/duvlog-awards.1.gz", "./usr/share/applications/duvlog.desktop",
        "./usr/share/doc/duvlog/copyright", "./usr/share/doc/duvlog/changelog.gz",
        "./usr/share/doc/duvlog/guide.md", "./usr/share/doc/duvlog/examples/duvlog.conf",
        "./usr/lib/systemd/user/duvlog-listen.service", "./usr/libexec/duvlog/duvlog-window"}) {
    EXPECT_TRUE(std::any_of(listing.begin(), listing.end(), [&](const std::string& line) {
      return line.ends_with(std::string(" ") + file);
    })) << file;
  }
  // The developers' README stays with the sources; the operator gets the guide.
  for (const std::string& line : listing) EXPECT_EQ(line.find("README"), std::string::npos) << line;
  for (const std::string& line : listing) EXPECT_NE(line.find(" root/root "), std::string::npos) << line;

  // The fields: the dependencies found from the libraries the programs link, a long description.
  auto field = [&](const char* name) {
    return Trimmed(RunProgram({"dpkg-deb", "-f", deb.string(), name}, "/").out);
  };
  EXPECT_EQ(field("Package"), "duvlog");
  EXPECT_EQ(field("Version"), DUVLOG_VERSION);
  EXPECT_EQ(field("Architecture"), arch);
  EXPECT_EQ(field("Section"), "hamradio");
  // The helpers the manual pages send the operator to: rigctld and rigctl, lpoptions and lpstat, and
  // the shorelines of the awards map.
  EXPECT_EQ(field("Suggests"), "libhamlib-utils, cups-client, gmt-gshhg-low");
  const std::string depends = field("Depends");
  for (const char* library :
       {"libc6 (>= ", "libstdc++6 (>= ", "libncursesw6 (>= ", "libcups2 (>= ", "libasound2 (>= ",
        "libcairo2 (>= ", "libnetcdf19 (>= ", "hamradio-files", "fonts-dejavu-core"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  const std::vector<std::string> description = Lines(field("Description"));
  ASSERT_GE(description.size(), 3u);
  EXPECT_LE(description[0].size(), 80u);
  for (std::size_t i = 1; i < description.size(); ++i)
    EXPECT_TRUE(description[i].starts_with(" ")) << description[i];

  // lintian, as the operator: no error and no warning.
  const Ran lint =
      RunProgram(AsOperator(op, {"lintian", deb.string()}), scratch.path(), {{"HOME", home.string()}});
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  for (const std::string& line : Lines(lint.out + lint.err))
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;

  // Unpacked, not installed: the programs and the manual page name the release.
  const fs::path tree = scratch.path() / "tree";
  const Ran unpacked = RunProgram({"dpkg", "-x", deb.string(), tree.string()}, "/");
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  const Ran version = RunProgram({(tree / "usr/bin/duvlog").string(), "--version"}, tree);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("duvlog ") + DUVLOG_VERSION + "\n");
  const Ran adif = RunProgram({(tree / "usr/bin/duvlog-adif").string(), "--version"}, tree);
  EXPECT_EQ(adif.out, std::string("duvlog-adif ") + DUVLOG_VERSION + "\n");
  const Ran awards = RunProgram({(tree / "usr/bin/duvlog-awards").string(), "--version"}, tree);
  EXPECT_EQ(awards.out, std::string("duvlog-awards ") + DUVLOG_VERSION + "\n");
  const Ran page = RunProgram({"zcat", (tree / "usr/share/man/man1/duvlog.1.gz").string()}, tree);
  EXPECT_NE(page.out.find(std::string("\"duvlog ") + DUVLOG_VERSION + "\""), std::string::npos) << page.out;

  // The example settings file is the sources' own; taken up as its text says, the packaged program
  // reads it (a radio on rigctld, which is only opened at the new-contact form) and starts.
  const std::string example = ReadFileBytes(tree / "usr/share/doc/duvlog/examples/duvlog.conf");
  EXPECT_EQ(example, ReadFileBytes(fs::path(DUVLOG_SOURCE_DIR) / "packaging/duvlog.conf"));
  const testing::TakenUpSettings taken = testing::TakeUpSettings(example);
  EXPECT_GT(taken.settings, 0) << example;
  fs::create_directories(home / ".config/duvlog");
  WriteFileBytes(home / ".config/duvlog/duvlog.conf", taken.text);
  const fs::path errors = scratch.path() / "stderr.txt";
  TmuxSession tm(
      {"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", (tree / "usr/bin/duvlog").string(), errors.string()},
      scratch.path(), {{"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / ".config").string()}});
  EXPECT_TRUE(tm.WaitForText("CHOOSE YOUR OPTIONS")) << tm.Screen() << ReadFileBytes(errors);
  tm.SendKeys("5");
  EXPECT_EQ(tm.WaitForExit(20s), 0) << tm.Screen() << ReadFileBytes(errors);
}

}  // namespace
}  // namespace duv::e2e
