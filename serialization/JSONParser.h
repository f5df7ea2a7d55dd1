#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "serialization/JSONNode.h"

enum : int32_t {
    JSON_PARSE_ERROR_ROOT_NOT_FOUND = 0,
    JSON_PARSE_ERROR_KEY_NOT_STRING = 1,
    JSON_PARSE_ERROR_INVALID_STRING = 2,
    JSON_PARSE_ERROR_KEY_WITHOUT_COLON = 3,
    JSON_PARSE_ERROR_UNEXPECTED_EOF = 4,
    JSON_PARSE_ERROR_UNEXPECTED_TOKEN = 5,
    JSON_PARSE_ERROR_FILE_NOT_FOUND = 6,
    // The document needs more memory than could be had.
    JSON_PARSE_ERROR_OUT_OF_MEMORY = 7,
};

// Where and why a parse failed. charIndex is the byte offset of the offending token (the text
// length for an unexpected end); lineIndex counts the line feeds before it and lineCharIndex is
// its offset from the start of that line, both from zero.
struct JSONParseError {
    size_t charIndex = 0;
    int32_t lineIndex = 0;
    int32_t lineCharIndex = 0;
    int32_t code = 0;
    const char* description = "";
};

namespace JSONParser {

// Parses a whole document, whose root must be an object or an array, from `text` (which needs
// no terminator), after a UTF-8 byte-order mark if there is one. On failure returns null and, when
// `outError` is given, fills it.
std::unique_ptr<JSONNode> loadString(std::string_view text, JSONParseError* outError = nullptr);

// The most a file read by loadFile may hold: every description of the game's content (rooms, the
// dungeon, textures, atlases, the font, the sound list) is far smaller.
constexpr size_t MAX_FILE_SIZE = size_t{1} << 20;

// As loadString over the file's contents. An unreadable file, or one larger than MAX_FILE_SIZE
// (errno EFBIG), gives JSON_PARSE_ERROR_FILE_NOT_FOUND with only code and description set.
std::unique_ptr<JSONNode> loadFile(const std::string& path, JSONParseError* outError = nullptr);

}  // namespace JSONParser

// Turns the bytes between the quotes of a JSON string into the bytes they stand for: the
// escapes \b \f \n \r \t, \uXXXX runs read as UTF-16 (a surrogate pair is two adjacent escapes)
// and written as UTF-8, and a backslash before any other byte standing for that byte. Returns
// nothing when a \u escape is cut short or unreadable, or a run is not well-formed UTF-16.
std::optional<std::string> unescapeJSONString(std::string_view escaped);
