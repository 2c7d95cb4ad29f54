/*
 * Runs the new-contact form from end to end against a scripted keyboard, a hand-driven clock and a
 * headless display, then checks the bytes in the log file and the cells on the screen. A test
 * queues all its keys before it calls the form. If they answer every prompt the form returns after
 * its save; if they run out it throws ScriptExhausted, which the screen tests use to stop at a
 * chosen prompt. Further cases put a radio behind the MHz and mode lines, or a second process in
 * the way of the save.
 */
#include "entry/new_contact_form.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "logstore/log_locks.h"
#include "logstore/log_store.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::TestStation;

// One line per answer, each ended by Enter.
void Answer(TestStation& st, std::initializer_list<std::string_view> answers) {
  for (std::string_view answer : answers) {
    st.keyboard.Type(answer);
    st.keyboard.Type("\r");
  }
}

// The calls run OLD1, OLD2 and so on, so a record that moved or was written over shows in a
// comparison. Zero gives an empty log.
std::string Records(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += RecordBytes("OLD" + std::to_string(i), "AA00", "01-01-1990");
  return bytes;
}

// Rows count from 1, as on the console, while the grid counts from 0. Only the characters are
// taken; colours need CellAt.
std::string RowOf(const Grid& grid, int row) {
  std::string text;
  for (const Cell& cell : grid[row - 1]) text += static_cast<char>(cell.ch);
  return text;
}

TEST(NewContactForm, StoresEveryAnswerUpperCased) {
  TestStation st;
  Answer(st, {"k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "ft8", "y"});
  NewContactForm(st.ctx);
  // Fields stand side by side with no separator, padded with blanks: 10 + 5 + 10 + 8 + 7 + 4 + 1 =
  // 45 bytes. A full field such as the time runs straight into the next.
  EXPECT_EQ(st.LogBytes(), "K1ABC     FN42 12-24-199421:05:0014.074 FT8 Y");
  EXPECT_EQ(st.log.RecordCount(), 1);
}

TEST(NewContactForm, CutsEachAnswerToItsField) {
  TestStation st;
  // Each answer is longer than its field and keeps its start: ten characters of the date, seven of
  // 144.1740, four of psk31. The form of a date or time is not checked, so "9 o'clock pm" is
  // stored as its first eight characters.
  Answer(st, {"ab1cdefghijk", "fn42ab", "1994/03/05 x", "9 o'clock pm", "144.1740", "psk31", "yes"});
  NewContactForm(st.ctx);
  EXPECT_EQ(st.LogBytes(),
            RecordBytes("AB1CDEFGHI", "FN42A", "1994/03/05", "9 O'CLOC", "144.174", "PSK3", "Y"));
}

TEST(NewContactForm, KeepsCodePage437LettersAsTheyAre) {
  TestStation st;
  // Byte 0x82 is an accented small e in that code page. It has a capital there too, but only plain
  // ASCII letters are raised.
  Answer(st, {"f\x82x", "", "", "", "", "r\x82t", ""});
  NewContactForm(st.ctx);
  EXPECT_EQ(st.LogBytes(), RecordBytes("F\x82X", "", "03-05-1994", "09:05:07", "", "R\x82T"));
}

TEST(NewContactForm, EmptyAnswersStoreBlanksOrTodaysDateAndTime) {
  TestStation st;
  // The seconds are rounded, not cut: 2.6 is stored as 03.
  st.clock.SetCalendar(2024, 11, 9, 7, 3, 2.6);
  Answer(st, {"w1aw", "", "", "", "", "", ""});
  NewContactForm(st.ctx);
  // Blanks for grid (5), MHz (7), mode (4) and mark (1).
  EXPECT_EQ(st.LogBytes(), "W1AW           11-09-202407:03:03            ");
}

// Every key takes `step` of the clock's time, so the defaults read when the empty answer comes
// can differ from the ones offered in the prompt.
class SlowTypist : public Keyboard {
 public:
  SlowTypist(ScriptedKeyboard& keys, ManualClock& clock, std::chrono::seconds step)
      : keys_(keys), clock_(clock), step_(step) {}
  std::string NextKey(std::chrono::milliseconds wait) override {
    std::string key = keys_.NextKey(wait);
    // An empty string means that no key came, so it costs no step. The clock moves before the form
    // sees the key, so a default read on Enter already includes that Enter's own step.
    if (!key.empty()) clock_.Advance(step_);
    return key;
  }
  void DiscardPending() override { keys_.DiscardPending(); }

 private:
  ScriptedKeyboard& keys_;
  ManualClock& clock_;
  std::chrono::seconds step_;
};

TEST(NewContactForm, DefaultsAreReadWhenTheEmptyAnswerIsGiven) {
  TestStation st;
  st.clock.SetCalendar(1994, 3, 5, 23, 59, 35);
  SlowTypist typist(st.keyboard, st.clock, std::chrono::seconds(4));
  // A second console on the same display, with the slow typist as its keyboard. The context below
  // pairs it with the station's own log.
  Console console{Devices{st.display, typist, st.clock, st.speaker}};
  console.SetColor(7, 1);
  console.ClearScreen();
  Context ctx{console, st.log, st.printer};
  // Six keys (24 s) pass before the date prompt, midnight during its answer.
  Answer(st, {"w1aw", "", "", ""});
  EXPECT_THROW(NewContactForm(ctx), ScriptExhausted);
  // The prompt is 35 characters, so 37 from column 19 also take in the first two digits of the
  // answer. The offered date stays as it was drawn, though the answer turns out to be the next
  // day.
  EXPECT_EQ(console.RowText(8).substr(18, 37), "Enter Date (ENTER FOR 03-05-1994)? 03") << console.Dump();
  // The clock stood at 23:59:59 when the date was asked; the Enter's four seconds bring it to
  // 00:00:03 on the 6th.
  EXPECT_EQ(console.RowText(8).substr(53, 10), "03-06-1994");
  EXPECT_EQ(console.RowText(13).substr(18, 33), "Enter Time (ENTER FOR 00:00:03)? ");
  EXPECT_EQ(console.RowText(13).substr(51, 8), "00:00:07");
}

TEST(NewContactForm, DrawsItsPanelsPromptsAndAnswersInPlace) {
  TestStation st;
  st.console.SetColor(7, 1);
  st.console.ClearScreen();
  Answer(st, {"k1abc", "fn42", "", "", "14.074", "ft8"});
  EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);  // waiting for the confirmation mark
  // Typed answers stay in lower case on the screen; only the stored record is upper-cased. An
  // empty date or time answer is replaced on the screen by the value taken.
  const std::tuple<int, int, std::string> texts[] = {
      {3, 7, "Enter Call Sign ? k1abc "},
      {3, 44, "Enter Grid Square ? fn42 "},
      {8, 19, "Enter Date (ENTER FOR 03-05-1994)? 03-05-1994 "},
      {13, 19, "Enter Time (ENTER FOR 09:05:07)? 09:05:07 "},
      {18, 17, "Enter Mhz ? 14.074 "},
      {18, 47, "Enter Mode ? ft8 "},
      {23, 35, "CONFIRMED? "},
  };
  for (const auto& [row, column, text] : texts)
    EXPECT_EQ(st.TextAt(row, column, static_cast<int>(text.size())), text) << st.Screen();

  // Colour 7 on 4 marks a panel, against the 7 on 1 set for the rest of the screen.
  const Cell frame_corner{201, 7, false, 4};
  const std::tuple<int, int> corners[] = {{2, 5}, {2, 42}, {7, 17}, {12, 17}, {17, 15}, {17, 45}, {22, 33}};
  for (const auto& [row, column] : corners) EXPECT_EQ(st.console.CellAt(row, column), frame_corner) << row;
  EXPECT_EQ(st.console.CellAt(3, 25), (Cell{'k', 7, false, 4}));   // answers in the panel's colours
  EXPECT_EQ(st.console.CellAt(25, 40), (Cell{219, 0, false, 4}));  // the last panel's shadow, on row 25

  const CursorState& cursor = st.display.last_cursor;
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 23);
  // The prompt starts in column 35 and takes 11 cells, so the mark is typed at 46.
  EXPECT_EQ(cursor.column, 46);
}

TEST(NewContactForm, AsksForTheCallsignAgainUntilOneIsTyped) {
  TestStation st;
  st.console.SetColor(7, 1);
  st.console.ClearScreen();
  // An answer of blanks alone counts as none. The prompt is asked again in the same place, with
  // the cursor back at 7 + 18 = 25.
  Answer(st, {"", "   "});
  EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);
  EXPECT_EQ(st.TextAt(3, 7, 18), "Enter Call Sign ? ") << st.Screen();
  EXPECT_EQ(st.display.last_cursor.row, 3);
  EXPECT_EQ(st.display.last_cursor.column, 25);
  EXPECT_EQ(st.console.CellAt(2, 42), (Cell{' ', 7, false, 1}));  // the grid panel is not drawn yet

  TestStation next;
  // Two refused callsigns, then one answer for each of the seven prompts. Asking again must leave
  // no trace in the record and make no sound.
  Answer(next, {"", "   ", "k1abc", "fn42", "", "", "", "", ""});
  NewContactForm(next.ctx);
  EXPECT_EQ(next.LogBytes(), RecordBytes("K1ABC", "FN42", "03-05-1994", "09:05:07"));
  EXPECT_EQ(next.display.bells, 0);
  EXPECT_TRUE(next.speaker.tones.empty());
}

TEST(NewContactForm, AppendsAfterTheWholeRecordsAndShowsTheNumber) {
  struct Case {
    std::string log;
    long long number;
    std::size_t kept;  // bytes of the old file that stay
  };
  // The number is the count of whole records plus one. In the last case the file has 100 bytes,
  // which is two records and 10 bytes over, so the new record starts at byte 90 and the file ends
  // at 135.
  const Case cases[] = {
      {"", 1, 0},
      {Records(1), 2, 45},
      {Records(7), 8, 315},
      {Records(2) + "0123456789", 3, 90},  // the partial record is written over
  };
  for (const Case& c : cases) {
    TestStation st(c.log);
    Answer(st, {"k1abc", "", "", "", "", "", ""});
    NewContactForm(st.ctx);
    std::string bytes = st.LogBytes();
    ASSERT_EQ(bytes.size(), c.number * 45) << c.number;
    EXPECT_EQ(bytes.substr(0, c.kept), c.log.substr(0, c.kept));
    EXPECT_EQ(bytes.substr(c.kept), RecordBytes("K1ABC", "", "03-05-1994", "09:05:07"));
    EXPECT_EQ(st.log.RecordCount(), c.number);

    // The notice is the last frame shown, during the one-second pause; then the screen is cleared.
    std::string notice = "Saving Data....(RECORD # " + std::to_string(c.number) + " )";
    EXPECT_EQ(RowOf(st.display.last_grid, 1), notice + std::string(80 - notice.size(), ' '));
    EXPECT_EQ(st.display.last_grid[0][0], (Cell{'S', 7, false, 1}));
    ASSERT_FALSE(st.clock.sleeps.empty());
    EXPECT_EQ(st.clock.sleeps.back(), std::chrono::seconds(1));
    // Row reads the console, while last_grid is what the display was last given. That is why the
    // console can be blank while the last frame still holds the notice.
    EXPECT_EQ(st.Row(1), std::string(80, ' '));
    EXPECT_EQ(st.console.CellAt(25, 80), (Cell{' ', 7, false, 1}));
  }
}

// Notes what the log file held each time a frame with the saving notice reached the screen.
class NoticeWitness : public Display {
 public:
  explicit NoticeWitness(std::filesystem::path log) : log_(std::move(log)) {}
  void Render(const Grid& grid, const CursorState&) override {
    // The file is read by its path and not through the log store, so a record still held in memory
    // would not count as saved.
    if (RowOf(grid, 1).starts_with("Saving Data")) log_at_notice.push_back(testing::ReadFileBytes(log_));
  }
  void Bell() override {}

  std::vector<std::string> log_at_notice;

 private:
  std::filesystem::path log_;
};

// A kill the moment the notice shows must not lose the contact the operator was told was saved.
TEST(NewContactForm, TheSavingNoticeIsShownOnlyOnceTheRecordIsInTheFile) {
  TestStation st(Records(2));
  NoticeWitness witness(st.log_path);
  Console console{Devices{witness, st.keyboard, st.clock, st.speaker}};
  Context ctx{console, st.log, st.printer};
  Answer(st, {"k1abc", "", "", "", "", "", ""});
  NewContactForm(ctx);
  ASSERT_FALSE(witness.log_at_notice.empty()) << "the notice never reached the screen";
  // The first sighting is the one that matters: a later frame could show the record even if the
  // notice had come too early.
  EXPECT_EQ(witness.log_at_notice.front(), Records(2) + RecordBytes("K1ABC", "", "03-05-1994", "09:05:07"));
}

TEST(NewContactForm, OverwritesEveryFieldOfTheRecordReadBefore) {
  TestStation st(RecordBytes("OLDCALL", "AB12", "01-01-1990", "01:02:03", "7.0", "CW", "Y"));
  // Brings a full record into the store before the form runs. Without blanks written over the
  // unanswered fields, its 7.0, CW and Y could turn up in the new contact.
  st.log.ReadContact(1);
  Answer(st, {"k1abc", "", "", "", "", "", ""});
  NewContactForm(st.ctx);
  EXPECT_EQ(st.LogBytes().substr(45), RecordBytes("K1ABC", "", "03-05-1994", "09:05:07"));
}

TEST(NewContactForm, CtrlCWritesNothing) {
  TestStation st(Records(2));
  // The break comes in the middle of the grid answer, when the callsign has already been accepted.
  st.keyboard.Type("k1abc\rfn4\x03");
  EXPECT_THROW(NewContactForm(st.ctx), BreakRequested);
  EXPECT_EQ(st.LogBytes(), Records(2));
  EXPECT_EQ(st.log.RecordCount(), 2);
}

TEST(NewContactForm, ARefusedAnswerIsAskedAgainBelow) {
  TestStation st;
  st.console.SetColor(7, 1);
  st.console.ClearScreen();
  // The comma makes the answer unacceptable. The message goes to row 5 and a bare "? " to row 6,
  // both from column 1, and the second answer is typed there; the grid panel then appears in its
  // usual place.
  Answer(st, {"k1abc, w1aw", "k1abc"});
  EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);
  EXPECT_EQ(st.TextAt(5, 1, 15), "Redo from start") << st.Screen();
  EXPECT_EQ(st.TextAt(6, 1, 8), "? k1abc ");
  EXPECT_EQ(st.TextAt(3, 44, 20), "Enter Grid Square ? ");
}

// The form with a radio set up: the MHz and mode lines start out holding what it says.
struct WithRadio : TestStation {
  WithRadio() {
    // The context points at this object's own radio, so the station has to stay where it was
    // built.
    ctx.radio = &radio;
    console.SetColor(7, 1);
    console.ClearScreen();
  }
  std::chrono::milliseconds Elapsed(Clock::Monotonic since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.MonotonicNow() - since);
  }
};

TEST(NewContactFormWithRadio, OfferedLinesAreStoredAsTheyStandWhenEnterIsPressed) {
  struct Case {
    double hz;
    const char* radio_mode;
    std::vector<std::string> mhz_and_mode_keys;  // typed on the offered lines, then Enter each
    const char* mhz;                             // as stored
    const char* mode;
  };
  // Frequencies are offered in MHz without trailing zeros: 7'074'500 Hz gives 7.0745. Keys edit
  // the end of the offered text: backspace and 5 turn 14.074 into 14.075, and 12 makes 14.07412,
  // cut to seven characters. Escape empties the line before ft8; its literal is split because f
  // would otherwise be read as part of the hex escape. PKTUSB and a frequency of 0 offer nothing.
  const Case cases[] = {
      {14'074'000, "USB", {"", ""}, "14.074 ", "USB "},
      {7'074'500, "CWR", {"", ""}, "7.0745 ", "CW  "},
      {10'368'100'000, "FM", {"", ""}, "10368.1", "FM  "},
      {14'074'000, "PKTUSB", {"", "ft8"}, "14.074 ", "FT8 "},
      {14'074'000,
       "USB",
       {"\b5",
        "\x1b"
        "ft8"},
       "14.075 ",
       "FT8 "},
      {14'074'000, "RTTY", {"12", ""}, "14.0741", "RTTY"},
      {0, "USB", {"", ""}, "       ", "USB "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hz) + " " + c.radio_mode);
    WithRadio st;
    st.radio.frequency_hz = c.hz;
    st.radio.mode = c.radio_mode;
    Answer(st, {"k1abc", "fn42", "12-24-1994", "21:05:00"});
    Answer(st, {c.mhz_and_mode_keys[0], c.mhz_and_mode_keys[1], "y"});
    NewContactForm(st.ctx);
    EXPECT_EQ(st.LogBytes(), std::string("K1ABC     FN42 12-24-199421:05:00") + c.mhz + c.mode + "Y");
    // One question for each line, in the order of the prompts.
    ASSERT_EQ(st.radio.questions.size(), 2u);
    EXPECT_EQ(st.radio.questions[0].what, "frequency");
    EXPECT_EQ(st.radio.questions[1].what, "mode");
    for (const auto& question : st.radio.questions)
      EXPECT_EQ(question.within, std::chrono::milliseconds(300));
  }
}

TEST(NewContactFormWithRadio, TheOfferedTextStandsInTheLinesCellsWithTheCursorAfterIt) {
  WithRadio st;
  st.radio.frequency_hz = 144'300'000;
  st.radio.mode = "FM";
  Answer(st, {"k1abc", "fn42", "", ""});
  EXPECT_THROW(NewContactForm(st.ctx), ScriptExhausted);  // waiting on the MHz line
  // The line has 11 cells between prompt and frame. The offer starts in column 17 + 12 = 29 and
  // takes five, which puts the cursor at 34.
  EXPECT_EQ(st.TextAt(18, 17, 24), "Enter Mhz ? 144.3      \xba") << st.Screen();
  EXPECT_EQ(st.console.CellAt(18, 29), (Cell{'1', 7, false, 4}));
  EXPECT_EQ(st.display.last_cursor.row, 18);
  EXPECT_EQ(st.display.last_cursor.column, 34);
  EXPECT_TRUE(st.display.last_cursor.visible);
  ASSERT_EQ(st.radio.questions.size(), 1u);  // the mode is asked only once its prompt is shown

  WithRadio next;
  next.radio.frequency_hz = 144'300'000;
  next.radio.mode = "FM";
  Answer(next, {"k1abc", "fn42", "", "", ""});
  EXPECT_THROW(NewContactForm(next.ctx), ScriptExhausted);  // waiting on the mode line
  EXPECT_EQ(next.TextAt(18, 47, 19), "Enter Mode ? FM   \xba") << next.Screen();
  EXPECT_EQ(next.display.last_cursor.column, 62);
}

// Records what the screen showed when each question was asked.
class WatchedRadio : public Radio {
 public:
  explicit WatchedRadio(HeadlessDisplay& display) : display_(display) {}
  std::optional<double> FrequencyHz(std::chrono::milliseconds) override {
    shown.push_back(Row(18));
    return 14'074'000;
  }
  std::optional<std::string> Mode(std::chrono::milliseconds) override {
    shown.push_back(Row(18));
    return "USB";
  }
  std::vector<std::string> shown;

 private:
  // Reads the frame the display last received, so a prompt drawn in the console but not yet shown
  // would be missed.
  std::string Row(int row) const { return RowOf(display_.last_grid, row); }
  HeadlessDisplay& display_;
};

TEST(NewContactFormWithRadio, ThePromptIsOnTheScreenBeforeTheRadioIsAsked) {
  WithRadio st;
  WatchedRadio watched(st.display);
  st.ctx.radio = &watched;
  Answer(st, {"k1abc", "", "", "", "", "", ""});
  NewContactForm(st.ctx);
  ASSERT_EQ(watched.shown.size(), 2u);
  // The question mark is still blank while the radio is being asked; it is there once the line can
  // be typed on.
  EXPECT_EQ(watched.shown[0].substr(16, 12), "Enter Mhz   ");
  EXPECT_EQ(watched.shown[1].substr(16, 18), "Enter Mhz ? 14.074");
  EXPECT_EQ(watched.shown[1].substr(46, 13), "Enter Mode   ");
}

TEST(NewContactFormWithRadio, ARadioThatDoesNotAnswerCostsEachLineTheBoundAndLeavesItEmpty) {
  for (bool set_up : {false, true}) {
    SCOPED_TRACE(set_up ? "radio silent" : "no radio");
    WithRadio st;
    if (!set_up) st.ctx.radio = nullptr;
    st.radio.frequency_hz = 14'074'000;
    st.radio.mode = "USB";
    // The radio has values to give but stays silent, so anything on the two lines would have come
    // from somewhere other than an answer.
    st.radio.answers = false;
    Answer(st, {"k1abc", "", "12-24-1994", "21:05:00", "", "", ""});
    const Clock::Monotonic start = st.clock.MonotonicNow();
    NewContactForm(st.ctx);
    // One second of the saving notice, and the bound for each of the two lines.
    EXPECT_EQ(st.Elapsed(start), std::chrono::milliseconds(set_up ? 1600 : 1000));
    EXPECT_EQ(st.LogBytes(), RecordBytes("K1ABC", "", "12-24-1994", "21:05:00", "", "", ""));
    EXPECT_EQ(st.radio.questions.size(), set_up ? 2u : 0u);
  }
}

// Another program holds the log's end past the save's deadline: the operator is asked, and the
// contact typed is saved once the holder lets go, or given up only when the operator says so.
TEST(NewContactForm, ASaveHeldUpPastItsDeadlineAsksWhetherToKeepWaiting) {
  for (const bool keep_waiting : {true, false}) {
    SCOPED_TRACE(keep_waiting ? "kept waiting" : "given up");
    TestStation st(Records(1));
    // Shorter than the 450 ms the holder lives, so the first deadline passes while the end of the
    // log is still held.
    st.log.SetSaveDeadline(std::chrono::milliseconds(300));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The holder is a separate process, forked before this one starts its thread. The child never
    // leaves its block, so it cannot run on into the rest of the test.
    const pid_t holder = ::fork();
    if (holder == 0) {
      const int fd = ::open(st.log_path.c_str(), O_RDWR);
      HeldLock tail;
      TakeTail(fd, LogWriter::kImport, true, {}, tail);
      (void)!::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    char got;
    // Waits for the child's byte, which is written only after it has the lock. Otherwise the save
    // could get in first and no question would be asked.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // Killing the holder is what frees the lock, since the system drops a dead process's file
    // locks. These are real milliseconds, not the station's clock.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(450));
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    });
    // The deadline passes at 300 ms and the holder dies at 450, so one Y should be enough; the
    // others are spare for a slow machine.
    Answer(st, {"k1abc", "fn42", "12-24-1994", "21:05:00", "14.074", "ft8", "y"});
    // One answer a deadline, for as long as the holder lives.
    Answer(st, keep_waiting ? std::initializer_list<std::string_view>{"Y", "Y", "Y", "Y"}
                            : std::initializer_list<std::string_view>{"N"});
    NewContactForm(st.ctx);
    release.join();
    const std::string saved = RecordBytes("K1ABC", "FN42", "12-24-1994", "21:05:00", "14.074", "FT8", "Y");
    // Giving up leaves the old log as it was, with no part of the contact in it.
    EXPECT_EQ(st.LogBytes(), keep_waiting ? Records(1) + saved : Records(1));
    EXPECT_EQ(st.log.RecordCount(), keep_waiting ? 2 : 1);
  }
}

}  // namespace
}  // namespace duv
