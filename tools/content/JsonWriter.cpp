/*
 * Appends each member to one string as soon as it is added. hasMembers_ is a stack with one flag
 * per open object or array: its depth sets the indent, its top flag tells whether a comma is due.
 * Nesting isn't checked, so callers must pair each begin with its matching end.
 */
#include "tools/content/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/IOUtilities.h"

void JsonWriter::newline() {
    text_ += '\n';
    text_.append(hasMembers_.size() * 2, ' ');
}

// Only quotes and backslashes are escaped, so the text must hold no control characters.
void JsonWriter::appendQuoted(std::string_view text) {
    text_ += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            text_ += '\\';
        }
        text_ += c;
    }
    text_ += '"';
}

// Runs before every value. An empty key writes no name, as array elements and the root need.
void JsonWriter::beginValue(std::string_view key) {
    if (!hasMembers_.empty()) {
        if (hasMembers_.back()) {
            text_ += ',';
        }
        hasMembers_.back() = true;
        newline();
    }
    if (!key.empty()) {
        appendQuoted(key);
        text_ += ": ";
    }
}

JsonWriter& JsonWriter::beginObject(std::string_view key) {
    beginValue(key);
    text_ += '{';
    hasMembers_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    bool any = hasMembers_.back();
    // Popped before the newline, so the closing brace lines up with the line that opened the
    // object. An empty object stays "{}".
    hasMembers_.pop_back();
    if (any) {
        newline();
    }
    text_ += '}';
    if (hasMembers_.empty()) {
        text_ += '\n';
    }
    return *this;
}

JsonWriter& JsonWriter::beginArray(std::string_view key) {
    beginValue(key);
    text_ += '[';
    hasMembers_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    bool any = hasMembers_.back();
    hasMembers_.pop_back();
    if (any) {
        newline();
    }
    text_ += ']';
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view key, std::string_view value) {
    beginValue(key);
    appendQuoted(value);
    return *this;
}

// The value must be finite, as JSON has no NaN or infinity. 0.25 needs two digits, 100 comes out
// as 1e+02, and a float 0.1f, widened to double, as 0.10000000149011612.
JsonWriter& JsonWriter::number(std::string_view key, double value) {
    beginValue(key);
    char buffer[32];
    // The shortest of %.1g ... %.17g that reads back as the same double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    text_ += buffer;
    return *this;
}

JsonWriter& JsonWriter::boolean(std::string_view key, bool value) {
    beginValue(key);
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::point(std::string_view key, double x, double y) {
    return beginObject(key).number("x", x).number("y", y).endObject();
}

bool JsonWriter::writeFile(const std::string& path) const {
    return writeFileSimple(path, text_.data(), text_.size());
}
