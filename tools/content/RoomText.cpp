/*
 * Cuts a text into lines and words and reads single words as numbers, names or key colours. A
 * caller usually takes lines first, passes each to words, and gives the pieces to the readers. The
 * functions share nothing but the colour table, which is never written. The readers answer false
 * for a bad word and leave the caller's value as it was.
 */
#include "tools/content/RoomText.h"

#include <cctype>

namespace {

// The position is the key id, "blue" 0 to "red" 7, and the readers below count on exactly eight
// entries.
const char* const kKeyColours[] = {"blue", "violet", "lime", "green",
                                   "gold", "white",  "grey", "red"};

}  // namespace

namespace RoomText {

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    // An editor's byte-order mark before the first line is no part of it.
    size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // Empty lines are kept, so an entry's index plus one is its line number. A final line end adds
    // no entry: "a\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        result.emplace_back(text.substr(start, end - start));
        // "\r\n" ends one line, as "\n" and a lone "\r" do.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return result;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> result;
    size_t start = 0;
    while (true) {
        start = line.find_first_not_of(" \t", start);
        if (start == std::string::npos) {
            return result;
        }
        size_t end = line.find_first_of(" \t", start);
        result.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return result;
        }
        start = end;
    }
}

std::string upper(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values, which a plain char above 127 may have, hence
        // the cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool readNumber(const std::string& text, int low, int high, int& value) {
    // Three digits at most keep the sum far from overflow; "007" reads as 7, but "0012" is
    // refused.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    if (number < low || number > high) {
        return false;
    }
    value = number;
    return true;
}

bool isName(const std::string& text) {
    if (text.empty() || text.size() > 64) {
        return false;
    }
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

std::string roomNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string ending = ".room";
    // A name that is only ".room" stays whole, so stripping never leaves it empty.
    if (name.size() > ending.size() && name.ends_with(ending)) {
        name.resize(name.size() - ending.size());
    }
    return name;
}

bool readKeyColour(const std::string& text, int& keyId) {
    for (int id = 0; id < 8; ++id) {
        // Colours match in lower case only; "3" and "green" both give id 3.
        if (text == kKeyColours[id]) {
            keyId = id;
            return true;
        }
    }
    return readNumber(text, 0, 7, keyId);
}

std::string keyColourName(int keyId) {
    return keyId >= 0 && keyId < 8 ? kKeyColours[keyId] : std::to_string(keyId);
}

std::string keyColourList() {
    std::string list;
    for (const char* name : kKeyColours) {
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    return list;
}

}  // namespace RoomText
