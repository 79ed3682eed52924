#include "zep/core/terminal/selection.h"

#include <algorithm>

namespace zep::core {

CellRect Selection::rect() const
{
    return {std::min(anchor_.col, current_.col), std::max(anchor_.col, current_.col),
            std::min(anchor_.row, current_.row), std::max(anchor_.row, current_.row)};
}

void Selection::start(Cell c) { anchor_ = current_ = c; }

void Selection::extend(Cell c, const Screen& screen)
{
    current_ = {std::clamp(c.row, 1, screen.rows()), std::clamp(c.col, 1, screen.cols())};
    shown_ = true;
}

void Selection::move(int dcol, int drow, const Screen& screen)
{
    const CellRect r = rect();
    if (r.left + dcol < 1 || r.right + dcol > screen.cols() || r.top + drow < 1 || r.bottom + drow > screen.rows())
        return;
    anchor_ = {anchor_.row + drow, anchor_.col + dcol};
    current_ = {current_.row + drow, current_.col + dcol};
}

bool Selection::remove()
{
    const bool was = shown_;
    shown_ = false;
    return was;
}

} // namespace zep::core
