// Which zone the log's dates and times are in: the machine's own (TZ honoured), or UTC.
#pragma once

namespace duv {

enum class Zone { Local, Utc };

}  // namespace duv
