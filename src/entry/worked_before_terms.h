// The bands and mode groups the worked-before line counts by: the awards' own.
#pragma once

#include "entry/worked_before.h"

namespace duv {

StationTerms AwardTerms();

}  // namespace duv
