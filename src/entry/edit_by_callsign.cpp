#include "entry/edit_by_callsign.h"
namespace duv {
void EditByCallsign(Context&) {}
}  // namespace duv
