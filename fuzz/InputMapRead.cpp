// Reads arbitrary text as stored control bindings; a map that loads is queried, edited and
// written back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/Atom.h"
#include "input/InputMap.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

// Runs a stored map through its whole life: it is deserialized, queried with small codes for one
// action, changed, and serialized again. Text that yields no map ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::createWithString(text);
    std::unique_ptr<InputMap> map = InputMap::deserialize(*reader);
    if (!map) {
        return 0;
    }
    Atom attack = Atom::fromString("attack");
    for (uint32_t code = 0; code < 8; code++) {
        map->isKeyBound(attack, code);
        map->isButtonBound(attack, 0, 0, code);
        map->isAxisBound(attack, 0, 0, code);
    }
    // The edits come after the queries, which therefore see the bindings as loaded, and before
    // serialization, which therefore covers a changed map.
    map->bindButton(attack, 1, 2, 3);
    map->unbindAllAxesForAction(attack);
    JSONSerializationContext writer;
    map->serialize(writer);
    writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
    return 0;
}
