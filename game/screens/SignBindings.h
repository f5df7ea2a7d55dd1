#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class InputMap;

// What a sign names for an action: the first key bound to it while the keyboard was used last,
// else the first button or axis direction bound to it on the pad used last. Keys are named as
// the controls screen names them, the space bar as "Space"; an action with nothing bound on the
// device says so ("nothing bound to attack").
struct SignBindings {
    bool padUsedLast = false;
    int32_t vendorID = 0;
    int32_t productID = 0;

    std::string nameOf(const InputMap& map, std::string_view action) const;
};
