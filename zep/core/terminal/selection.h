#pragma once
// The cells the user marks on the screen, by mouse or by Shift and the arrows:
// an anchor and the current cell, shown once the mark was extended. 1-based.

#include "zep/core/terminal/screen.h"
#include "zep/core/terminal/terminal.h"

namespace zep::core {

class Selection {
public:
    bool shown() const { return shown_; }
    Cell current() const { return current_; }
    // The marked cells, whichever corner the anchor is.
    CellRect rect() const;

    // Anchor and current cell at c, not shown yet.
    void start(Cell c);
    // The current cell at c, kept on the screen; shown from now on.
    void extend(Cell c, const Screen& screen);
    // The whole mark by columns and rows, when it stays on the screen.
    void move(int dcol, int drow, const Screen& screen);
    // Hidden; false when it was not shown.
    bool remove();

private:
    bool shown_ = false;
    Cell anchor_, current_;
};

} // namespace zep::core
