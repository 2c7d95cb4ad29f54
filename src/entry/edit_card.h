// The 'E'dit 'N'ext e'X'it card the editor shows each match on.
#pragma once

#include "context/context.h"

namespace duv {

enum class CardOutcome { NextMatch, LeaveToMenu };

// The card of record i, already read into CurrentRecord(), drawn over what the screen shows.
CardOutcome ShowEditCard(Context& ctx, long long i);

}  // namespace duv
