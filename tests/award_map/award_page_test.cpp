// The page read back: the pixels inside a square the log worked have the worked colour, a
// confirmed one the confirmed colour, an unworked one neither; on every band or one.
#include "award_map/award_page.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "award_map/fonts_released.h"
#include "awards/awards_fixture.h"
#include "core/fatal_error.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

using testing::Contact;

// Draws award maps from a small log and reads the files back. FixtureTally counts the log, a page
// points at that tally, and WriteAwardPicture writes the page into a folder made for the test. Png
// loads the picture, and InSquare counts the pixels of one colour in a grid square, which it finds
// with MapPoint. The scale of two pixels to the page unit is shared by the writing and the
// reading, and the two must agree.
constexpr double kScale = 2;

// Owns the surface it loads and destroys it, so copying is ruled out: two copies would destroy it
// twice. A file that fails to load still leaves a surface, whose status has to be checked before
// At reads pixels.
struct Png {
  explicit Png(const std::filesystem::path& file)
      : surface(cairo_image_surface_create_from_png(file.c_str())) {}
  ~Png() { cairo_surface_destroy(surface); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;

  Rgb At(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t pixel;
    // Each pixel is one 32-bit word in the machine's byte order, with red above green above blue
    // in the low 24 bits; the shifts below rely on that and drop the top byte. Rows are a stride
    // apart, which can be more than the width times 4.
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
  }
  // How many pixels strictly inside the square have the colour, and how many there are.
  std::pair<int, int> InSquare(const char* grid, Rgb colour) const {
    const GridSquare square = ReadStoredGrid(grid).square;
    // A square is 2 degrees of longitude by 1 of latitude: for FN42 the corners are 72 W 43 N and
    // 70 W 42 N.
    const PagePoint nw = MapPoint(square.West(), square.South() + 1);
    const PagePoint se = MapPoint(square.West() + 2, square.South());
    int same = 0, all = 0;
    // Stays inside each rounded edge, where a neighbour's colour can mix in. Edges at 201 and 211
    // give x from 202 to 209.
    for (int y = static_cast<int>(std::lround(nw.y * kScale)) + 1; y < std::lround(se.y * kScale) - 1; ++y) {
      for (int x = static_cast<int>(std::lround(nw.x * kScale)) + 1; x < std::lround(se.x * kScale) - 1;
           ++x) {
        same += At(x, y) == colour;
        ++all;
      }
    }
    return {same, all};
  }
  cairo_surface_t* surface;
};

AwardTally FixtureTally() {
  const std::vector<ContactRecord> log = {
      Contact("W1AW", "FN42", "50.1", "CW", "N"),     // worked on 6 m
      Contact("DL1ABC", "JO62", "144.2", "CW", "Y"),  // confirmed on 2 m
      Contact("DL2ABC", "JO62", "50.2", "CW", "N"),   // and worked on 6 m
      Contact("K1ABC", "EM10", "50.2", "SSB", "E"),   // an eQSL: worked only
      Contact("VK2AB", "QF56", "14.0", "FT8", "L"),   // LoTW: confirmed
  };
  return TallyAwards(log, testing::FixtureCountries(), MarkLetters{});
}

TEST(AwardPage, ShadesEachSquareWorkedAndConfirmedAndNoOther) {
  const testing::TempDir dir;
  const AwardTally tally = FixtureTally();
  // JO62 is confirmed on 2 m and only worked on 6 m, so its colour must change with the band
  // shown.
  const struct {
    std::optional<std::size_t> band;
    std::vector<std::pair<const char*, std::optional<Rgb>>> squares;  // nothing: neither colour
  } cases[] = {
      {std::nullopt,
       {{"FN42", kWorkedColour},
        {"JO62", kConfirmedColour},
        {"EM10", kWorkedColour},
        {"QF56", kConfirmedColour},
        {"FN31", std::nullopt},
        {"JO61", std::nullopt},
        {"PM95", std::nullopt}}},
      {14,  // 6 m
       {{"FN42", kWorkedColour}, {"JO62", kWorkedColour}, {"EM10", kWorkedColour}, {"QF56", std::nullopt}}},
      {17,  // 2 m
       {{"FN42", std::nullopt}, {"JO62", kConfirmedColour}, {"QF56", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band ? std::to_string(*c.band) : "all bands");
    const AwardPage page{"record.dat", "2026-12-25", c.band, &tally, nullptr};
    WriteAwardPicture(page, PictureFormat::Png, dir / "map.png", kScale);
    const Png png(dir / "map.png");
    ASSERT_EQ(cairo_surface_status(png.surface), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png.surface), static_cast<int>(kPageWidth * kScale));
    for (const auto& [grid, colour] : c.squares) {
      SCOPED_TRACE(grid);
      if (colour) {
        const auto [same, all] = png.InSquare(grid, *colour);
        // Without this a square with no pixels to count would pass as 0 of 0.
        EXPECT_GT(all, 0);
        EXPECT_EQ(same, all);
      } else {
        EXPECT_EQ(png.InSquare(grid, kWorkedColour).first, 0);
        EXPECT_EQ(png.InSquare(grid, kConfirmedColour).first, 0);
        const auto [sea, all] = png.InSquare(grid, kSeaColour);
        EXPECT_GT(sea, all / 2);  // the map is there, unshaded
      }
    }
  }
}

TEST(AwardPage, WritesPdfAndSvgAndNamesAFileItCannotWrite) {
  const testing::TempDir dir;
  const AwardTally tally = FixtureTally();
  const AwardPage page{"record.dat", "2026-12-25", std::nullopt, &tally, nullptr};
  WriteAwardPicture(page, PictureFormat::Pdf, dir / "map.pdf");
  WriteAwardPicture(page, PictureFormat::Svg, dir / "map.svg");
  EXPECT_TRUE(testing::ReadFileBytes(dir / "map.pdf").starts_with("%PDF-"));
  EXPECT_NE(testing::ReadFileBytes(dir / "map.svg").find("<svg"), std::string::npos);
  EXPECT_TRUE(AwardPagePdf(page).starts_with("%PDF-"));
  for (PictureFormat format : {PictureFormat::Png, PictureFormat::Pdf, PictureFormat::Svg}) {
    try {
      // The folder does not exist, so each format has to fail with an error that names the path;
      // the failure added next is reached only if nothing was thrown.
      WriteAwardPicture(page, format, dir / "no-such-folder" / "map");
      ADD_FAILURE() << "written";
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot write " + (dir / "no-such-folder" / "map").string()),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace duv
