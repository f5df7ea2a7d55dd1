// Reads arbitrary text as a dungeon, a room and a tile colour map; whatever loads is written
// back, and a colour map that loads paints a tile map from the remaining bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonTileColorMap.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

template <class Model>
std::unique_ptr<Model> readAndWriteBack(std::string_view text) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::createWithString(text);
    std::unique_ptr<Model> model = Model::deserialize(*reader);
    if (model) {
        JSONSerializationContext writer;
        model->serialize(writer);
        writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
    }
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    readAndWriteBack<DungeonModel>(text);
    readAndWriteBack<DungeonRoomModel>(text);
    std::unique_ptr<DungeonTileColorMap> colorMap = readAndWriteBack<DungeonTileColorMap>(text);
    if (colorMap && size >= 2) {
        DungeonRoomModel tiles;
        uint32_t bytesPerPixel = 3 + (data[0] & 1);
        uint32_t width = data[1] % 16;
        uint32_t bytesPerRow = width * bytesPerPixel;
        uint32_t height = bytesPerRow == 0 ? 0 : static_cast<uint32_t>(size / bytesPerRow);
        tiles.loadTileMap(*colorMap, data, width, height, bytesPerRow, bytesPerPixel);
    }
    return 0;
}
