// A terminal window smaller than the screen, asked to grow. Desktop terminals open at their own
// default size (80x24 in most); many of them take the window-manipulation request CSI 8 ; rows ;
// columns t and resize themselves, others ignore it.
#pragma once

#include <chrono>

namespace duv {

// When the terminal on `fd` is smaller than width x height, asks it for at least that size (keeping
// a larger width or height it has) and waits up to `wait` for it to grow. True when it is large
// enough, at once or after the request; false when it is still too small or its size is unknown.
bool AskTerminalToGrow(int fd, int height, int width, std::chrono::milliseconds wait);

}  // namespace duv
