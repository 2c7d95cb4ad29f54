#pragma once
#include "context/context.h"
namespace duv {
// Main menu "4": the whole log in pages of 21 contacts, on the screen or on the printer.
void ListWholeLog(Context& ctx);
}  // namespace duv
