/*
 * Reads a binned shoreline file into lines of longitude and latitude. NetcdfFile owns the open
 * file and turns each netCDF error or wrong array length into an exception naming the file.
 * ReadCoastlines reads the counts first, checks them against each other, and uses them as the
 * lengths the arrays must have. It then walks from bin to segments to points, checking the ids and
 * ranges before it indexes with them.
 */
#include "award_map/coastlines.h"

#include <netcdf.h>

#include "core/fatal_error.h"

namespace duv {
namespace {

class NetcdfFile {
 public:
  explicit NetcdfFile(const std::filesystem::path& path) : path_(path) {
    // If opening fails, the constructor throws and the destructor does not run, so nc_close is not
    // called on an id that was never set.
    Check(nc_open(path.c_str(), NC_NOWRITE, &id_), "cannot be opened");
  }
  ~NetcdfFile() { nc_close(id_); }
  NetcdfFile(const NetcdfFile&) = delete;
  NetcdfFile& operator=(const NetcdfFile&) = delete;

  int Int(const char* name) {
    int value = 0;
    Check(nc_get_var_int(id_, Var(name), &value), name);
    return value;
  }
  template <typename T>
  std::vector<T> Array(const char* name, std::size_t expected) {
    const int var = Var(name);
    int dims = 0;
    int dim[NC_MAX_VAR_DIMS];
    Check(nc_inq_var(id_, var, nullptr, nullptr, &dims, dim, nullptr), name);
    std::size_t length = 0;
    // Checked before the read, because netCDF copies the whole variable into the vector with no
    // bound given. The order of the tests matters too: dim[0] is used only once there is known to
    // be one dimension.
    if (dims != 1 || nc_inq_dimlen(id_, dim[0], &length) != NC_NOERR || length != expected)
      throw Bad(std::string(name) + " has not the length the file's counts give");
    std::vector<T> values(length);
    // The 16-bit values are fetched as signed and used as unsigned: a stored -1 reads as 65535,
    // the far edge of a bin.
    if constexpr (sizeof(T) == 2)
      Check(nc_get_var_short(id_, var, reinterpret_cast<short*>(values.data())), name);
    else
      Check(nc_get_var_int(id_, var, values.data()), name);
    return values;
  }
  FatalError Bad(const std::string& why) const {
    return FatalError(Failure::CoastlinesUnreadable, path_.string(), why);
  }

 private:
  int Var(const char* name) {
    int var = 0;
    Check(nc_inq_varid(id_, name, &var), name);
    return var;
  }
  void Check(int status, const std::string& what) const {
    if (status != NC_NOERR) throw Bad(what + ": " + nc_strerror(status));
  }

  std::filesystem::path path_;
  int id_ = -1;
};

}  // namespace

Coastlines ReadCoastlines(const std::filesystem::path& path) {
  NetcdfFile file(path);
  const int minutes = file.Int("Bin_size_in_minutes");
  const int columns = file.Int("N_bins_in_360_longitude_range");
  const int rows = file.Int("N_bins_in_180_degree_latitude_range");
  const int bins = file.Int("N_bins_in_file");
  const int segments = file.Int("N_segments_in_file");
  const int points = file.Int("N_points_in_file");
  // Bins of 1200 minutes need 18 columns, 9 rows and 162 bins. The products also prove that
  // columns is not zero, which the division by it below needs.
  if (minutes <= 0 || columns * minutes != 360 * 60 || rows * minutes != 180 * 60 || bins != columns * rows ||
      segments < 0 || points < 0)
    throw file.Bad("its bins do not cover the world");
  const auto n = [](int count) { return static_cast<std::size_t>(count); };
  const auto first_segment = file.Array<int>("Id_of_first_segment_in_a_bin", n(bins));
  const auto segments_in_bin = file.Array<std::uint16_t>("N_segments_in_a_bin", n(bins));
  const auto packed = file.Array<int>("Embedded_npts_levels_exit_entry_for_a_segment", n(segments));
  const auto first_point = file.Array<int>("Id_of_first_point_in_a_segment", n(segments));
  const auto dx = file.Array<std::uint16_t>("Relative_longitude_from_SW_corner_of_bin", n(points));
  const auto dy = file.Array<std::uint16_t>("Relative_latitude_from_SW_corner_of_bin", n(points));

  const double size = minutes / 60.0;
  Coastlines coast;
  for (int bin = 0; bin < bins; ++bin) {
    // With 18 columns of 20 degrees, bin 20 is column 2, row 1: west 40, south 50. Column 9 starts
    // at 180 and becomes -180.
    const int column = bin % columns, row = bin / columns;
    double west = column * size;
    if (west >= 180) west -= 360;
    const double south = 90 - (row + 1) * size;
    const int first = first_segment[n(bin)];
    for (int s = first; s < first + segments_in_bin[n(bin)]; ++s) {
      if (s < 0 || s >= segments) throw file.Bad("a bin names a segment past the last");
      const int start = first_point[n(s)];
      // The low nine bits are dropped: a packed 2570 gives 5 points.
      const int count = packed[n(s)] >> 9;
      if (start < 0 || count < 0 || start + count > points)
        throw file.Bad("a segment's points run past the last");
      std::vector<LonLat> line;
      line.reserve(n(count));
      for (int p = start; p < start + count; ++p) {
        line.push_back({static_cast<float>(west + dx[n(p)] * size / 65535.0),
                        static_cast<float>(south + dy[n(p)] * size / 65535.0)});
      }
      // A single point makes no line, and dropping it lets the drawing code start from line[0].
      if (line.size() >= 2) coast.lines.push_back(std::move(line));
    }
  }
  return coast;
}

}  // namespace duv
