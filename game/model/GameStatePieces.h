#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DungeonRoomStateModel;
class GameStateModel;

// What a save of the game takes of it (its state hash and its snapshot, GameStateSnapshot), in
// pieces: one for each room, kept from one save to the next while the room's revision stays, and
// one for the rest. Bringing the pieces up to date costs what changed since: the room the player
// is in and those stepped, reset or changed since; the others are kept as they were, shared.
//
// Putting the pieces together (the hash, the snapshot's text) costs the whole game, and is meant
// for another thread: a copy of the pieces, made on the game thread, is cheap and stays valid.
class GameStatePieces {
  public:
    // Brings the pieces up to date with `model`. The room the player is in is always taken again:
    // the player's commands change it between steps.
    void update(const GameStateModel& model);

    // The game's state hash as GameStateModel::stateHash gives it.
    uint64_t stateHash() const;
    // The snapshot as GameStateSnapshot::write gives it, written out as compact JSON text;
    // nothing, with the reason in *error, when it gives nothing.
    std::optional<std::string> snapshotText(std::string* error = nullptr) const;

  private:
    struct Room {
        const DungeonRoomStateModel* room = nullptr;
        uint64_t revision = 0;
        std::shared_ptr<const std::vector<uint8_t>> hashBytes;
        // The room's entry of the snapshot's room list as compact JSON; null when the room holds
        // an object that cannot be saved.
        std::shared_ptr<const std::string> entry;
        std::string error;
    };

    // The rooms in chunks, shared between copies of the pieces: a change copies only the chunks
    // of the rooms it touched, so that copying the pieces, as bringing them up to date, costs
    // little more than what changed.
    static constexpr size_t ROOMS_PER_CHUNK = 64;
    using Chunk = std::vector<Room>;
    std::vector<std::shared_ptr<const Chunk>> chunks_;
    size_t roomCount_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> hashHead_;
    std::shared_ptr<const std::vector<uint8_t>> hashTail_;
    // The snapshot's text with a stand-in for the room list, or nothing (with the reason).
    std::optional<std::string> snapshotFrame_;
    std::string frameError_;
};
