// The cell grid on the terminal, at its top-left corner. Only the cells that changed since the last
// frame are handed to curses, and the terminal is updated once per frame. A terminal smaller than
// 80x25 shows a request to enlarge it instead, wrapped to its width, until it is resized.
#pragma once

#include "core/devices.h"
#include "terminal/terminal.h"

namespace duv {

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(Terminal& terminal) : terminal_(terminal) {}

  void Render(const Grid& grid, const CursorState& cursor) override;
  void Bell() override;
  // The terminal changed its size: draw everything afresh (or the request to enlarge it).
  void Resized();

  // Whether the request to enlarge the window stands in place of the screen.
  bool ShowingEnlargeRequest() const { return showing_request_; }
  // Whether the window is smaller than the screen, as the terminal last reported it.
  bool TooSmall() const;

  // The last grid the program rendered, shown or not.
  const Grid& grid() const { return grid_; }

 private:
  void DrawCell(int row, int column, const Cell& cell);
  void DrawEnlargeRequest();
  void PlaceCursor();
  // The typing cursor's shape, sent after the frame it belongs to.
  void ShapeCursor();

  Terminal& terminal_;
  Grid grid_{};
  CursorState cursor_{};
  bool have_frame_ = false;
  Grid on_screen_{};  // what curses holds
  bool on_screen_valid_ = false;
  bool showing_request_ = false;
  int cursor_mode_ = -1;  // as last given to curs_set
  enum class Shape { Unknown, Block, Underline };
  Shape shape_ = Shape::Unknown;  // as last sent to the terminal
};

inline constexpr const char* kEnlargeRequest =
    "Please make this window larger: the logbook needs 80 columns and 25 rows.";

}  // namespace duv
