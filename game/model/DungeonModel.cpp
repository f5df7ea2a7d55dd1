/*
 * Turns a dungeon document into a DungeonModel and back. deserialize makes an empty model and has
 * loadSerializedData fill it, while serialize writes the same fields in the same order. Reading
 * errors show in the context's status, which stops the loops and is tested again before the first
 * field of the model is assigned.
 */
#include "game/model/DungeonModel.h"

#include <string>
#include <utility>

#include "game/model/DungeonFormat.h"
#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

using DungeonFormat::readPosition;
using DungeonFormat::writePosition;

std::unique_ptr<DungeonModel> DungeonModel::deserialize(DeserializationContext& context) {
    auto dungeon = create();
    if (!dungeon->loadSerializedData(context)) {
        return nullptr;
    }
    return dungeon;
}

bool DungeonModel::loadSerializedData(DeserializationContext& context) {
    context.beginStructure("dungeon");
    uint16_t version = context.readUInt16("format_version");
    // The status is tested first, so a number that could not be read keeps its own failure and is
    // not reported as a wrong version. Version 2 gives the reason "format_version" is 2, not 1.
    if (context.status == SERIALIZATION_ERROR_OK && version != FORMAT_VERSION) {
        context.noteFailure("\"format_version\" is " + std::to_string(version) + ", not " +
                            std::to_string(FORMAT_VERSION));
        return false;
    }

    context.beginStructure("start");
    const char* room = context.readString("room");
    Vector2f position = readPosition(context, "position");
    int32_t facing = context.readEnumeration("facing", COMPASS_DIRECTION_ENUMERATION);
    context.endStructure();
    Atom roomName = Atom::fromString(room);

    std::vector<std::string> files;
    size_t fileCount = context.beginArray("rooms");
    // The status is part of the condition so that the first failed element ends the loop, whatever
    // count the array announced.
    for (size_t index = 0; index < fileCount && context.status == SERIALIZATION_ERROR_OK; index++) {
        const char* file = context.readString(nullptr);
        if (file != nullptr) {
            files.emplace_back(file);
        }
    }
    context.endArray();

    std::vector<DungeonExit> exitList;
    size_t exitTotal = context.beginDictionary("exits");
    for (size_t index = 0; index < exitTotal && context.status == SERIALIZATION_ERROR_OK; index++) {
        const char* name = context.readNextDictionaryKey();
        if (name == nullptr) {
            break;
        }
        DungeonExit exit;
        exit.name = Atom::fromString(name);
        context.beginStructure(name);
        exit.room = Atom::fromString(context.readString("room"));
        // A completing exit keeps the default position. serialize leaves its position out as well,
        // so such an exit reads back the same.
        if (exit.room && exit.room != DUNGEON_COMPLETE_ROOM) {
            exit.position = readPosition(context, "position");
        }
        context.endStructure();
        exitList.push_back(exit);
    }
    context.endDictionary();
    context.endStructure();

    // Up to here the results are held in locals only, so returning now leaves an already filled
    // model as it was.
    if (context.status != SERIALIZATION_ERROR_OK) {
        return false;
    }
    startRoom = roomName;
    startPosition = position;
    startFacing = static_cast<CompassDirection>(facing);
    roomFiles = std::move(files);
    exits = std::move(exitList);
    return true;
}

void DungeonModel::serialize(SerializationContext& context) const {
    context.beginStructure("dungeon");
    context.writeUInt16("format_version", FORMAT_VERSION);
    context.beginStructure("start");
    context.writeString("room", startRoom ? startRoom.c_str() : "");
    writePosition(context, "position", startPosition);
    context.writeEnumeration("facing", static_cast<int32_t>(startFacing),
                             COMPASS_DIRECTION_ENUMERATION);
    context.endStructure();
    context.beginArray("rooms");
    for (const std::string& file : roomFiles) {
        context.writeString(nullptr, file.c_str());
    }
    context.endArray();
    context.beginDictionary("exits");
    for (const DungeonExit& exit : exits) {
        context.beginStructure(exit.name ? exit.name.c_str() : "");
        context.writeString("room", exit.room ? exit.room.c_str() : "");
        if (exit.room != DUNGEON_COMPLETE_ROOM) {
            writePosition(context, "position", exit.position);
        }
        context.endStructure();
    }
    context.endDictionary();
    context.endStructure();
}

// The pointer leads into exits: it holds only as long as that vector is not changed and the model
// lives.
const DungeonExit* DungeonModel::findExit(Atom name) const {
    for (const DungeonExit& exit : exits) {
        if (exit.name == name) {
            return &exit;
        }
    }
    return nullptr;
}
