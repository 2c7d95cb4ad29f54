// Main menu "3": was a grid square (or its first characters) worked?
#pragma once

#include "context/context.h"

namespace duv {

void FindByGrid(Context& ctx);

}  // namespace duv
