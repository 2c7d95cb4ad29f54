// The logbook installed with `make install` into a scratch DESTDIR, run by name as an unprivileged
// operator in a fresh folder of their own; and what the install puts beside the programs: manual
// pages that render cleanly and a valid desktop entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logbook_steps.h"
#include "program_run.h"
#include "support/subprocess.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

namespace fs = std::filesystem;

// A prefix other than the default, to show that PREFIX is honoured.
constexpr const char* kPrefix = "/opt/duvlog";

// A scratch folder the operator can reach, holding the install (DESTDIR), a home and the log folder.
struct Installed {
  // Members are initialised in the order they are declared, so the paths below may build on
  // scratch, and all of them exist before the constructor body runs.
  Operator op = TheOperator();
  TempDir scratch{"duv-install"};
  fs::path root = scratch.path() / "root";
  // Joining root with an absolute path would discard root, so relative_path() first drops the
  // leading slash: /opt/duvlog becomes opt/duvlog, and the prefix is root/opt/duvlog.
  fs::path prefix = root / fs::path(kPrefix).relative_path();
  fs::path home = scratch.path() / "home";
  fs::path log = scratch.path() / "log";
  // The result is kept rather than asserted in the constructor, where a fatal assertion cannot be
  // used. Each test checks its status before relying on the installed files.
  Ran install;

  Installed() {
    // The mode becomes 0755, so another user can pass through the scratch folder and read in it
    // but cannot create anything there.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    // make runs as the user running the tests, not through AsOperator. DESTDIR goes in front of
    // PREFIX, which puts bin/duvlog at root/opt/duvlog/bin/duvlog.
    install =
        RunProgram({"make", "--no-print-directory", "-C", DUVLOG_SOURCE_DIR, "install",
                    std::string("BUILD=") + DUVLOG_BUILD_DIR, std::string("PREFIX=") + kPrefix,
                    "DESTDIR=" + root.string()},
                   // Not the flags of a make that runs the tests.
                   scratch.path(), {{"MAKEFLAGS", ""}, {"MFLAGS", ""}, {"HOME", scratch.path().string()}});
    // Just these two folders change hands; the install tree stays with the user who ran make, as a
    // system-wide install would.
    for (const fs::path& folder : {home, log}) {
      fs::create_directory(folder);
      GiveTo(op, folder);
    }
  }

  // The operator's environment: their own home and settings folders, the installed programs first
  // in PATH, and the log's times taken as UTC.
  std::map<std::string, std::string> Environment() const {
    return {{"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"PATH", (prefix / "bin").string() + ":/usr/bin:/bin"},
            {"TZ", "UTC"}};
  }
};

TEST(Installed, AnOperatorLogsAContactInAFreshFolderAndExportsIt) {
  // Declared outside the block so that the path outlives the Installed object and can be looked up
  // after its destructor has run.
  fs::path scratch;
  {
    Installed in;
    scratch = in.scratch.path();
    ASSERT_EQ(in.install.status, 0) << in.install.out << in.install.err;
    ASSERT_TRUE(fs::is_regular_file(in.prefix / "bin/duvlog")) << in.install.out;
    ASSERT_TRUE(fs::is_regular_file(in.prefix / "bin/duvlog-adif")) << in.install.out;
    if (in.op.dropped) {
      // The operator really is someone else, who can reach the folders and nothing more.
      const Ran who = RunProgram(AsOperator(in.op, {"id", "-u"}), in.log);
      // id prints the number and a newline, hence the one added to the expected text.
      ASSERT_EQ(who.out, std::to_string(in.op.uid) + "\n") << who.err;
      ASSERT_NE(in.op.uid, 0u);
    }

    // The program starts in the log folder, which is where record.dat is looked for below. Its
    // bare name is found through the PATH that Environment() sets.
    TmuxSession tm(AsOperator(in.op, {"duvlog"}), in.log, in.Environment());
    ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
    EXPECT_EQ(tm.TextAt(20, 8, 12), " 0  RECORD'S");
    // Letters are typed in lower case on purpose: the stored record checked below has them in
    // upper case.
    EnterContact(tm, {"k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "ft8", "y"});
    EXPECT_TRUE(tm.WaitForText("Saving Data....(RECORD # 1 )")) << tm.Screen();
    // Both conditions are judged on the same snapshot, so a menu still showing the old count of 0
    // does not end the wait.
    ASSERT_TRUE(tm.WaitUntil([](const std::string& screen) {
      return MenuShown(screen) && TextIn(screen, 20, 8, 12) == " 1  RECORD'S";
    })) << tm.Screen();
    tm.SendKeys("5");
    ASSERT_TRUE(tm.WaitForText(" -D.U.V.- LOG")) << tm.Screen();
    EXPECT_EQ(tm.WaitForExit(20s), 0) << tm.Screen();

    const fs::path record = in.log / "record.dat";
    struct stat info {};
    ASSERT_EQ(::stat(record.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, in.op.uid);
    // The record is 45 bytes of blank-padded fields with no line end: call 10, grid 5, date 10,
    // time 8, frequency 7, mode 4 and the final answer 1. K1ABC therefore carries five blanks and
    // 14.074 carries one.
    EXPECT_EQ(ReadFileBytes(record), "K1ABC     FN42 12-24-199421:05:0014.074 FT8 Y");
    EXPECT_EQ(fs::directory_iterator(in.log)->path().filename(), "record.dat");

    const Ran exported = RunProgram(AsOperator(in.op, {"duvlog-adif", "export"}), in.log, in.Environment());
    EXPECT_EQ(exported.status, 0) << exported.err;
    // The number in an ADIF tag is the length of its value. The date is reordered from 12-24-1994
    // to 19941224 and the time loses its colons, giving 8 and 6.
    for (const std::string field : {"<CALL:5>K1ABC", "<GRIDSQUARE:4>FN42", "<QSO_DATE:8>19941224",
                                    "<TIME_ON:6>210500", "<FREQ:6>14.074", "<MODE:3>FT8", "<QSL_RCVD:1>Y"})
      EXPECT_NE(exported.out.find(field), std::string::npos) << field << "\n" << exported.out;
    EXPECT_NE(exported.out.find(std::string(">") + DUVLOG_VERSION), std::string::npos) << exported.out;
    // The country was never typed in, so the export has to supply it.
    EXPECT_NE(exported.out.find("<COUNTRY:24>United States of America"), std::string::npos) << exported.out;

    const Ran awards = RunProgram(AsOperator(in.op, {"duvlog-awards"}), in.log, in.Environment());
    EXPECT_EQ(awards.status, 0) << awards.err;
    EXPECT_NE(awards.out.find("  291  United States of America                  1      1  confirmed\n"),
              std::string::npos)
        << awards.out;
    const Ran map =
        RunProgram(AsOperator(in.op, {"duvlog-awards", "--png", "map.png"}), in.log, in.Environment());
    EXPECT_EQ(map.status, 0) << map.err;
    // These are the first four bytes of the PNG signature. The hex escape ends at P, which is not
    // a hex digit.
    EXPECT_TRUE(ReadFileBytes(in.log / "map.png").starts_with("\x89PNG")) << map.err;
    fs::remove(in.log / "map.png");
  }
  // The scratch install goes with the test.
  EXPECT_FALSE(fs::exists(scratch));
}

TEST(Installed, ProgramsManualPagesDesktopEntryAndDocumentsInTheirFolders) {
  Installed in;
  ASSERT_EQ(in.install.status, 0) << in.install.out << in.install.err;
  for (const char* file : {"bin/duvlog", "bin/duvlog-adif", "bin/duvlog-awards", "share/man/man1/duvlog.1.gz",
                           "share/man/man1/duvlog-adif.1.gz", "share/man/man1/duvlog-awards.1.gz",
                           "share/applications/duvlog.desktop", "share/doc/duvlog/guide.md",
                           "share/doc/duvlog/examples/duvlog.conf", "share/doc/duvlog/copyright",
                           "lib/systemd/user/duvlog-listen.service"})
    EXPECT_TRUE(fs::is_regular_file(in.prefix / file)) << file;
  EXPECT_FALSE(fs::exists(in.prefix / "share/doc/duvlog/README.md"));
  // Nothing lands outside the prefix.
  for (const auto& entry : fs::directory_iterator(in.root))
    EXPECT_EQ(entry.path().filename(), "opt") << entry.path();
  EXPECT_NE(ReadFileBytes(in.prefix / "share/doc/duvlog/copyright").find("Permission is hereby granted"),
            std::string::npos);
}

struct ManualPage {
  std::string file;
  // Headings this page must have beyond those common to all three pages.
  std::vector<std::string> sections;
};

TEST(Installed, ManualPagesRenderWithoutWarningsAndHoldTheirSections) {
  Installed in;
  ASSERT_EQ(in.install.status, 0) << in.install.out << in.install.err;
  const std::vector<std::string> every = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                          "ENVIRONMENT", "FILES",    "EXAMPLES",    "SEE ALSO"};
  const std::vector<ManualPage> pages = {
      {"duvlog.1.gz", {"SCREENS AND KEYS", "THE LOG FILE", "SHARING THE LOG", "PRINTER", "RADIO", "SOUND"}},
      {"duvlog-adif.1.gz", {"COMMANDS"}},
      {"duvlog-awards.1.gz", {"THE TABLES", "THE MAP"}},
  };
  for (const ManualPage& page : pages) {
    SCOPED_TRACE(page.file);
    const std::string path = (in.prefix / "share/man/man1" / page.file).string();
    const Ran lint = RunProgram({"mandoc", "-T", "lint", "-W", "style", path}, in.scratch.path());
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
    EXPECT_EQ(lint.out + lint.err, "");
    const Ran groff =
        RunProgram({"sh", "-c", "zcat \"$0\" | groff -ww -z -man -Tutf8", path}, in.scratch.path());
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.err, "");
    std::map<std::string, std::string> env = in.Environment();
    env.insert({{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LC_ALL", "C.UTF-8"}});
    const Ran man = RunProgram({"man", "--warnings", "-l", path}, in.scratch.path(), env);
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    std::vector<std::string> sections = every;
    sections.insert(sections.end(), page.sections.begin(), page.sections.end());
    for (const std::string& section : sections)
      EXPECT_NE(man.out.find("\n" + section + "\n"), std::string::npos) << section << "\n" << man.out;
    // The release shows in the page's footer.
    EXPECT_NE(man.out.find(std::string("duvlog ") + DUVLOG_VERSION), std::string::npos) << man.out;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The desktop entry's own lines: the command it runs, and whether it runs it in a terminal.
struct DesktopEntry {
  std::string exec;
  bool terminal = false;
};
DesktopEntry ReadDesktopEntry(const fs::path& file) {
  DesktopEntry entry;
  for (const std::string& line : Lines(ReadFileBytes(file))) {
    if (line.starts_with("Exec=")) entry.exec = line.substr(5);
    if (line == "Terminal=true") entry.terminal = true;
  }
  return entry;
}

TEST(Installed, DesktopEntryIsValidAndOpensTheLogbooksWindow) {
  Installed in;
  ASSERT_EQ(in.install.status, 0) << in.install.out << in.install.err;
  const fs::path entry = in.prefix / "share/applications/duvlog.desktop";
  const Ran check = RunProgram({"desktop-file-validate", entry.string()}, in.scratch.path());
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out + check.err, "");
  const std::string text = ReadFileBytes(entry);
  // It opens its own window, through the launcher installed beside the programs.
  const std::string launcher = std::string(kPrefix) + "/libexec/duvlog/duvlog-window";
  for (const std::string& line :
       {std::string("\nType=Application\n"), "\nExec=" + launcher + "\n", std::string("\nTerminal=false\n")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_TRUE(fs::is_regular_file(in.root / fs::path(launcher).relative_path()));
  EXPECT_NE(text.find("\nCategories="), std::string::npos);
  EXPECT_NE(text.substr(text.find("\nCategories=")).find("HamRadio;"), std::string::npos) << text;
}

// An X server of the test's own (Xvfb), on the first free display, stopped with the test.
class PrivateDisplay {
 public:
  explicit PrivateDisplay(const fs::path& folder) {
    const fs::path number = folder / "display";
    pid_ =
        testing::Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-ac"},
                       {.output = number, .new_session = true});
    const auto deadline = std::chrono::steady_clock::now() + kDefaultWait;
    while (std::chrono::steady_clock::now() < deadline && pid_ > 0) {
      // Its complaints about displays other servers hold come first, in the same file; a line
      // counts once it is whole.
      const std::string text = fs::exists(number) ? ReadFileBytes(number) : "";
      for (const std::string& line : Lines(text.substr(0, text.rfind('\n') + 1)))
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) display_ = ":" + line;
      if (!display_.empty()) break;
      std::this_thread::sleep_for(20ms);
    }
  }
  ~PrivateDisplay() {
    if (pid_ > 0) testing::Stop(pid_);
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A terminal Debian may offer as x-terminal-emulator: the test's name for it, and the program the
// alternative points at.
struct DesktopTerminal {
  const char* name;
  const char* program;
};
void PrintTo(const DesktopTerminal& terminal, std::ostream* out) { *out << terminal.program; }

class DesktopWindow : public ::testing::TestWithParam<DesktopTerminal> {};

// Opens the logbook from the desktop as the entry says, in `terminal` as the desktop's terminal at
// its default size, and sends it the operator's keys, each step one xdotool command ("type" or
// "key" and its arguments), typed ahead: every key goes to the screen it was typed for. The contact
// they enter is saved: `saved` is how its record begins. Then 5 quits, which closes the window.
void EnterAContactInTheDesktopsWindow(const DesktopTerminal& terminal,
                                      const std::vector<std::vector<std::string>>& steps,
                                      const std::string& saved) {
  Installed in;
  ASSERT_EQ(in.install.status, 0) << in.install.out << in.install.err;
  PrivateDisplay display(in.scratch.path());
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  // The desktop's terminal: x-terminal-emulator, the terminal itself.
  const fs::path terminals = in.scratch.path() / "terminals";
  fs::create_directory(terminals);
  fs::create_symlink(terminal.program, terminals / "x-terminal-emulator");
  const DesktopEntry entry = ReadDesktopEntry(in.prefix / "share/applications/duvlog.desktop");
  ASSERT_FALSE(entry.exec.empty());
  std::map<std::string, std::string> env = in.Environment();
  env["PATH"] = terminals.string() + ":" + env["PATH"];
  env["DISPLAY"] = display.name();
  env["LANG"] = "C.UTF-8";
  // A desktop starts the entry in the operator's home, in a terminal when the entry asks for one;
  // a command named by its path is found where the scratch install put it.
  const std::string program =
      entry.exec.starts_with("/") ? (in.root / fs::path(entry.exec).relative_path()).string() : entry.exec;
  const std::string command = (entry.terminal ? "exec x-terminal-emulator -e " : "exec ") + program;
  const pid_t started =
      testing::Spawn(AsOperator(in.op, {"sh", "-c", "cd \"$1\" && " + command, "sh", in.home.string()}),
                     {.env = env, .output = in.scratch.path() / "window-output", .new_session = true});
  ASSERT_GT(started, 0);
  // Each step of the way executes the next, so the window is the started process's own.
  const std::map<std::string, std::string> x{{"DISPLAY", display.name()}};
  const Ran found =
      RunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(started)},
                 in.scratch.path(), x, 20s);
  ASSERT_EQ(found.status, 0) << "no window\n" << ReadFileBytes(in.scratch.path() / "window-output");
  const std::string window = Lines(found.out).front();
  EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, in.scratch.path(), x).status, 0);
  for (const std::vector<std::string>& step : steps) {
    std::vector<std::string> argv{"xdotool", step.front(), "--delay", "40"};
    argv.insert(argv.end(), step.begin() + 1, step.end());
    EXPECT_EQ(RunProgram(argv, in.scratch.path(), x).status, 0) << step.front() << " " << step.back();
  }
  const fs::path record = in.home / "record.dat";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline &&
         (!fs::exists(record) || ReadFileBytes(record).size() < kRecordBytes))
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(record)) << "the logbook did not start in the home folder";
  EXPECT_EQ(ReadFileBytes(record).substr(0, saved.size()), saved);
  // Quitting closes the window.
  EXPECT_EQ(RunProgram({"xdotool", "type", "5"}, in.scratch.path(), x).status, 0);
  EXPECT_EQ(testing::Reap(started, std::chrono::steady_clock::now() + 20s), 0);
}

// Started from the desktop in the terminal at its default size (80x24 for most), the logbook opens
// on its main menu, so the operator's keys enter a contact at once; behind a request to enlarge the
// window they would be dropped (xterm and st ignore it).
TEST_P(DesktopWindow, TheDesktopEntryOpensOnTheMainMenuAtTheTerminalsDefaultSize) {
  EnterAContactInTheDesktopsWindow(GetParam(), {{"type", "11k1abc\nfn42\n\n\n14.074\nft8\ny\n"}},
                                   "K1ABC     FN42 ");
}

// Home, Delete, Insert, Right and Ctrl+End pressed in the terminal itself edit the call sign alike
// in each, whatever forms it sends for them with the keypad in numeric mode, as the logbook keeps it
// (st's own: ESC [ P, ESC [ 4 h, ESC [ J).
TEST_P(DesktopWindow, TheEditingKeysEditATypedLineAlike) {
  EnterAContactInTheDesktopsWindow(GetParam(),
                                   {{"type", "11w1abc"},
                                    {"key", "Home", "Delete", "Insert"},
                                    {"type", "k"},
                                    {"key", "Right", "Right", "ctrl+End"},
                                    {"type", "z\nfn42\n\n\n14.074\nft8\ny\n"}},
                                   "K1AZ      FN42 ");
}

INSTANTIATE_TEST_SUITE_P(Installed, DesktopWindow,
                         ::testing::Values(DesktopTerminal{"xterm", "/usr/bin/xterm"},
                                           DesktopTerminal{"rxvt_unicode", "/usr/bin/urxvt"},
                                           DesktopTerminal{"st", "/usr/bin/stterm"},
                                           DesktopTerminal{"sakura", "/usr/bin/sakura"},
                                           DesktopTerminal{"konsole", "/usr/bin/konsole"}),
                         [](const ::testing::TestParamInfo<DesktopTerminal>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace duv::e2e
