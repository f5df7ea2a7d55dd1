/*
 * Keeps the save data of a game in parts, so that a later save redoes the work just for the rooms
 * that changed. update compares the kept rooms with the model's in order, takes the stale ones
 * again and then rebuilds what lies outside the rooms: the start and end of the hashed bytes and
 * the snapshot's frame. stateHash and snapshotText work from those parts alone, so they show the
 * game as it was at the last update. Position ties the parts to the model: room 70 is item 6 of
 * chunk 1.
 */
#include "game/model/GameStatePieces.h"

#include <algorithm>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateHasher.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameStateSnapshot.h"
#include "serialization/JSONEmitter.h"

namespace {

// What stands for the room list in the snapshot's frame: a text no name in a snapshot can hold
// (names are plain, control characters are written escaped).
const std::string ROOMS_STAND_IN = "\\u0001rooms\\u0001";

std::string compact(const JSONNode& node) {
    return JSONEmitter::writeString(node, JSON_EMITTER_FORMAT_COMPACT).value_or("");
}

}  // namespace

void GameStatePieces::update(const GameStateModel& model) {
    const size_t count = model.roomStates.size();
    // Chunk sizes follow from the room count (130 rooms make chunks of 64, 64 and 2). Another
    // count drops them all and the loop below builds them anew; otherwise kept[offset] could run
    // past the end of a shorter chunk.
    if (count != roomCount_) {
        chunks_.clear();
        roomCount_ = count;
    }
    // The address is compared as well as the revision, since another room object in the same place
    // may carry the same number.
    auto stale = [&](const Room& piece, const DungeonRoomStateModel& room) {
        return piece.room != &room || piece.revision != room.revision ||
               &room == model.currentRoomState;
    };
    auto take = [](const DungeonRoomStateModel& room) {
        Room piece;
        piece.room = &room;
        piece.revision = room.revision;
        GameStateHasher hasher;
        hasher.addRoom(room);
        piece.hashBytes = std::make_shared<const std::vector<uint8_t>>(hasher.bytes());
        // A room that is refused still has its hash bytes; its entry stays null and its error
        // waits for snapshotText to pass it on.
        if (std::optional<JSONNode> entry = GameStateSnapshot::writeRoom(room, &piece.error)) {
            piece.entry = std::make_shared<const std::string>(compact(*entry));
        }
        return piece;
    };
    for (size_t first = 0; first < count; first += ROOMS_PER_CHUNK) {
        const size_t chunkIndex = first / ROOMS_PER_CHUNK;
        const size_t size = std::min(ROOMS_PER_CHUNK, count - first);
        if (chunkIndex == chunks_.size()) {
            auto chunk = std::make_shared<Chunk>();
            chunk->reserve(size);
            for (size_t index = first; index < first + size; ++index) {
                chunk->push_back(take(*model.roomStates[index]));
            }
            chunks_.push_back(std::move(chunk));
            continue;
        }
        const Chunk& kept = *chunks_[chunkIndex];
        std::shared_ptr<Chunk> changed;
        for (size_t offset = 0; offset < size; ++offset) {
            const DungeonRoomStateModel& room = *model.roomStates[first + offset];
            if (stale(kept[offset], room)) {
                if (changed == nullptr) {
                    // The kept chunk may be shared with a copy of the pieces on another thread, so
                    // it is not written to. The first stale room clones it, later ones change the
                    // same clone, and copies go on holding the old chunk.
                    changed = std::make_shared<Chunk>(kept);
                }
                (*changed)[offset] = take(room);
            }
        }
        if (changed != nullptr) {
            chunks_[chunkIndex] = std::move(changed);
        }
    }

    GameStateHasher head;
    head.add(static_cast<uint64_t>(model.roomStates.size()));
    hashHead_ = std::make_shared<const std::vector<uint8_t>>(head.bytes());
    GameStateHasher tail;
    model.addHashTail(tail);
    hashTail_ = std::make_shared<const std::vector<uint8_t>>(tail.bytes());

    frameError_.clear();
    snapshotFrame_.reset();
    if (std::optional<JSONNode> frame =
            GameStateSnapshot::write(model, JSONNode::makeString("\x01rooms\x01"), &frameError_)) {
        snapshotFrame_ = compact(*frame);
    }
}

uint64_t GameStatePieces::stateHash() const {
    std::vector<const std::vector<uint8_t>*> pieces;
    pieces.reserve(roomCount_ + 2);
    // Head and tail are null until the first update.
    if (hashHead_ != nullptr) {
        pieces.push_back(hashHead_.get());
    }
    for (const std::shared_ptr<const Chunk>& chunk : chunks_) {
        for (const Room& room : *chunk) {
            pieces.push_back(room.hashBytes.get());
        }
    }
    if (hashTail_ != nullptr) {
        pieces.push_back(hashTail_.get());
    }
    return GameStateHasher::hashOf(pieces);
}

std::optional<std::string> GameStatePieces::snapshotText(std::string* error) const {
    auto refuse = [error](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return std::nullopt;
    };
    // The reasons in the order the whole snapshot meets them.
    if (!snapshotFrame_ && frameError_ == "the game has no player in a room") {
        return refuse(frameError_);
    }
    size_t length = 0;
    for (const std::shared_ptr<const Chunk>& chunk : chunks_) {
        for (const Room& room : *chunk) {
            if (room.entry == nullptr) {
                return refuse(room.error);
            }
            // One more byte for the comma; the two brackets are added in reserve.
            length += room.entry->size() + 1;
        }
    }
    if (!snapshotFrame_) {
        return refuse(frameError_);
    }
    // The quotes belong to the text that is replaced: the list goes in as a JSON array, not inside
    // a string.
    const std::string quotedStandIn = "\"" + ROOMS_STAND_IN + "\"";
    const size_t at = snapshotFrame_->find(quotedStandIn);
    if (at == std::string::npos) {
        return refuse("the snapshot could not be put together");
    }
    std::string text;
    text.reserve(snapshotFrame_->size() + length + 2);
    text.append(*snapshotFrame_, 0, at);
    text += '[';
    bool first = true;
    for (const std::shared_ptr<const Chunk>& chunk : chunks_) {
        for (const Room& room : *chunk) {
            if (!first) {
                text += ',';
            }
            first = false;
            text += *room.entry;
        }
    }
    text += ']';
    text.append(*snapshotFrame_, at + quotedStandIn.size());
    return text;
}
