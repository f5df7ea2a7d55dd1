/*
 * Checks how an inventory's ordered item list responds to adding, using and copying items. Each
 * test builds a small inventory, changes it, then compares the whole `items` vector, so a wrong
 * order or a stray entry fails as well as a wrong count. The `keys` helper writes key-only lists
 * briefly, both as starting contents and as expected results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/model/InventoryModel.h"

namespace {

std::vector<InventoryItem> keys(std::initializer_list<uint32_t> ids) {
    std::vector<InventoryItem> items;
    for (uint32_t id : ids) {
        items.push_back({INVENTORY_ITEM_KEY, id});
    }
    return items;
}

}  // namespace

TEST(InventoryModel, UseKeyRemovesOnlyTheFirstMatchingKeyAndKeepsOrder) {
    InventoryModel inventory;
    inventory.addItem(INVENTORY_ITEM_KEY, 3);
    inventory.addItem(INVENTORY_ITEM_HEAL_POWERUP, 2);  // a heal gem of rank 2 is not key 2
    inventory.addItem(INVENTORY_ITEM_KEY, 2);
    inventory.addItem(INVENTORY_ITEM_KEY, 1);
    inventory.addItem(INVENTORY_ITEM_KEY, 2);

    inventory.useKey(2);
    EXPECT_EQ(inventory.items, (std::vector<InventoryItem>{{INVENTORY_ITEM_KEY, 3},
                                                           {INVENTORY_ITEM_HEAL_POWERUP, 2},
                                                           {INVENTORY_ITEM_KEY, 1},
                                                           {INVENTORY_ITEM_KEY, 2}}));
    EXPECT_TRUE(inventory.hasKey(2));
    inventory.useKey(2);
    EXPECT_FALSE(inventory.hasKey(2));
    inventory.useKey(2);  // none left: nothing happens
    EXPECT_EQ(inventory.items, (std::vector<InventoryItem>{{INVENTORY_ITEM_KEY, 3},
                                                           {INVENTORY_ITEM_HEAL_POWERUP, 2},
                                                           {INVENTORY_ITEM_KEY, 1}}));
}

TEST(InventoryModel, UnknownItemTypeWarnsAndAddsNothing) {
    InventoryModel inventory(keys({1}));
    testing::internal::CaptureStderr();
    // The inventory already holds key 1, so the test can tell a refused item from a list that was
    // emptied or overwritten. The warning is compared in full, including its final newline.
    inventory.addItem(2, 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Unknown inventory item type 2\n");
    EXPECT_EQ(inventory.items, keys({1}));
}

TEST(InventoryModel, CopiesAreIndependent) {
    std::vector<InventoryItem> source = keys({4, 5});
    auto inventory = InventoryModel::createWithItems(source);
    source[0].value = 9;  // the inventory holds its own copy
    auto copy = inventory->copy();
    // Key 4 is first in the list, so the copy keeps only key 5 while the original must still hold
    // both.
    copy->useKey(4);
    EXPECT_EQ(inventory->items, keys({4, 5}));
    EXPECT_EQ(copy->items, keys({5}));
    EXPECT_EQ(InventoryModel::create()->itemCount(), 0u);
}
