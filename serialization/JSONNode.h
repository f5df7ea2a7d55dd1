#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum JSONNodeType : int32_t {
    JSON_TYPE_OBJECT = 0,
    JSON_TYPE_ARRAY = 1,
    JSON_TYPE_STRING = 2,
    JSON_TYPE_NUMBER = 3,
    JSON_TYPE_BOOLEAN = 4,
    JSON_TYPE_NULL = 5,
};

constexpr size_t JSON_SUBITEM_NOT_FOUND = SIZE_MAX;

// One value of a JSON document; a document is a tree of them whose root is an object or an
// array. Keys and strings are byte strings that may hold zero bytes; text outside escapes is
// never checked for being UTF-8. Copying a node copies its whole subtree.
struct JSONNode {
    JSONNodeType type = JSON_TYPE_NULL;
    // The member name of an object's subitem; absent for a root and for array elements.
    std::optional<std::string> key;
    // The members or elements of an object or array, in document order (an object keeps
    // repeated keys as separate members).
    std::vector<JSONNode> subitems;
    // The value of a string node.
    std::string string;
    double number = 0.0;
    bool boolean = false;

    explicit JSONNode(JSONNodeType nodeType = JSON_TYPE_NULL) : type(nodeType) {}
    // Copying, moving and destroying work without recursion, so that any depth of nesting a
    // parsed document can have is safe.
    JSONNode(const JSONNode& other);
    JSONNode(JSONNode&& other) noexcept = default;
    JSONNode& operator=(const JSONNode& other);
    JSONNode& operator=(JSONNode&& other) noexcept = default;
    ~JSONNode();

    static JSONNode makeString(std::string value) {
        JSONNode node(JSON_TYPE_STRING);
        node.string = std::move(value);
        return node;
    }
    static JSONNode makeNumber(double value) {
        JSONNode node(JSON_TYPE_NUMBER);
        node.number = value;
        return node;
    }
    static JSONNode makeBoolean(bool value) {
        JSONNode node(JSON_TYPE_BOOLEAN);
        node.boolean = value;
        return node;
    }

    // The number of subitems of an object or array.
    size_t count() const { return subitems.size(); }

    // The index of the first member whose key equals `key` byte for byte, or
    // JSON_SUBITEM_NOT_FOUND (always so when this node is not an object).
    size_t subitemIndexForKey(std::string_view key) const;

    // A deep copy allocated on its own.
    std::unique_ptr<JSONNode> copy() const { return std::make_unique<JSONNode>(*this); }
};
