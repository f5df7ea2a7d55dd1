/*
 * Keeps the carried items in one list in the order they were added, duplicates included. Lookups
 * scan it from the front, and a key matches when both kind and id agree, so a heal gem whose rank
 * equals a key id is not taken for that key.
 */
#include "game/model/InventoryModel.h"

#include <algorithm>
#include <cstdio>

InventoryModel::InventoryModel(std::span<const InventoryItem> items)
    : items(items.begin(), items.end()) {}

std::unique_ptr<InventoryModel> InventoryModel::copy() const {
    return std::make_unique<InventoryModel>(*this);
}

void InventoryModel::addItem(uint32_t type, uint32_t value) {
    if (type != INVENTORY_ITEM_HEAL_POWERUP && type != INVENTORY_ITEM_KEY) {
        std::fprintf(stderr, "Warning: Unknown inventory item type %d\n", static_cast<int>(type));
        return;
    }
    items.push_back({type, value});
}

static bool isKey(const InventoryItem& item, uint32_t keyId) {
    return item.type == INVENTORY_ITEM_KEY && item.value == keyId;
}

bool InventoryModel::hasKey(uint32_t keyId) const {
    return std::any_of(items.begin(), items.end(),
                       [keyId](const InventoryItem& item) { return isKey(item, keyId); });
}

void InventoryModel::useKey(uint32_t keyId) {
    auto found = std::find_if(items.begin(), items.end(),
                              [keyId](const InventoryItem& item) { return isKey(item, keyId); });
    // Without a matching key the list stays as it is, so callers need not ask hasKey first.
    if (found != items.end()) {
        items.erase(found);
    }
}
