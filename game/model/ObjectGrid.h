#pragma once

#include <cstdint>
#include <vector>

#include "game/model/Rect4f.h"

// A broad phase for what meets in a room: a uniform grid over the room's tiles whose cells hold
// the items (places in a list the caller keeps, such as the room's objects) whose rectangles
// reach into them. Asking for what lies near an item gives every later item whose rectangle
// could touch its own, and a few more, in ascending order: a caller that walks them in that
// order meets the pairs that touch in the same order as a walk over every pair would.
//
// Rectangles past the room's edges fall into its border cells; one with a coordinate that is
// not a number is near everything, as the pair tests (which ask whether two are apart) find it.
class ObjectGrid {
  public:
    // The side of a cell, in tiles: creatures, shots and swings reach into one to four cells.
    static constexpr uint32_t CELL_TILES = 4;

    ObjectGrid(uint32_t widthTiles, uint32_t heightTiles);

    // Files item k under areas[k], for every k, in place of what was filed before.
    void file(const std::vector<Rect4f>& areas);
    // Files `item` (one of those filed) under `area` instead.
    void refile(uint32_t item, const Rect4f& area);
    // The filed items after `item` that may touch it, each once, in ascending order.
    void near(uint32_t item, std::vector<uint32_t>& items);

  private:
    // The cells a rectangle reaches into, first to last on each axis.
    struct Span {
        uint32_t firstColumn = 0;
        uint32_t lastColumn = 0;
        uint32_t firstRow = 0;
        uint32_t lastRow = 0;
        bool everywhere = false;
    };

    Span spanOf(const Rect4f& area) const;
    // Sorts the items into cellStart_ / entries_ from spans_.
    void sortIntoCells();

    uint32_t columns_;
    uint32_t rows_;
    std::vector<Span> spans_;
    // The items of cell c are entries_[cellStart_[c]] to entries_[cellStart_[c + 1] - 1], in
    // ascending order.
    std::vector<uint32_t> cellStart_;
    std::vector<uint32_t> entries_;
    std::vector<uint32_t> everywhere_;
    // Set when an item was refiled: the cells are sorted again before the next question.
    bool unsorted_ = false;
    // The last question each item was found for, so that it is given once.
    std::vector<uint32_t> foundFor_;
    uint32_t question_ = 0;
};
