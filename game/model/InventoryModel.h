#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/BurlObject.h"

// Kinds of item an inventory can hold.
enum InventoryItemType : uint32_t {
    INVENTORY_ITEM_HEAL_POWERUP = 0,
    INVENTORY_ITEM_KEY = 1,
};

// One carried item: a heal gem (value = its rank) or a key (value = its key id).
struct InventoryItem {
    uint32_t type = INVENTORY_ITEM_HEAL_POWERUP;
    uint32_t value = 0;

    friend bool operator==(const InventoryItem&, const InventoryItem&) = default;
};

// The items a player carries (its keys) or an enemy leaves behind when it dies (its loot), in the
// order they were added.
class InventoryModel : public BurlObject {
  public:
    InventoryModel() = default;
    // Starts with a copy of `items`.
    explicit InventoryModel(std::span<const InventoryItem> items);

    static std::unique_ptr<InventoryModel> create() { return std::make_unique<InventoryModel>(); }
    static std::unique_ptr<InventoryModel> createWithItems(std::span<const InventoryItem> items) {
        return std::make_unique<InventoryModel>(items);
    }

    virtual std::unique_ptr<InventoryModel> copy() const;
    // Appends the item; an unknown type is reported on standard error and not added.
    virtual void addItem(uint32_t type, uint32_t value);
    virtual bool hasKey(uint32_t keyId) const;
    // Removes the first key with this id, keeping the order of the other items.
    virtual void useKey(uint32_t keyId);

    size_t itemCount() const { return items.size(); }

    std::vector<InventoryItem> items;
};
