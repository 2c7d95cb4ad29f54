// The typing cursor's shape in the terminals operators use, each played by the test on a
// pseudo-terminal with that terminal's TERM and its answers to what the program asks: the shape the
// cursor had before the program is the one it has after, whether the terminal reports it (xterm
// answers DECRQSS), only its description says how to restore it (st's Se), or neither (rxvt-unicode,
// whose shape is then never changed), and on the console, which has no shapes but its sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_run.h"

namespace duv::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStyleQuery = "\x1bP$q q\x1b\\";
constexpr const char* kDeviceAttributesQuery = "\x1b[c";

// DECSCUSR numbers in the output, in order.
std::vector<std::string> CursorShapesIn(const std::string& out) {
  std::vector<std::string> shapes;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    const std::size_t end = out.find_first_not_of("0123456789", at + 2);
    if (end != std::string::npos && end + 1 < out.size() && out[end] == ' ' && out[end + 1] == 'q')
      shapes.push_back(out.substr(at + 2, end - at - 2));
  }
  return shapes;
}

// The last of `sequences` that the output holds, or "" when it holds none.
std::string LastOf(const std::string& out, const std::vector<std::string>& sequences) {
  std::string last;
  std::size_t last_at = 0;
  for (const std::string& sequence : sequences) {
    const std::size_t at = out.rfind(sequence);
    if (at != std::string::npos && (last.empty() || at > last_at)) {
      last = sequence;
      last_at = at;
    }
  }
  return last;
}

struct TerminalPlayed {
  const char* term;
  std::string style_report;  // its answer to DECRQSS; empty: it gives none
  std::string device_attributes;
  std::string insert;  // the Insert key as it sends it
};

// From the main menu into the callsign's line, insert mode on and off, Ctrl+C and a key for the
// report: the whole output, once the program has ended.
std::string TypeALineAndBreak(const TerminalPlayed& terminal) {
  PtyRun run(DUVLOG_BINARY, {.env = {{"TERM", terminal.term}}});
  EXPECT_TRUE(run.started());
  if (!terminal.style_report.empty()) run.Answer(kStyleQuery, terminal.style_report);
  run.Answer(kDeviceAttributesQuery, terminal.device_attributes);
  EXPECT_TRUE(run.ReadUntil([](const std::string& out) { return Says(out, "CHOOSE YOUR OPTIONS"); }))
      << run.output();
  run.Type("11");
  EXPECT_TRUE(run.ReadUntil([](const std::string& out) { return Says(out, "Enter Call Sign ?"); }));
  run.Type("ab");
  run.Type(terminal.insert);
  run.Type("c");
  run.Type("\x1b[D");
  run.Type("x");
  EXPECT_TRUE(run.ReadUntil([](const std::string& out) { return Letters(out).ends_with("abcx"); }))
      << Letters(run.output()).substr(Letters(run.output()).size() - 200);
  run.Type("\x03");
  EXPECT_TRUE(run.ReadUntil([](const std::string& out) { return Says(out, "Hit any key"); }))
      << Letters(run.output()).substr(Letters(run.output()).size() - 300);
  // The report reads its key only after a short delay that discards what came before it.
  std::optional<int> status;
  for (int tries = 0; tries < 40 && !status; ++tries) {
    run.Type("x");
    status = run.WaitForExit(250ms);
  }
  EXPECT_EQ(status, 1);
  return run.output();
}

TEST(CursorShape, TheShapeAfterTheProgramIsTheOneBefore) {
  {
    SCOPED_TRACE("xterm reports its style, a steady underline");
    const std::string out =
        TypeALineAndBreak({"xterm-256color", "\x1bP1$r4 q\x1b\\", "\x1b[?64;1;2c", "\x1b[2~"});
    const std::vector<std::string> shapes = CursorShapesIn(out);
    ASSERT_FALSE(shapes.empty()) << out;
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), "1"), shapes.end()) << "a block for insert mode";
    EXPECT_EQ(shapes.back(), "4") << "its own style back";
  }
  {
    SCOPED_TRACE("st answers no DECRQSS: its description's reset, a steady block");
    const std::string out = TypeALineAndBreak({"st-256color", "", "\x1b[?6c", "\x1b[4h"});
    const std::vector<std::string> shapes = CursorShapesIn(out);
    ASSERT_FALSE(shapes.empty()) << out;
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), "1"), shapes.end()) << "a block for insert mode";
    EXPECT_EQ(shapes.back(), "2");
  }
  {
    SCOPED_TRACE("rxvt-unicode answers no DECRQSS and its description has no reset: no shape set");
    const std::string out = TypeALineAndBreak({"rxvt-unicode", "", "\x1b[?1;2c", "\x1b[2~"});
    EXPECT_TRUE(CursorShapesIn(out).empty()) << out;
    EXPECT_NE(out.find("\x1b[?12;25h"), std::string::npos) << "its larger cursor for insert mode";
    EXPECT_EQ(LastOf(out, {"\x1b[?12;25h", "\x1b[?12l"}), "\x1b[?12l") << "its normal cursor back";
  }
  {
    SCOPED_TRACE("the console: no shapes, not asked, its cursor sizes");
    const std::string out = TypeALineAndBreak({"linux", "", "\x1b[?6c", "\x1b[2~"});
    EXPECT_EQ(out.find(kStyleQuery), std::string::npos);
    EXPECT_TRUE(CursorShapesIn(out).empty()) << out;
    EXPECT_NE(out.find("\x1b[?8c"), std::string::npos) << "its larger cursor for insert mode";
    EXPECT_EQ(LastOf(out, {"\x1b[?8c", "\x1b[?0c"}), "\x1b[?0c") << "its normal cursor back";
  }
}

// What the operator types while the program waits for the terminal's answers is read as keys
// afterwards, in order: "1" then "2" open the Enter/Edit screen and then the editor's question.
TEST(CursorShape, KeysTypedWhileTheTerminalIsAskedAreKept) {
  PtyRun run(DUVLOG_BINARY, {.env = {{"TERM", "xterm-256color"}}});
  ASSERT_TRUE(run.started());
  run.Type("12");
  run.Answer(kStyleQuery, "\x1bP1$r2 q\x1b\\");
  run.Answer(kDeviceAttributesQuery, "\x1b[?1;2c");
  EXPECT_TRUE(run.ReadUntil([](const std::string& out) { return Says(out, "WHAT CALLSIGN?"); }))
      << Letters(run.output());
}

}  // namespace
}  // namespace duv::e2e
