/*
 * Checks key decoding at two levels: DecodeKey turns a single curses event into a key string,
 * nothing, or a refusal, while KeyDecoder holds raw escape bytes until they form a key, break off
 * or are flushed. FeedAll drives the decoder and returns its keys as text made by Show. A decoder
 * keeps its held bytes between calls, so in the tests that reuse one the steps depend on their
 * order.
 */
#include "platform/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace duv {
namespace {

// The flag keeps two number ranges apart: the same integer can be a character or a curses key
// code.
InputEvent Char(int ch) { return {false, ch}; }
InputEvent Code(int code) { return {true, code}; }

// Bytes are printed as decimal numbers so that control and zero bytes stay readable in a failure
// message. The loop variable is unsigned, so "\x82" gives "130 " and not a negative number.
std::string Show(const std::string& key) {
  std::string out;
  for (unsigned char c : key) out += std::to_string(c) + " ";
  return out;
}

TEST(DecodeKey, OrdinaryKeysAreOneByte) {
  // Several events share one key: '\r', '\n' and KEY_ENTER all give "\r", and 8, 127 and
  // KEY_BACKSPACE all give "\b". Characters above ASCII come out as their code page byte, so 0xE9
  // becomes 0x82.
  const std::pair<InputEvent, std::string> cases[] = {
      {Char('a'), "a"},       {Char('Z'), "Z"},       {Char('5'), "5"},   {Char(' '), " "},
      {Char('\r'), "\r"},     {Char('\n'), "\r"},     {Code(KEY_ENTER), "\r"},
      {Char(27), "\x1b"},     {Char(8), "\b"},        {Char(127), "\b"},  {Code(KEY_BACKSPACE), "\b"},
      {Char('\t'), "\t"},     {Char(3), "\x03"},      {Char('~'), "~"},
      {Char(0x00E9), "\x82"},  // é
      {Char(0x00C7), "\x80"},  // Ç
      {Char(0x00A3), "\x9C"},  // £
      {Char(0x00A0), "\xFF"},  // no-break space
  };
  for (const auto& [event, key] : cases) {
    DecodedKey got = DecodeKey(event);
    EXPECT_EQ(got.key, key) << "event " << event.value;
    EXPECT_FALSE(got.refused);
  }
}

TEST(DecodeKey, ExtendedKeysAreZeroAndScanCode) {
  // Made-up values for the codes a terminal assigns at run time. They lie above the range of
  // curses' own KEY_ constants, so they cannot collide with the other rows. Their positions
  // matter: the first must give 115, the third 119 and the fourth 117.
  TerminalKeyCodes codes{600, 601, 602, 603, 604, 605};
  const std::pair<int, int> cases[] = {
      {KEY_UP, 72},     {KEY_DOWN, 80},   {KEY_LEFT, 75},   {KEY_RIGHT, 77},  {KEY_HOME, 71},
      {KEY_END, 79},    {KEY_PPAGE, 73},  {KEY_NPAGE, 81},  {KEY_IC, 82},     {KEY_DC, 83},
      {KEY_F(1), 59},   {KEY_F(5), 63},   {KEY_F(10), 68},  {KEY_F(11), 133}, {KEY_F(12), 134},
      {KEY_A1, 71},     {KEY_C3, 81},     {KEY_BTAB, 15},
      {600, 115},       {601, 116},       {602, 119},       {603, 117},       {604, 141}, {605, 145},
  };
  for (auto [code, scan_code] : cases)
    EXPECT_EQ(Show(DecodeKey(Code(code), codes).key), Show(ExtendedKey(scan_code))) << "code " << code;
}

TEST(DecodeKey, WhatIsNotAKeyGivesNothing) {
  // These are ignored, not refused: the key is empty and the refused flag stays clear.
  for (InputEvent event : {Code(KEY_MOUSE), Code(KEY_F(13)), Code(KEY_RESIZE), Char(0)}) {
    DecodedKey got = DecodeKey(event);
    EXPECT_TRUE(got.key.empty()) << event.value;
    EXPECT_FALSE(got.refused);
  }
  // Unset terminal key codes (0) match nothing.
  EXPECT_TRUE(DecodeKey(Code(0)).key.empty());
}

TEST(DecodeKey, CharactersTheCodePageLacksAreRefused) {
  // Among them the glyphs of the control bytes: typing a note sign must not press Enter.
  for (int ch : {0x20AC, 0x00E3, 0x1F600, 0x266A, 0x263A, 0x2302, 0x0085}) {
    // The flag tells a typed character that has no byte from an event that is no key at all. In
    // the PC code page the note sign 0x266A is the glyph of byte 0x0D, which is why a plain table
    // lookup would turn it into Enter.
    DecodedKey got = DecodeKey(Char(ch));
    EXPECT_TRUE(got.key.empty()) << ch;
    EXPECT_TRUE(got.refused) << ch;
  }
}

// The decoder is taken by reference so that a sequence can be split over several calls. Without
// the flush, bytes still held stay in the decoder for the next call.
std::vector<std::string> FeedAll(KeyDecoder& decoder, const std::vector<InputEvent>& events, bool flush) {
  std::vector<std::string> keys;
  for (InputEvent e : events)
    for (const auto& k : decoder.Feed(e)) keys.push_back(Show(k.key));
  if (flush)
    for (const auto& k : decoder.Flush()) keys.push_back(Show(k.key));
  return keys;
}

std::vector<InputEvent> Chars(std::string_view text) {
  std::vector<InputEvent> events;
  for (unsigned char c : text) events.push_back(Char(c));
  return events;
}

TEST(KeyDecoder, RawEscapeSequences) {
  // Different terminals spell one key differently: "[H", "OH", "[1~" and "[7~" all give 71. The
  // number after the semicolon is the modifier: 5 (Ctrl) selects another scan code, 115 for left,
  // while 2 (Shift) falls back to the plain arrow's 75.
  const std::pair<std::string_view, int> cases[] = {
      {"\x1b[1;5D", 115}, {"\x1b[1;5C", 116}, {"\x1b[1;5F", 117}, {"\x1b[1;5H", 119},
      {"\x1b[1;5A", 141}, {"\x1b[1;5B", 145}, {"\x1b[A", 72},     {"\x1b[D", 75},
      {"\x1b[1;2D", 75},  {"\x1b[1;3C", 77},  {"\x1b[H", 71},     {"\x1b[F", 79},
      {"\x1bOA", 72},     {"\x1bOH", 71},     {"\x1bOP", 59},     {"\x1bOS", 62},
      {"\x1bOd", 115},    {"\x1b[2~", 82},    {"\x1b[3~", 83},    {"\x1b[5~", 73},
      {"\x1b[6~", 81},    {"\x1b[1~", 71},    {"\x1b[4~", 79},    {"\x1b[7~", 71},
      {"\x1b[8~", 79},    {"\x1b[1;5~", 119}, {"\x1b[4;5~", 117}, {"\x1b[5;5~", 132},
      {"\x1b[11~", 59},   {"\x1b[15~", 63},   {"\x1b[17~", 64},   {"\x1b[21~", 68},
      {"\x1b[23~", 133},  {"\x1b[24~", 134},  {"\x1b[Z", 15},
  };
  for (auto [sequence, scan_code] : cases) {
    KeyDecoder decoder;
    auto keys = FeedAll(decoder, Chars(sequence), false);
    // No flush was made, so the final byte alone must have completed the sequence.
    EXPECT_FALSE(decoder.pending()) << Show(std::string(sequence));
    ASSERT_EQ(keys.size(), 1u) << Show(std::string(sequence));
    EXPECT_EQ(keys[0], Show(ExtendedKey(scan_code))) << Show(std::string(sequence));
  }
}

TEST(KeyDecoder, EscapeOnItsOwnAndBeforeOtherKeys) {
  KeyDecoder decoder;
  EXPECT_TRUE(FeedAll(decoder, {Char(27)}, false).empty());
  // A lone Escape may be the start of a sequence, so it is held until another event or the flush
  // settles it.
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(FeedAll(decoder, {}, true), std::vector<std::string>{Show("\x1b")});
  EXPECT_FALSE(decoder.pending());

  // Escape, then a letter: both keys, in order.
  EXPECT_EQ(FeedAll(decoder, {Char(27), Char('x')}, false), (std::vector<std::string>{Show("\x1b"), Show("x")}));
  // Escape twice: the first is a key at once, the second waits for the flush.
  EXPECT_EQ(FeedAll(decoder, {Char(27), Char(27)}, false), std::vector<std::string>{Show("\x1b")});
  EXPECT_EQ(FeedAll(decoder, {}, true), std::vector<std::string>{Show("\x1b")});
  // Escape before a key curses decoded itself.
  EXPECT_EQ(FeedAll(decoder, {Char(27), Code(KEY_UP)}, false),
            (std::vector<std::string>{Show("\x1b"), Show(ExtendedKey(72))}));
  // Escape and a bracket typed quickly, then nothing more.
  EXPECT_EQ(FeedAll(decoder, Chars("\x1b["), true), (std::vector<std::string>{Show("\x1b"), Show("[")}));
}

TEST(KeyDecoder, BrokenOrUnknownSequencesTypeNothing) {
  KeyDecoder decoder;
  // Unknown final byte.
  EXPECT_TRUE(FeedAll(decoder, Chars("\x1b[99~"), false).empty());
  EXPECT_TRUE(FeedAll(decoder, Chars("\x1b[1;5X"), false).empty());
  // Unfinished and flushed.
  EXPECT_TRUE(FeedAll(decoder, Chars("\x1b[1;5"), true).empty());
  // Interrupted by a key curses decoded: the sequence is dropped, the key kept.
  EXPECT_EQ(FeedAll(decoder, {Char(27), Char('['), Char('1'), Code(KEY_DC)}, false),
            std::vector<std::string>{Show(ExtendedKey(83))});
  // An endless parameter run is dropped and decoding carries on.
  auto events = Chars("\x1b[" + std::string(40, '1'));
  // The letter is expected to vanish together with the 40 digits, not to be typed.
  events.push_back(Char('a'));
  EXPECT_TRUE(FeedAll(decoder, events, false).empty());
  // Puts the decoder in a known state, so the plain text below cannot be taken as the rest of the
  // dropped run.
  decoder.Reset();
  EXPECT_FALSE(decoder.pending());
  // Plain text after it all decodes as typed.
  EXPECT_EQ(FeedAll(decoder, Chars("ok"), false), (std::vector<std::string>{Show("o"), Show("k")}));
}

}  // namespace
}  // namespace duv
