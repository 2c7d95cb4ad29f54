/*
 * Draws one award page with cairo and delivers it as a PNG, PDF or SVG file or as a PDF held in a
 * string. DrawPage does all the drawing in points, the same for each format; Draw wraps it with a
 * context, a scale and the check for drawing errors. The entry points differ in the surface they
 * make and in when its bytes are written. Map drawing goes through MapPoint, and DrawSquares
 * returns the counts that the key under the map prints. Cairo failures are thrown as FatalError by
 * Check.
 */
#include "award_map/award_page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "core/fatal_error.h"
#include "station/band_table.h"

namespace duv {
namespace {

// Two points to the degree make the map 720 by 360 points, from x 61 to 781 and y 48 to 408, which
// leaves 61 points on either side of the page.
constexpr double kMapLeft = 61, kMapTop = 48, kPointsPerDegree = 2;
constexpr double kMapRight = kMapLeft + 360 * kPointsPerDegree, kMapBottom = kMapTop + 180 * kPointsPerDegree;
constexpr double kTextSize = 7.5, kLine = 9.2;
// Every line stays 10 mm clear of the paper's foot, inside the margin any printer keeps: its
// baseline no lower than this, its descenders counted.
constexpr double kFootMargin = 10 / 25.4 * 72, kDescent = 2.5;
// About 564.2: the page's 595 less 28.3 for the 10 mm and 2.5 for the descenders.
constexpr double kLastBaseline = kPageHeight - kFootMargin - kDescent;

void SetColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }
void SetGrey(cairo_t* cr, double level) { cairo_set_source_rgb(cr, level, level, level); }

void Text(cairo_t* cr, double x, double y, const std::string& text, double size = kTextSize,
          bool bold = false) {
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

std::string Column(std::string text, std::size_t width, bool right = false) {
  // The cut comes first: with longer text, width - text.size() would wrap round to a huge unsigned
  // length.
  if (text.size() > width) text.resize(width);
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

// For band 3 the bits 1000 are shown and 0111 are not; without a band, a single set bit is enough.
bool Shown(std::uint64_t bits, const std::optional<std::size_t>& band) {
  return band ? (bits >> *band) & 1 : bits != 0;
}

void DrawSquares(cairo_t* cr, const AwardPage& page, long long& worked, long long& confirmed) {
  // The antialiased edge of one square would blend into the next: squares sit on whole pixels.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (std::size_t i = 0; i < kGridSquares; ++i) {
    const BandBits& bits = page.tally->squares[i];
    // A square confirmed but not worked is passed over too, so confirmed never exceeds worked and
    // the key's difference cannot go below zero.
    if (!Shown(bits.worked, page.band)) continue;
    const bool is_confirmed = Shown(bits.confirmed, page.band);
    ++worked;
    confirmed += is_confirmed;
    const GridSquare square{i};
    // Page y grows downwards, so the rectangle starts at the square's north edge, one degree above
    // its south, and spans two degrees by one: 4 by 2 points.
    const PagePoint corner = MapPoint(square.West(), square.South() + 1);
    SetColour(cr, is_confirmed ? kConfirmedColour : kWorkedColour);
    cairo_rectangle(cr, corner.x, corner.y, 2 * kPointsPerDegree, kPointsPerDegree);
    cairo_fill(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void DrawCoast(cairo_t* cr, const Coastlines& coast) {
  // The saved state is what lifts the clip again at the end; left in place, it would hide the key
  // and tables drawn below the map.
  cairo_save(cr);
  cairo_rectangle(cr, kMapLeft, kMapTop, kMapRight - kMapLeft, kMapBottom - kMapTop);
  cairo_clip(cr);
  SetGrey(cr, 0.35);
  cairo_set_line_width(cr, 0.4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const std::vector<LonLat>& line : coast.lines) {
    // Needs at least one point in the line; ReadCoastlines keeps lines of two or more.
    const PagePoint first = MapPoint(line[0].lon, line[0].lat);
    cairo_move_to(cr, first.x, first.y);
    for (std::size_t i = 1; i < line.size(); ++i) {
      const PagePoint p = MapPoint(line[i].lon, line[i].lat);
      cairo_line_to(cr, p.x, p.y);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// The fields, 20 degrees by 10, lined and labelled in their north-west corners.
void DrawFields(cairo_t* cr) {
  SetGrey(cr, 0.55);
  cairo_set_line_width(cr, 0.3);
  for (int lon = -180; lon <= 180; lon += 20) {
    cairo_move_to(cr, MapPoint(lon, 90).x, kMapTop);
    cairo_line_to(cr, MapPoint(lon, 90).x, kMapBottom);
  }
  for (int lat = -90; lat <= 90; lat += 10) {
    cairo_move_to(cr, kMapLeft, MapPoint(0, lat).y);
    cairo_line_to(cr, kMapRight, MapPoint(0, lat).y);
  }
  cairo_stroke(cr);
  SetGrey(cr, 0.45);
  for (int f = 0; f < 18; ++f) {
    for (int g = 0; g < 18; ++g) {
      const std::string name{static_cast<char>('A' + f), static_cast<char>('A' + g)};
      // A field's north edge is the south edge of the one above, hence g + 1. For f 9 and g 9,
      // "JJ", the corner is longitude 0, latitude 10, at x 421, y 208.
      const PagePoint corner = MapPoint(-180 + 20 * f, -90 + 10 * (g + 1));
      Text(cr, corner.x + 1.5, corner.y + 6, name, 5);
    }
  }
}

// Rows of a worked / confirmed table, as many as fit above the page's foot.
void DrawCountTable(cairo_t* cr, double x, double y, const std::string& title,
                    const std::vector<CountRow>& rows) {
  SetGrey(cr, 0);
  Text(cr, x, y, Column(title, 22) + "WORKED CONF.", kTextSize, true);
  std::size_t shown = 0;
  // With the heading at y 438, thirteen lines fit below it, the last at 557.6. Thirteen rows are
  // all shown; fourteen give twelve rows and then "... 2 more".
  for (const CountRow& row : rows) {
    y += kLine;
    // The last line that fits says how many rows did not, unless it is the last row itself.
    if (y + kLine > kLastBaseline && shown + 1 < rows.size()) {
      Text(cr, x, y, "... " + std::to_string(rows.size() - shown) + " more");
      return;
    }
    Text(cr, x, y,
         Column(row.label, 22) + Column(std::to_string(row.worked), 6, true) +
             Column(std::to_string(row.confirmed), 6, true));
    ++shown;
  }
  if (rows.empty()) Text(cr, x, y + kLine, "none");
}

void DrawBandContacts(cairo_t* cr, double x, double y, const AwardTally& tally) {
  SetGrey(cr, 0);
  // The heading's columns match the rows below: 9 characters for the band, then 6 for each group,
  // right-aligned.
  Text(cr, x, y, Column("CONTACTS", 9) + "    CW PHONE  DIGI OTHER", kTextSize, true);
  for (std::size_t slot = 0; slot < kBandSlots; ++slot) {
    const auto& row = tally.by_band_and_group[slot];
    if (row[0] + row[1] + row[2] + row[3] == 0) continue;
    y += kLine;
    if (y + kLine > kLastBaseline) return Text(cr, x, y, "...");
    std::string line = Column(slot == kNoBand ? "no band" : std::string(AdifBands()[slot].name), 9);
    for (long long n : row) line += Column(std::to_string(n), 6, true);
    Text(cr, x, y, line);
  }
}

void DrawPage(cairo_t* cr, const AwardPage& page) {
  // A new RGB24 image starts out black, so the paper has to be painted white before anything else.
  SetGrey(cr, 1);
  cairo_paint(cr);
  SetGrey(cr, 0);
  Text(cr, kMapLeft, 30, "duvlog  " + page.log_name, 12, true);
  const std::string shown =
      "Grid squares, " + (page.band ? std::string(AdifBands()[*page.band].name) : std::string("all bands")) +
      "   " + page.date;
  // A character of this fixed-pitch font is about 6.6 points wide at size 11, so the text ends
  // near the map's right edge without being measured.
  Text(cr, kMapRight - 6.6 * static_cast<double>(shown.size()), 30, shown, 11);

  // The layers go on from the bottom up: squares cover the sea, and the shoreline and field lines
  // stay visible over the shading.
  SetColour(cr, kSeaColour);
  cairo_rectangle(cr, kMapLeft, kMapTop, kMapRight - kMapLeft, kMapBottom - kMapTop);
  cairo_fill(cr);
  long long worked = 0, confirmed = 0;
  DrawSquares(cr, page, worked, confirmed);
  if (page.coast) DrawCoast(cr, *page.coast);
  DrawFields(cr);

  // The key, under the map's right end.
  const double key_y = kMapBottom + 12;
  SetColour(cr, kWorkedColour);
  cairo_rectangle(cr, kMapRight - 250, key_y - 6, 10, 6);
  cairo_fill(cr);
  SetColour(cr, kConfirmedColour);
  cairo_rectangle(cr, kMapRight - 125, key_y - 6, 10, 6);
  cairo_fill(cr);
  SetGrey(cr, 0);
  // The worked colour marks the squares worked and not confirmed: the key counts those alone.
  Text(cr, kMapRight - 236, key_y, "worked only " + std::to_string(worked - confirmed));
  Text(cr, kMapRight - 111, key_y, "confirmed " + std::to_string(confirmed));
  if (!page.coast) Text(cr, kMapLeft, key_y, "(no coastline data installed: the grid alone)");

  const double tables_y = kMapBottom + 30;
  DrawCountTable(cr, kMapLeft, tables_y, "DXCC ENTITIES", DxccRows(*page.tally));
  DrawCountTable(cr, kMapLeft + 250, tables_y, "GRID SQUARES, 6 M UP", GridRows(*page.tally));
  DrawBandContacts(cr, kMapLeft + 500, tables_y, *page.tally);
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// `file` is the picture's file, for the failures that name one.
void Check(cairo_status_t status, Failure failure, const std::string& file = {}) {
  if (status != CAIRO_STATUS_SUCCESS) throw FatalError(failure, file, cairo_status_to_string(status));
}

void Draw(cairo_surface_t* surface, const AwardPage& page, double scale) {
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface));
  // The drawing code keeps to points whatever the output: at scale 2 the 842 by 595 page fills
  // 1684 by 1190 pixels.
  cairo_scale(cr.get(), scale, scale);
  DrawPage(cr.get(), page);
  cairo_show_page(cr.get());
  // A cairo context keeps its first error and ignores drawing calls after it, so one look at the
  // end covers the whole page.
  Check(cairo_status(cr.get()), Failure::PageNotDrawn);
}

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PagePoint MapPoint(double lon, double lat) {
  // Longitude and latitude map linearly, north at the top: (-180, 90) falls on (61, 48), the map's
  // corner, and (0, 0) on (421, 228), its centre.
  return {kMapLeft + (lon + 180) * kPointsPerDegree, kMapTop + (90 - lat) * kPointsPerDegree};
}

void WriteAwardPicture(const AwardPage& page, PictureFormat format, const std::filesystem::path& file,
                       double png_scale) {
  if (format == PictureFormat::Png) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kPageWidth * png_scale),
                                               static_cast<int>(kPageHeight * png_scale)));
    Check(cairo_surface_status(surface.get()), Failure::PictureUnwritable, file.string());
    Draw(surface.get(), page, png_scale);
    // The image is drawn in memory and reaches the file only here, while the PDF and SVG surfaces
    // below are tied to the file from the start.
    Check(cairo_surface_write_to_png(surface.get(), file.c_str()), Failure::PictureUnwritable, file.string());
    return;
  }
  Surface surface(format == PictureFormat::Pdf
                      ? cairo_pdf_surface_create(file.c_str(), kPageWidth, kPageHeight)
                      : cairo_svg_surface_create(file.c_str(), kPageWidth, kPageHeight));
  Check(cairo_surface_status(surface.get()), Failure::PictureUnwritable, file.string());
  Draw(surface.get(), page, 1);
  // Finishing writes out what is still pending, so a failed write may show only now; hence the
  // second look at the status.
  cairo_surface_finish(surface.get());
  Check(cairo_surface_status(surface.get()), Failure::PictureUnwritable, file.string());
}

std::string AwardPagePdf(const AwardPage& page) {
  // Declared before the surface so that it outlives it: AppendTo holds a pointer to this string.
  std::string pdf;
  Surface surface(cairo_pdf_surface_create_for_stream(AppendTo, &pdf, kPageWidth, kPageHeight));
  Check(cairo_surface_status(surface.get()), Failure::PageNotMade);
  Draw(surface.get(), page, 1);
  // The document's end is written on finishing. The string is complete after this, and destroying
  // the surface later appends nothing to it.
  cairo_surface_finish(surface.get());
  Check(cairo_surface_status(surface.get()), Failure::PageNotMade);
  return pdf;
}

}  // namespace duv
