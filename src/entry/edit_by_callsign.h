// Main menu "1", then "2": contacts found by the start of their callsign, corrected item by item.
#pragma once

#include "context/context.h"

namespace duv {

void EditByCallsign(Context& ctx);

enum class CardOutcome { NextMatch, LeaveToMenu };

// The 'E'dit 'N'ext e'X'it card of record i, already read into currentRecord, drawn over what the
// screen shows.
CardOutcome ShowEditCard(Context& ctx, long long i);

// The numbered items of record i: one item retyped, the record written back at once, and again for
// as long as the operator answers a capital "Y".
void EditItems(Context& ctx, long long i);

}  // namespace duv
