/*
 * Finds which rectangles in a room may touch without testing every pair. Each rectangle is turned
 * into a span of cells, and a counting sort lists the items of each cell in one flat array. A
 * refiled item only changes its span and sets a flag; the next call of near sorts again before it
 * answers. Callers must file a list first and then ask by its indices, and near gives only later
 * items, so each pair comes up once.
 */
#include "game/model/ObjectGrid.h"

#include <algorithm>

namespace {

// The cell of coordinate `value` on an axis of `cells` cells: the border cells hold what lies
// beyond them. `value` is a number.
uint32_t cellOf(float value, uint32_t cells) {
    // The tests against zero and the limit come before the conversion, since converting a negative
    // or too large float to an unsigned integer is undefined. With cells of 4 tiles, 5.0 falls
    // into cell 1; a value exactly on a border belongs to the higher cell.
    constexpr auto side = static_cast<float>(ObjectGrid::CELL_TILES);
    const float limit = static_cast<float>(cells) * side;
    if (!(value > 0.0f)) {
        return 0;
    }
    if (!(value < limit)) {
        return cells - 1;
    }
    // Non-negative, so the conversion is the floor.
    return std::min(cells - 1, static_cast<uint32_t>(value / side));
}

bool isNumber(float value) {
    return value == value;
}

}  // namespace

// Rounds up so that a partial cell still counts: 10 tiles need 3 columns. At least one cell is
// kept, because cellOf subtracts one from the count.
ObjectGrid::ObjectGrid(uint32_t widthTiles, uint32_t heightTiles)
    : columns_(std::max<uint32_t>(1, (widthTiles + CELL_TILES - 1) / CELL_TILES)),
      rows_(std::max<uint32_t>(1, (heightTiles + CELL_TILES - 1) / CELL_TILES)) {}

ObjectGrid::Span ObjectGrid::spanOf(const Rect4f& area) const {
    Span span;
    if (!isNumber(area.left) || !isNumber(area.right) || !isNumber(area.bottom) ||
        !isNumber(area.top)) {
        span.everywhere = true;
        return span;
    }
    // Taking the smaller and larger edge accepts rectangles with swapped sides; a first cell
    // beyond the last would make the loops skip the item.
    span.firstColumn = cellOf(std::min(area.left, area.right), columns_);
    span.lastColumn = cellOf(std::max(area.left, area.right), columns_);
    span.firstRow = cellOf(std::min(area.bottom, area.top), rows_);
    span.lastRow = cellOf(std::max(area.bottom, area.top), rows_);
    return span;
}

void ObjectGrid::file(const std::vector<Rect4f>& areas) {
    spans_.resize(areas.size());
    for (size_t item = 0; item < areas.size(); ++item) {
        spans_[item] = spanOf(areas[item]);
    }
    sortIntoCells();
}

void ObjectGrid::refile(uint32_t item, const Rect4f& area) {
    spans_[item] = spanOf(area);
    // Sorting is put off, so several refiles in a row cost one sort.
    unsorted_ = true;
}

void ObjectGrid::sortIntoCells() {
    // A counting sort by cell: items enter their cells in ascending order.
    const size_t cells = static_cast<size_t>(columns_) * rows_;
    cellStart_.assign(cells + 1, 0);
    everywhere_.clear();
    for (uint32_t item = 0; item < spans_.size(); ++item) {
        const Span& span = spans_[item];
        if (span.everywhere) {
            everywhere_.push_back(item);
            continue;
        }
        for (uint32_t row = span.firstRow; row <= span.lastRow; ++row) {
            for (uint32_t column = span.firstColumn; column <= span.lastColumn; ++column) {
                // Counts go one slot too high so that the running sum below turns them into
                // starts: counts of 2, 0 and 1 become 0, 2, 2, 3, and the last value is the total.
                cellStart_[row * columns_ + column + 1]++;
            }
        }
    }
    for (size_t cell = 0; cell < cells; ++cell) {
        cellStart_[cell + 1] += cellStart_[cell];
    }
    entries_.resize(cellStart_[cells]);
    std::vector<uint32_t>& next = foundFor_;  // borrowed as the cells' fill marks
    next.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (uint32_t item = 0; item < spans_.size(); ++item) {
        const Span& span = spans_[item];
        if (span.everywhere) {
            continue;
        }
        for (uint32_t row = span.firstRow; row <= span.lastRow; ++row) {
            for (uint32_t column = span.firstColumn; column <= span.lastColumn; ++column) {
                entries_[next[row * columns_ + column]++] = item;
            }
        }
    }
    // Must follow the filling, which used this vector for its marks. Zero means not found yet, and
    // near raises question_ before comparing, so the first question is 1.
    foundFor_.assign(spans_.size(), 0);
    question_ = 0;
    unsorted_ = false;
}

void ObjectGrid::near(uint32_t item, std::vector<uint32_t>& items) {
    if (unsorted_) {
        sortIntoCells();
    }
    items.clear();
    ++question_;
    auto take = [&](uint32_t found) {
        // An item spanning several cells turns up once per shared cell; the mark lets it through
        // the first time only. The index test leaves out `item` itself and pairs already given
        // from the other side.
        if (found > item && foundFor_[found] != question_) {
            foundFor_[found] = question_;
            items.push_back(found);
        }
    };
    for (uint32_t found : everywhere_) {
        take(found);
    }
    const Span& span = spans_[item];
    if (span.everywhere) {
        for (uint32_t found = item + 1; found < spans_.size(); ++found) {
            take(found);
        }
    } else {
        for (uint32_t row = span.firstRow; row <= span.lastRow; ++row) {
            for (uint32_t column = span.firstColumn; column <= span.lastColumn; ++column) {
                const uint32_t cell = row * columns_ + column;
                // The cell's items are ascending: skip to those after `item`.
                const auto first = entries_.begin() + cellStart_[cell];
                const auto last = entries_.begin() + cellStart_[cell + 1];
                for (auto at = std::upper_bound(first, last, item); at != last; ++at) {
                    take(*at);
                }
            }
        }
    }
    // One cell's items are in order already; several need sorting.
    if (span.everywhere || !everywhere_.empty() || span.firstRow != span.lastRow ||
        span.firstColumn != span.lastColumn) {
        // Items from everywhere_ were put in front, so even a single cell's result can be out of
        // order, such as 7 followed by 3 and 5.
        std::sort(items.begin(), items.end());
    }
}
