#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "serialization/JSONNode.h"

enum JSONEmitterFormat : int32_t {
    // {"a":1,"b":[true,{}]}
    JSON_EMITTER_FORMAT_COMPACT = 0,
    // {"a": 1, "b": [true, {}]}
    JSON_EMITTER_FORMAT_SINGLE_LINE = 1,
    // One member or element per line, indented with one tab per level.
    JSON_EMITTER_FORMAT_MULTI_LINE = 2,
};

enum : uint32_t {
    JSON_EMISSION_ERROR_INVALID_NODE_TYPE = 0,
    JSON_EMISSION_ERROR_NULL_KEY = 1,
    JSON_EMISSION_ERROR_NULL_STRING = 2,
    JSON_EMISSION_ERROR_NULL_SUBITEMS = 3,
    JSON_EMISSION_ERROR_WRITE_FAILED = 4,
};

// Which node could not be written, and why.
struct JSONEmissionError {
    const JSONNode* node = nullptr;
    uint32_t code = 0;
    std::string description;
};

namespace JSONEmitter {

// The text of the tree under `root`, which must be an object or an array. Numbers are written
// with 29 significant digits ("%.29g"), enough to read back the same double. Infinities, which
// JSON has no form for, are written as 1e999 and -1e999 (which read back as infinities), and
// not-a-number as null.
std::optional<std::string> writeString(const JSONNode& root, JSONEmitterFormat format,
                                       JSONEmissionError* outError = nullptr);

// Writes that text to a file, replacing its contents.
bool writeFile(const JSONNode& root, JSONEmitterFormat format, const std::string& path,
               JSONEmissionError* outError = nullptr);

}  // namespace JSONEmitter

// The bytes of `bytes` as they go between the quotes of a JSON string: double quote and
// backslash escaped, \b \n \f \r for those control bytes, \u00XX (upper-case hexadecimal) for
// the other control bytes except tab, which is written raw; every other byte unchanged.
std::string escapeJSONString(std::string_view bytes);
