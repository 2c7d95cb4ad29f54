#pragma once
#include "context.h"
namespace duv {
// Main menu "3": was a grid square (or its first characters) worked?
void FindByGrid(Context& ctx);
}  // namespace duv
