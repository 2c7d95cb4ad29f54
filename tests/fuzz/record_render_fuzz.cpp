// Any 45 bytes stored as a contact, shown on the callsign search's record card, on the editor's
// card and as a line of the screen listing (one of them an input, a 46th byte or the input's length
// choosing): at every key the program waits for, each cell of the screen goes to the terminal as a printable
// character (with a UTF-8 locale, and as ASCII or line drawing without one), and the plain-text copy of the
// screen holds no control byte but its colour escapes and line ends. The record's bytes themselves must be on
// the card.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "context/context.h"
#include "core/cp437.h"
#include "entry/edit_by_callsign.h"
#include "listing/list_whole_log.h"
#include "logstore/log_store.h"
#include "screen/console.h"
#include "screen/printer_stream.h"
#include "search/find_by_callsign.h"
#include "support/headless.h"
#include "terminal_text/cell_glyph.h"
#include "terminal_text/screen_text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool PrintableCodePoint(char32_t c) {
  return !IsControl(c) && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

// The text with its SGR escapes ("ESC [ digits and semicolons m") and CR LF line ends taken out.
std::string WithoutEscapesAndLineEnds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find_first_not_of("0123456789;", i + 2);
      Check(end != std::string::npos && text[end] == 'm');
      i = end;
    } else if (text.compare(i, 2, "\r\n") == 0) {
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Decodes UTF-8, aborting on a malformed sequence or a control character.
void CheckUtf8Printable(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    Check(length > 0 && i + length <= text.size());
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      Check((next & 0xC0) == 0x80);
      c = (c << 6) | (next & 0x3F);
    }
    Check(PrintableCodePoint(c));
    i += static_cast<std::size_t>(length);
  }
}

// Whether each cell byte goes to the terminal as a printable character, with and without UTF-8.
const std::array<bool, 256>& PrintableBytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> ok{};
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      const duv::TerminalGlyph plain = duv::GlyphForCell(byte, false);
      const bool plain_ok =
          plain.kind == duv::TerminalGlyph::Kind::Ascii
              ? plain.ch >= 0x20 && plain.ch < 0x7F
              : plain.kind == duv::TerminalGlyph::Kind::LineDrawing && plain.ch > 0x20 && plain.ch < 0x7F;
      ok[b] = plain_ok && PrintableCodePoint(duv::Cp437ToUnicode(byte));
    }
    return ok;
  }();
  return table;
}

void CheckCells(const duv::Grid& grid) {
  for (const auto& row : grid)
    for (const duv::Cell& cell : row) Check(PrintableBytes()[cell.ch]);
}

// The plain-text copy of the screen the program leaves in the terminal when it ends.
void CheckScreenText(const duv::Grid& grid) {
  CheckUtf8Printable(WithoutEscapesAndLineEnds(duv::ScreenText(grid, true)));
  for (char c : WithoutEscapesAndLineEnds(duv::ScreenText(grid, false))) Check(c >= 0x20 && c < 0x7F);
}

// Looks at the whole screen each time it is shown: the console shows it before every wait for a
// key, and only when it has changed, so that a screen polled for a key many times is looked at once.
class CheckingDisplay : public duv::HeadlessDisplay {
 public:
  void Render(const duv::Grid& grid, const duv::CursorState& cursor) override {
    CheckCells(grid);
    HeadlessDisplay::Render(grid, cursor);
  }
};

class CheckingKeyboard : public duv::ScriptedKeyboard {
 public:
  using ScriptedKeyboard::ScriptedKeyboard;
  std::string NextKey(std::chrono::milliseconds wait) override {
    if (on_wait) on_wait();
    return ScriptedKeyboard::NextKey(wait);
  }
  std::function<void()> on_wait;
};

// One log store for the whole run, opened again for each input: its read-ahead block is made once,
// not for every input (half a MiB a time, where the fuzzer would spend most of its time).
duv::LogStore& SharedLog() {
  static duv::LogStore log;
  return log;
}

struct Station {
  explicit Station(const std::filesystem::path& log_path) {
    keyboard.idle_polls_allowed = 0;
    log.CloseLog();
    log.OpenLog(log_path.string());
  }
  duv::ManualClock clock;
  CheckingDisplay display;
  CheckingKeyboard keyboard{&clock};
  duv::RecordingSpeaker speaker{&clock};
  duv::CapturedPrinter printer_device;
  duv::Console console{duv::Devices{display, keyboard, clock, speaker}};
  duv::LogStore& log = SharedLog();
  duv::PrinterStream printer{printer_device};
  duv::Context ctx{console, log, printer};
};

std::string_view CellBytes(const duv::Console& con, int row, int column, std::size_t length) {
  static std::string text;
  text = con.RowText(row).substr(static_cast<std::size_t>(column - 1), length);
  return text;
}

// The run's scratch folder, removed when the fuzzer exits.
struct ScratchDir {
  ScratchDir()
      : path(std::filesystem::temp_directory_path() / ("duvlog-record-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& LogPath() {
  static const ScratchDir dir;
  static const std::filesystem::path path = dir.path / "record.dat";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string record(reinterpret_cast<const char*>(data), size < 45 ? size : 45);
  record.resize(45, ' ');
  std::ofstream(LogPath(), std::ios::binary | std::ios::trunc) << record;
  // One screen an input: the byte after the record chooses it, or, for a shorter input, its length.
  const int only = static_cast<int>(size > 45 ? data[45] % 3 : size % 3);

  if (only == 0) {  // the record card of the callsign search: the empty key finds every contact
    Station st(LogPath());
    bool card_seen = false;
    st.keyboard.on_wait = [&] {
      // The card stays as it is while the key is waited for: it is looked at once.
      if (card_seen || st.console.RowText(21).find("Press any key to continue...") == std::string::npos)
        return;
      card_seen = true;
      Check(CellBytes(st.console, 10, 38, 10) == record.substr(0, 10));
      Check(CellBytes(st.console, 16, 39, 1) == record.substr(44, 1));
      CheckScreenText(st.console.grid());
    };
    st.keyboard.Type("\rxN\r");
    duv::FindByCallsign(st.ctx);
    Check(card_seen);
  }
  if (only == 1) {  // the editor's card, left with "X"
    Station st(LogPath());
    bool card_seen = false;
    st.keyboard.on_wait = [&] {
      // The card stays as it is while the key is waited for: it is looked at once.
      if (card_seen || st.console.RowText(21).find("'E'dit  'N'ext  e'X'it") == std::string::npos) return;
      card_seen = true;
      Check(CellBytes(st.console, 8, 39, 10) == record.substr(0, 10));
      CheckScreenText(st.console.grid());
    };
    st.keyboard.Type("\rX");
    duv::EditByCallsign(st.ctx);
    Check(card_seen);
  }
  if (only == 2) {  // the screen listing's line
    Station st(LogPath());
    bool line_seen = false;
    st.keyboard.on_wait = [&] {
      if (line_seen || st.console.RowText(4).find("PRESS 'C' TO CONTINUE") == std::string::npos) return;
      line_seen = true;
      Check(CellBytes(st.console, 3, 3, 10) == record.substr(0, 10));
      CheckScreenText(st.console.grid());
    };
    st.keyboard.Type("SC");
    duv::ListWholeLog(st.ctx);
    Check(line_seen);
  }
  return 0;
}
