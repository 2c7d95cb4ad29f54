// The last screen of a normal run.
#pragma once

#include "context/context.h"

namespace duv {

// Closes all files and shows the closing notice for six seconds; the caller then ends with 0.
void ClosingNotice(Context& ctx);

}  // namespace duv
