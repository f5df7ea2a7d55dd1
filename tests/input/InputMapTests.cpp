/*
 * Checks that InputMap keeps its bindings consistent and that they survive being written as JSON
 * and read back. The tests change a map through its bind and unbind methods, then look at its
 * lists directly or at the compact JSON text. The two JSON helpers join the map to the
 * serialization contexts, and the last test feeds the reader text that it must refuse.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/InputMap.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

Atom action(const char* name) {
    return Atom::fromString(name);
}

std::string toJSON(const InputMap& map) {
    JSONSerializationContext context;
    map.serialize(context);
    return context.writeToString(JSON_EMITTER_FORMAT_COMPACT).value_or("");
}

// Returns null both when no context can be made from the text and when the map's own reader
// refuses the content, so the callers need only one check.
std::unique_ptr<InputMap> fromJSON(const std::string& json) {
    std::unique_ptr<JSONDeserializationContext> context =
        JSONDeserializationContext::createWithString(json);
    return context ? InputMap::deserialize(*context) : nullptr;
}

}  // namespace

TEST(InputMap, BindingNeverStoresDuplicates) {
    InputMap map;
    map.bindKey(action("left"), 80);
    map.bindKey(action("left"), 80);
    map.bindKey(action("attack"), 44);
    map.bindKey(action("attack"), 29);
    EXPECT_EQ(map.keyboardBindings.size(), 3u);

    // An action holds at most one direction of an axis: binding again replaces the thresholds.
    map.bindAxis(action("left"), 1, 2, 0, -0.5f, -0.375f);
    // The sign changes from negative to positive, yet the count stays at 1: the action, device and
    // axis identify the binding, not the direction.
    map.bindAxis(action("left"), 1, 2, 0, 0.5f, 0.375f);
    ASSERT_EQ(map.gamepadMaps.size(), 1u);
    ASSERT_EQ(map.gamepadMaps[0].axisBindings.size(), 1u);
    EXPECT_EQ(map.gamepadMaps[0].axisBindings[0].triggerThreshold, 0.5f);
    EXPECT_TRUE(map.isAxisBound(action("left"), 1, 2, 0));
    EXPECT_FALSE(map.isAxisBound(action("left"), 1, 3, 0));
}

TEST(InputMap, UnbindingKeepsOrderAndEmptyDeviceMaps) {
    InputMap map;
    map.bindAxis(action("up"), 7, 8, 1, -0.5f, -0.375f);
    map.bindAxis(action("down"), 7, 8, 1, 0.5f, 0.375f);
    map.bindAxis(action("left"), 7, 8, 1, 0.0f, 0.0f);  // equal thresholds, not above 0: negative
    // The false selects the negative direction. "up" goes because of its -0.5 trigger and "left"
    // because its zero thresholds count as negative, while "down" at 0.5 stays.
    map.unbindAllActionsForAxis(7, 8, 1, false);
    ASSERT_EQ(map.gamepadMaps[0].axisBindings.size(), 1u);
    EXPECT_EQ(map.gamepadMaps[0].axisBindings[0].actionID, action("down"));

    map.bindButton(action("attack"), 0x45e, 0x28e, 3);
    EXPECT_EQ(map.gamepadMaps.size(), 2u);
    map.unbindButton(action("attack"), 0x45e, 0x28e, 3);
    map.unbindButton(action("attack"), 0x45e, 0x28e, 3);  // not bound: nothing happens
    EXPECT_EQ(map.gamepadMaps.size(), 2u);
    // The emptied device map is still written, with its ids in decimal: 0x45e is 1118 and 0x28e is
    // 654.
    EXPECT_NE(toJSON(map).find(R"({"vendor_id":1118,"product_id":654,"button_bindings":{},)"
                               R"("axis_bindings":[]})"),
              std::string::npos)
        << toJSON(map);

    map.bindKey(action("a"), 1);
    map.bindKey(action("b"), 2);
    map.bindKey(action("a"), 3);
    // Both keys of "a" go, though the binding of "b" lies between them; key 2 is left.
    map.unbindAllKeysForAction(action("a"));
    ASSERT_EQ(map.keyboardBindings.size(), 1u);
    EXPECT_EQ(map.keyboardBindings[0].keyCode, 2u);
}

TEST(InputMap, RoundTripsThroughItsSerializedForm) {
    InputMap map;
    map.bindKey(action("left"), 80);
    map.bindKeyModifier(action("special"), 0x1);
    map.bindButton(action("attack"), 1, 2, 0);
    map.bindButton(action("attack"), 1, 2, 5);
    map.bindAxis(action("right"), 1, 2, 0, 0.5f, 0.375f);
    std::string json = toJSON(map);
    // The key modifier bound above does not appear in the text. Two buttons for one action give
    // the "attack" key twice in the same object, so the reader must not fold equal keys together.
    // The thresholds 0.5 and 0.375 are exact in binary, which keeps their text short.
    EXPECT_EQ(json,
              R"({"format_version":3,"keyboard_bindings":[{"action":"left","key_code":80}],)"
              R"("gamepad_maps":[{"vendor_id":1,"product_id":2,"button_bindings":{"attack":0,)"
              R"("attack":5},"axis_bindings":[{"action":"right","axis_id":0,)"
              R"("trigger_threshold":0.5,"release_threshold":0.375}]}]})");

    std::unique_ptr<InputMap> read = fromJSON(json);
    ASSERT_TRUE(read);
    // Modifier bindings are lost in the round trip, since they were never written.
    EXPECT_TRUE(read->keyModifierBindings.empty());
    EXPECT_TRUE(read->isKeyBound(action("left"), 80));
    // Each dictionary entry keeps its own button.
    EXPECT_TRUE(read->isButtonBound(action("attack"), 1, 2, 0));
    EXPECT_TRUE(read->isButtonBound(action("attack"), 1, 2, 5));
    EXPECT_EQ(toJSON(*read), json);
}

TEST(InputMap, RejectsOtherVersionsAndMalformedData) {
    // The three texts fail for one reason each: another format version, a keyboard binding without
    // its key_code, and no gamepad_maps list. A missing part is refused, not taken as empty.
    EXPECT_FALSE(fromJSON(R"({"format_version":2,"keyboard_bindings":[],"gamepad_maps":[]})"));
    EXPECT_FALSE(fromJSON(R"({"format_version":3,"keyboard_bindings":[{"action":"left"}],)"
                          R"("gamepad_maps":[]})"));
    EXPECT_FALSE(fromJSON(R"({"format_version":3,"keyboard_bindings":[]})"));
}
