#include "listing/list_whole_log.h"
namespace duv {
void ListWholeLog(Context&) {}
}  // namespace duv
