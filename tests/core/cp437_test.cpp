/*
 * Checks the mapping between the 256 CP437 byte values and Unicode in both directions, and the
 * UTF-8 written from it. Byte to character must work for every byte and give something printable.
 * Character to byte gives an empty result for what the set lacks, but takes a few look-alike
 * characters for the byte they resemble. The round trip holds for every byte except 0, which
 * shares the blank with byte 32.
 */
#include "core/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace duv {
namespace {

// Covers the C0 range, DEL and the C1 range, so 0x7F to 0x9F count as controls as well as
// everything below the blank.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

TEST(Cp437, EveryByteShowsAsAPrintableCharacter) {
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsControl(Cp437ToUnicode(static_cast<std::uint8_t>(b)))) << b;
}

TEST(Cp437, KnownGlyphs) {
  // Bytes 0 and 32 both show as a blank, but 255 is the no-break space, a character of its own,
  // which lets it come back as 255.
  const std::pair<int, char32_t> cases[] = {
      {0, U' '},        {1, U'\u263A'},   {13, U'\u266A'},  {27, U'\u2190'},  {32, U' '},
      {65, U'A'},       {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {130, U'\u00E9'},
      {156, U'\u00A3'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'}, {188, U'\u255D'},
      {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'}, {219, U'\u2588'}, {225, U'\u00DF'},
      {227, U'\u03C0'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (auto [byte, cp] : cases)
    EXPECT_EQ(std::uint32_t{Cp437ToUnicode(static_cast<std::uint8_t>(byte))}, std::uint32_t{cp}) << byte;
}

TEST(Cp437, EveryByteButZeroComesBackFromItsCharacter) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    // A character met twice could come back as only one of its two bytes, so this names the clash
    // behind a failed round trip.
    EXPECT_TRUE(seen.insert(cp).second) << "two bytes show as U+" << std::hex << std::uint32_t{cp};
    auto back = UnicodeToCp437(cp);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  // Byte 0 shows as a blank, and a blank is byte 32.
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
  EXPECT_FALSE(UnicodeToCp437(U'\0').has_value());
}

TEST(Cp437, CharactersItLacksAndLookAlikes) {
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC').has_value());  // euro sign
  EXPECT_FALSE(UnicodeToCp437(U'\u00E3').has_value());  // a with tilde
  EXPECT_FALSE(UnicodeToCp437(U'\U0001F600').has_value());
  EXPECT_FALSE(UnicodeToCp437(U'\U0010FFFF').has_value());
  // Look-alikes go one way only: beta is stored as 225, but 225 shows as sharp s.
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 225);  // beta typed for sharp s
  EXPECT_EQ(UnicodeToCp437(U'\u03BC'), 230);  // mu typed for the micro sign
}

// Covers lengths of one to four bytes. U+00E9 is 11101001 in bits: the top two go into C3 and the
// low six into A9.
TEST(Cp437, Utf8Encoding) {
  EXPECT_EQ(EncodeUtf8(U'A'), "A");
  EXPECT_EQ(EncodeUtf8(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(EncodeUtf8(U'\u2551'), "\xE2\x95\x91");
  EXPECT_EQ(EncodeUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Cp437ToUtf8(219), "\xE2\x96\x88");
  EXPECT_EQ(Cp437ToUtf8(0), " ");
}

}  // namespace
}  // namespace duv
