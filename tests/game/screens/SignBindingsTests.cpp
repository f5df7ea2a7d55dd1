// Every sign of the shipped dungeon as a player reads it, with the bindings of a first start on
// the keyboard and on a pad of the common layout.
#include "game/screens/SignBindings.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/model/DungeonRoomModel.h"
#include "game/model/SignText.h"
#include "input/DefaultBindings.h"
#include "input/InputMap.h"
#include "serialization/JSONDeserializationContext.h"

namespace {

// These two numbers tie a pad to its bindings: a SignBindings finds names only for the pair that
// bindGamepad was given.
constexpr int32_t PAD_VENDOR = 0x045e;
constexpr int32_t PAD_PRODUCT = 0x028e;

// The default bindings: keys, and a pad whose buttons and axes follow the kernel's layout.
InputMap defaultBindings() {
    InputMap map;
    DefaultBindings::bindKeys(map);
    const std::vector<uint16_t> buttons = {BTN_SOUTH, BTN_EAST, BTN_NORTH,  BTN_WEST,
                                           BTN_TL,    BTN_TR,   BTN_SELECT, BTN_START};
    const std::vector<uint16_t> axes = {ABS_X, ABS_Y, ABS_RX, ABS_RY, ABS_HAT0X, ABS_HAT0Y};
    DefaultBindings::bindGamepad(map, PAD_VENDOR, PAD_PRODUCT, buttons, axes);
    return map;
}

std::string shown(const RoomSign& sign, const InputMap& map, const SignBindings& device) {
    // The filler asks for one name per action in the text, so the same sign and map read
    // differently for each device.
    return SignText::fill(sign.text,
                          [&](std::string_view action) { return device.nameOf(map, action); });
}

// The signs of every room file the game ships, by room.
std::map<std::string, std::vector<RoomSign>> shippedSigns() {
    // An ordered map, so the printed signs come in the same order whatever order the folder is
    // listed in.
    std::map<std::string, std::vector<RoomSign>> signs;
    const std::filesystem::path folder =
        std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources/dungeons/dungeon0";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The dungeon file and the tile file lie in the same folder but are not rooms, so they
        // would fail to deserialize as one.
        if (entry.path().extension() != ".json" || name == "dungeon0.json" ||
            name == "tiles.json") {
            continue;
        }
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        auto reader = JSONDeserializationContext::createWithString(text.str());
        std::unique_ptr<DungeonRoomModel> room = DungeonRoomModel::deserialize(*reader);
        // Not fatal, so a broken room is reported by file name and the others are still read. An
        // ASSERT would not compile here, as the function returns a value.
        EXPECT_NE(room, nullptr) << name;
        if (room != nullptr && !room->signs.empty()) {
            // Keyed by the room's own name, not its file name. Rooms without signs get no entry,
            // which is what lets the test below use count to ask whether a room has any.
            signs[room->name.c_str()] = room->signs;
        }
    }
    return signs;
}

}  // namespace

TEST(SignBindings, EverySignOfTheDungeonNamesTheBindingsInForce) {
    const InputMap map = defaultBindings();
    const SignBindings keyboard;
    // The flag selects the pad; a default SignBindings, as above, names keys.
    const SignBindings pad{true, PAD_VENDOR, PAD_PRODUCT};
    const std::map<std::string, std::vector<RoomSign>> signs = shippedSigns();
    // The keep teaches, one thing a room.
    for (const char* room :
         {"entry_hall", "guard_corridor", "armory", "barracks", "treasury", "gatehouse"}) {
        EXPECT_TRUE(signs.count(room)) << room << " has no sign";
    }
    for (const auto& [room, list] : signs) {
        for (const RoomSign& sign : list) {
            const std::string onKeys = shown(sign, map, keyboard);
            const std::string onPad = shown(sign, map, pad);
            std::cout << room << "\n  keyboard: " << onKeys << "\n  pad:      " << onPad << "\n";
            for (const std::string& text : {onKeys, onPad}) {
                // SignText::fill leaves a name it does not know in its braces, so a brace left
                // over betrays a misspelt action in the shipped text.
                EXPECT_EQ(text.find('{'), std::string::npos) << text;
                // This is how nameOf answers for an action without a binding; a shipped sign
                // should never show it with the default bindings.
                EXPECT_EQ(text.find("nothing bound"), std::string::npos) << text;
                // Filling can lengthen a sign, as "{up}" has 4 characters and "Up arrow" has 8, so
                // 64 bytes are allowed on top of the limit for the written text.
                EXPECT_LE(text.size(), RoomSign::MAX_TEXT + 64);
            }
        }
    }
    // Fatal checks, because `at` throws on a missing room and hall[0] and hall[1] need two signs.
    ASSERT_EQ(signs.count("entry_hall"), 1u);
    const std::vector<RoomSign>& hall = signs.at("entry_hall");
    ASSERT_EQ(hall.size(), 2u);
    // rfind from position 0 matches only at the start, so the rest of the sign may be reworded
    // freely.
    EXPECT_EQ(shown(hall[0], map, keyboard)
                  .rfind("Walk with Up arrow, Left arrow, Down arrow and "
                         "Right arrow.",
                         0),
              0u)
        << shown(hall[0], map, keyboard);
    EXPECT_EQ(shown(hall[1], map, keyboard).rfind("Press Space to attack.", 0), 0u)
        << shown(hall[1], map, keyboard);
    EXPECT_EQ(shown(hall[1], map, pad).rfind("Press pad button 1 to attack.", 0), 0u)
        << shown(hall[1], map, pad);
}

TEST(SignBindings, AnActionWithNothingBoundSaysSo) {
    InputMap map = defaultBindings();
    // Only the keys go: the map is this test's own copy, and the other actions stay bound.
    map.unbindAllKeysForAction(Atom::fromString("special"));
    EXPECT_EQ(SignBindings{}.nameOf(map, "special"), "nothing bound to special");
    // A pad the map knows nothing of.
    EXPECT_EQ((SignBindings{true, 1, 2}.nameOf(map, "attack")), "nothing bound to attack");
    // A rebound key is named as it is now.
    map.unbindAllKeysForAction(Atom::fromString("attack"));
    map.bindKey(Atom::fromString("attack"), 9);  // F
    EXPECT_EQ(SignBindings{}.nameOf(map, "attack"), "F");
}

TEST(SignText, FillsActionsAndLeavesOtherBracesAsWritten) {
    auto upper = [](std::string_view action) { return "<" + std::string(action) + ">"; };
    std::string unknown;
    EXPECT_EQ(SignText::fill("{attack} then {special}", upper, &unknown),
              "<attack> then <special>");
    EXPECT_TRUE(unknown.empty());
    // A name that is no action stays in its braces and is reported through `unknown`, while a
    // brace that is never closed is plain text and not reported.
    EXPECT_EQ(SignText::fill("a {gold} {up} {", upper, &unknown), "a {gold} <up> {");
    EXPECT_EQ(unknown, "gold");
    EXPECT_EQ(SignText::fill("", upper), "");
    EXPECT_EQ(SignText::fill("}{}{pause}", upper, &unknown), "}{}<pause>");
    // `unknown` still held "gold" from the earlier call, so an empty string shows that fill clears
    // it.
    EXPECT_EQ(unknown, "");
}
