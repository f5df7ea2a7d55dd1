#pragma once

#include <string>
#include <string_view>
#include <vector>

// The small pieces of reading the dungeon's text files: lines, words, names and key colours.
namespace RoomText {

// The lines of `text`, without their line ends ("\n", "\r\n" or a lone "\r"), and without a
// UTF-8 byte-order mark before the first.
std::vector<std::string> lines(std::string_view text);
// The words of a line, split at spaces and tabs.
std::vector<std::string> words(const std::string& line);
std::string upper(std::string text);
// A whole decimal number from `low` to `high`.
bool readNumber(const std::string& text, int low, int high, int& value);
// A room's or exit's name: letters, digits and _, at most 64 of them.
bool isName(const std::string& text);
// The room name a file's path gives: its name without the folder and the ".room" ending.
std::string roomNameOf(const std::string& path);

// The eight key colours by name (blue, violet, lime, green, gold, white, grey, red), or their
// numbers 0 to 7.
bool readKeyColour(const std::string& text, int& keyId);
std::string keyColourName(int keyId);
std::string keyColourList();

}  // namespace RoomText
