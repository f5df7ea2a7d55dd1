#include "game/model/ObjectGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

bool touches(const Rect4f& a, const Rect4f& b) {
    return !(b.right < a.left || a.right < b.left || b.top < a.bottom || a.top < b.bottom);
}

// What a walk over every pair finds: the items after `after` whose rectangles touch `area`.
std::vector<uint32_t> touching(const std::vector<Rect4f>& areas, const Rect4f& area,
                               uint32_t after) {
    std::vector<uint32_t> found;
    for (uint32_t item = after + 1; item < areas.size(); ++item) {
        if (touches(area, areas[item])) {
            found.push_back(item);
        }
    }
    return found;
}

// Whether `near` is ascending, unique, after `after` and holds every item of `needed`.
void expectCovers(const std::vector<uint32_t>& near, const std::vector<uint32_t>& needed,
                  uint32_t after) {
    EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
    EXPECT_EQ(std::adjacent_find(near.begin(), near.end()), near.end());
    EXPECT_TRUE(near.empty() || near.front() > after);
    EXPECT_TRUE(std::includes(near.begin(), near.end(), needed.begin(), needed.end()));
}

TEST(ObjectGrid, NearGivesEveryLaterTouchingItemInOrderWhereverTheyAreAndAfterRefiling) {
    // Rectangles of every size in and around a 37 x 23 room (also past its edges, touching on a
    // cell's border, flat or turned inside out), filed, asked about, then moved about.
    std::mt19937 random(38);
    std::uniform_real_distribution<float> place(-6.0f, 44.0f);
    std::uniform_real_distribution<float> size(-0.5f, 3.0f);
    auto rectangle = [&] {
        const float x = std::round(place(random) * 4.0f) / 4.0f;
        const float y = std::round(place(random) * 4.0f) / 4.0f;
        return Rect4f{x, x + size(random), y, y + size(random)};
    };
    ObjectGrid grid(37, 23);
    std::vector<uint32_t> near;
    for (int round = 0; round < 3; ++round) {
        std::vector<Rect4f> areas(120 + 40 * round);
        for (Rect4f& area : areas) {
            area = rectangle();
        }
        grid.file(areas);
        for (int move = 0; move < 300; ++move) {
            const auto moved = static_cast<uint32_t>(random() % areas.size());
            areas[moved] = rectangle();
            grid.refile(moved, areas[moved]);
            const auto asked = static_cast<uint32_t>(random() % areas.size());
            grid.near(asked, near);
            expectCovers(near, touching(areas, areas[asked], asked), asked);
        }
    }
}

TEST(ObjectGrid, AnAreaThatIsNotANumberIsNearEverything) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ObjectGrid grid(8, 8);
    std::vector<Rect4f> areas = {{1, 2, 1, 2},
                                 {nan, 3, 6, 7},
                                 {30, 31, -9, -8},
                                 {6, 7, 6, 7},
                                 {1e30f, std::numeric_limits<float>::infinity(), -1e30f, -1e29f}};
    grid.file(areas);
    std::vector<uint32_t> near;
    grid.near(0, near);
    EXPECT_EQ(near, (std::vector<uint32_t>{1}));
    grid.near(1, near);
    EXPECT_EQ(near, (std::vector<uint32_t>{2, 3, 4}));
    // Far beyond the room both fall into the same border cell.
    grid.near(2, near);
    EXPECT_EQ(near, (std::vector<uint32_t>{4}));
    grid.refile(1, {1.5f, 1.5f, 1.5f, 1.5f});
    grid.near(0, near);
    EXPECT_EQ(near, (std::vector<uint32_t>{1}));
    grid.near(3, near);
    EXPECT_TRUE(near.empty());
}

}  // namespace
