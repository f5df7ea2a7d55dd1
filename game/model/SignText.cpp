/*
 * Replaces action names in braces within a sign's text in a single pass from left to right. fill
 * copies the plain text between braces, asks isAction about each name, and calls nameOf only for
 * those it accepts.
 */
#include "game/model/SignText.h"

#include <array>

namespace SignText {

bool isAction(std::string_view name) {
    static constexpr std::array<std::string_view, 7> ACTIONS = {"left",   "right",   "down", "up",
                                                                "attack", "special", "pause"};
    for (std::string_view action : ACTIONS) {
        if (action == name) {
            return true;
        }
    }
    return false;
}

std::string fill(std::string_view text, const std::function<std::string(std::string_view)>& nameOf,
                 std::string* unknown) {
    if (unknown != nullptr) {
        unknown->clear();
    }
    std::string shown;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            break;
        }
        // A name runs to the first closing brace, so "{x {left}" holds one unknown name, "x
        // {left".
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        shown.append(text.substr(at, open - at));
        if (isAction(name)) {
            shown += nameOf(name);
        } else {
            if (unknown != nullptr && unknown->empty()) {
                *unknown = std::string(name);
            }
            shown.append(text.substr(open, close + 1 - open));
        }
        // Continues behind the brace in the source text, so braces in a replacement are not
        // expanded again.
        at = close + 1;
    }
    // Copies what follows the last pair, including a brace that is never closed.
    shown.append(text.substr(at));
    return shown;
}

}  // namespace SignText
