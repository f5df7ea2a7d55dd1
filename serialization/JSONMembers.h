#pragma once

#include <cmath>
#include <string_view>
#include <utility>

#include "serialization/JSONNode.h"

// Small helpers for formats built directly on JSON documents (saves, run records).
namespace JSONMembers {

// Appends `value` to `object` as its member `name`.
inline void add(JSONNode& object, const char* name, JSONNode value) {
    value.key = name;
    object.subitems.push_back(std::move(value));
}

// The first member `name` of `object` when it is of `type`; null otherwise, and for a node that
// is not an object.
inline const JSONNode* find(const JSONNode& object, std::string_view name, JSONNodeType type) {
    if (object.type != JSON_TYPE_OBJECT) {
        return nullptr;
    }
    const size_t index = object.subitemIndexForKey(name);
    if (index == JSON_SUBITEM_NOT_FOUND || object.subitems[index].type != type) {
        return nullptr;
    }
    return &object.subitems[index];
}

// Whether `node` is a number holding a whole value from `lowest` to `highest`.
inline bool isWhole(const JSONNode* node, double lowest, double highest) {
    return node != nullptr && node->type == JSON_TYPE_NUMBER && node->number >= lowest &&
           node->number <= highest && node->number == std::floor(node->number);
}

}  // namespace JSONMembers
