#pragma once

#include <functional>
#include <string>
#include <string_view>

// A sign's text names the game's actions in braces, "Press {attack} to attack", and is shown
// with each such name replaced by what the player has bound to the action ("Space", "south
// button"). A brace that opens no known action's name is shown as it is written.
namespace SignText {

// Whether `name` is one of the game's actions: left, right, down, up, attack, special, pause.
bool isAction(std::string_view name);

// `text` with every "{ACTION}" replaced by `nameOf(ACTION)`. When `unknown` is given, it receives
// the first name in braces that is no action (empty when there is none).
std::string fill(std::string_view text, const std::function<std::string(std::string_view)>& nameOf,
                 std::string* unknown = nullptr);

}  // namespace SignText
