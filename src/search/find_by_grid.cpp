#include "search/find_by_grid.h"
namespace duv {
void FindByGrid(Context&) {}
}  // namespace duv
