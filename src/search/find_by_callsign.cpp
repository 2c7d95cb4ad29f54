#include "search/find_by_callsign.h"
namespace duv {
void FindByCallsign(Context&) {}
}  // namespace duv
