// Main menu "2": every contact whose callsign holds the typed text anywhere, one card at a time.
#pragma once

#include "context/context.h"

namespace duv {

void FindByCallsign(Context& ctx);

// The card of record n, already read into CurrentRecord(), drawn over the key screen; returns after
// any key.
void ShowFoundContact(Context& ctx, long long n);

// "End of Search...." and "Find More (Y/N)?"; true when the operator asks for another search.
bool EndOfCallsignSearch(Context& ctx);

}  // namespace duv
