// Any 45 bytes stored as a contact, shown on the callsign search's record card, on the editor's
// card and as a line of the screen listing (one of them an input, a 46th byte or the input's length
// choosing): at every key the program waits for, each cell of the screen goes to the terminal as a printable
// character (with a UTF-8 locale, and as ASCII or line drawing without one), and the plain-text copy of the
// screen holds no control byte but its colour escapes and line ends. The record's bytes themselves must be on
// the card.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

// The checks' own code is not what is explored: its branches and comparisons are not fed to the
// fuzzer (which would count a new path through a check as new ground), and it costs the run little.
#define NOT_EXPLORED __attribute__((no_sanitize("coverage")))

NOT_EXPLORED void Check(bool ok) {
  if (!ok) std::abort();
}

NOT_EXPLORED bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

NOT_EXPLORED bool PrintableCodePoint(char32_t c) {
  return !IsControl(c) && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

// Where the SGR escape ("ESC [ digits and semicolons m") that starts at `at` ends.
NOT_EXPLORED std::size_t EscapeEnd(const char* text, std::size_t size, std::size_t at) {
  std::size_t end = at + 2;
  while (end < size && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
  Check(end < size && text[end] == 'm');
  return end;
}

// Whether the byte at `at` begins an SGR escape or a CR LF line end: those are passed over.
NOT_EXPLORED bool EscapeOrLineEnd(const char* text, std::size_t size, std::size_t at) {
  return at + 1 < size &&
         ((text[at] == '\033' && text[at + 1] == '[') || (text[at] == '\r' && text[at + 1] == '\n'));
}

// The text, its escapes and line ends passed over, is UTF-8 of printable characters only: aborts on
// a malformed sequence or a control character.
NOT_EXPLORED void CheckUtf8Printable(const std::string& text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  int missing = 0;  // continuation bytes still to come
  char32_t c = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (EscapeOrLineEnd(bytes, size, i)) {
      i = bytes[i] == '\r' ? i + 1 : EscapeEnd(bytes, size, i);
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (missing > 0) {
      Check((byte & 0xC0) == 0x80);
      c = (c << 6) | (byte & 0x3F);
      --missing;
    } else {
      const int length = byte < 0x80         ? 1
                         : (byte >> 5) == 6  ? 2
                         : (byte >> 4) == 14 ? 3
                         : (byte >> 3) == 30 ? 4
                                             : 0;
      Check(length > 0);
      c = byte & (0x7F >> (length == 1 ? 0 : length));
      missing = length - 1;
    }
    if (missing == 0) Check(PrintableCodePoint(c));
  }
  Check(missing == 0);
}

// The same for the text without UTF-8: printable ASCII only.
NOT_EXPLORED void CheckPrintableAscii(const std::string& text) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (EscapeOrLineEnd(bytes, size, i)) {
      i = bytes[i] == '\r' ? i + 1 : EscapeEnd(bytes, size, i);
      continue;
    }
    Check(bytes[i] >= 0x20 && bytes[i] < 0x7F);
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

NOT_EXPLORED void CheckCells(const duv::Grid& grid) {
  const std::array<bool, 256>& printable = PrintableBytes();
  for (const auto& row : grid)
    for (const duv::Cell& cell : row) Check(printable[cell.ch]);
}

// The plain-text copy of the screen the program leaves in the terminal when it ends.
NOT_EXPLORED void CheckScreenText(const duv::Grid& grid) {
  static const duv::PlainGlyphs no_glyphs;  // a terminal with no line drawing and ASCII alone
  CheckUtf8Printable(duv::ScreenText(grid, true, no_glyphs));
  CheckPrintableAscii(duv::ScreenText(grid, false, no_glyphs));
}

// Looks at the whole screen each time it is shown: the console shows it before every wait for a
// key, and only when it has changed, so that a screen polled for a key many times is looked at once.
class CheckingDisplay : public duv::HeadlessDisplay {
 public:
  NOT_EXPLORED void Render(const duv::Grid& grid, const duv::CursorState& cursor) override {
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

// The log holds the one record of the input: written over the one before in place, the file kept
// open for the whole run, so that no input pays for creating and cutting a file.
void WriteTheRecord(const std::string& record) {
  static const int fd = ::open(LogPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  Check(fd >= 0);
  Check(::pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()));
  struct stat st {};
  Check(::fstat(fd, &st) == 0);
  if (st.st_size != static_cast<off_t>(record.size()))
    Check(::ftruncate(fd, static_cast<off_t>(record.size())) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string record(reinterpret_cast<const char*>(data), size < 45 ? size : 45);
  record.resize(45, ' ');
  WriteTheRecord(record);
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
