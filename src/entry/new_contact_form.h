#pragma once
#include "context/context.h"
namespace duv {
// Main menu "1", then "1": the seven prompts, then the record appended as RecordCount() + 1.
void NewContactForm(Context& ctx);
}  // namespace duv
