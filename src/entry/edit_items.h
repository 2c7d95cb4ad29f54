// The editor's numbered items of one record.
#pragma once

#include "context/context.h"

namespace duv {

// The numbered items of record i: one item retyped, the record written back at once, and again for
// as long as the operator answers a capital "Y".
void EditItems(Context& ctx, long long i);

}  // namespace duv
