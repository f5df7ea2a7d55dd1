#include "serialization/JSONNode.h"

size_t JSONNode::subitemIndexForKey(std::string_view wanted) const {
    if (type != JSON_TYPE_OBJECT) {
        return JSON_SUBITEM_NOT_FOUND;
    }
    for (size_t index = 0; index < subitems.size(); index++) {
        if (subitems[index].key && *subitems[index].key == wanted) {
            return index;
        }
    }
    return JSON_SUBITEM_NOT_FOUND;
}

namespace {

// Everything of `node` but its subitems.
JSONNode withoutSubitems(const JSONNode& node) {
    JSONNode result(node.type);
    result.key = node.key;
    result.string = node.string;
    result.number = node.number;
    result.boolean = node.boolean;
    return result;
}

}  // namespace

JSONNode::JSONNode(const JSONNode& other)
    : type(other.type),
      key(other.key),
      string(other.string),
      number(other.number),
      boolean(other.boolean) {
    // Each destination array is reserved to its final size before it is filled, so the
    // pointers kept in `pending` stay valid.
    std::vector<std::pair<const JSONNode*, JSONNode*>> pending{{&other, this}};
    while (!pending.empty()) {
        auto [source, destination] = pending.back();
        pending.pop_back();
        destination->subitems.reserve(source->subitems.size());
        for (const JSONNode& child : source->subitems) {
            destination->subitems.push_back(withoutSubitems(child));
            pending.push_back({&child, &destination->subitems.back()});
        }
    }
}

JSONNode& JSONNode::operator=(const JSONNode& other) {
    if (this != &other) {
        JSONNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JSONNode::~JSONNode() {
    // Detach every subitem array before releasing it, so that no destructor call ever finds a
    // node with subitems of its own; each array is moved, never its nodes.
    if (subitems.empty()) {
        return;
    }
    std::vector<std::vector<JSONNode>> pending;
    pending.push_back(std::move(subitems));
    while (!pending.empty()) {
        std::vector<JSONNode> items = std::move(pending.back());
        pending.pop_back();
        for (JSONNode& item : items) {
            if (!item.subitems.empty()) {
                pending.push_back(std::move(item.subitems));
            }
        }
    }
}
