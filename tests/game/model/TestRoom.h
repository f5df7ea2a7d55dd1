#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/model/CollisionManager.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/MovingEntityModel.h"

// A room drawn as text, top row first: '#' is a wall, anything else floor.
inline std::unique_ptr<DungeonRoomStateModel> makeRoom(const std::vector<std::string>& rows) {
    uint32_t height = static_cast<uint32_t>(rows.size());
    uint32_t width = height == 0 ? 0 : static_cast<uint32_t>(rows[0].size());
    std::vector<DungeonTile> tiles;
    for (uint32_t y = 0; y < height; ++y) {
        for (char c : rows[height - 1 - y]) {
            tiles.push_back({c == '#' ? TILE_TYPE_WALL : TILE_TYPE_FLOOR, Atom()});
        }
    }
    return DungeonRoomStateModel::create(Atom::fromString("test_room"), width, height, tiles,
                                         "test_canvas");
}

// An open floor of the given size with a wall border.
inline std::unique_ptr<DungeonRoomStateModel> makeWalledRoom(uint32_t width, uint32_t height) {
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < height; ++y) {
        bool edge = y == 0 || y + 1 == height;
        std::string row(width, edge ? '#' : '.');
        if (!row.empty()) {
            row.front() = '#';
            row.back() = '#';
        }
        rows.push_back(row);
    }
    return makeRoom(rows);
}

// One contact as a test object saw it.
struct ContactLog {
    const void* receiver;
    GameObjectType otherType;  // GAME_OBJECT_TYPE_NONE for a wall tile
    bool wall;
    CollisionRecord record;
    float timeslice;
};

// A creature of a given kind that glides at constant velocity (no steering) and logs contacts.
class Glider : public MovingEntityModel {
  public:
    Glider(DungeonRoomStateModel* room, GameObjectType kind, Vector2f center, Vector2f velocity,
           std::vector<ContactLog>* log = nullptr)
        : MovingEntityModel(room), log(log) {
        type = kind;
        position = lastPosition = center;
        this->velocity = velocity;
    }
    std::unique_ptr<GameObjectModel> copy() const override {
        return std::unique_ptr<GameObjectModel>(new Glider(*this));
    }
    void update() override {
        lastPosition = position;
        position += velocity;
    }
    void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                           float timeslice) override {
        if (log != nullptr) {
            log->push_back({this, other ? other->type : GAME_OBJECT_TYPE_NONE, other == nullptr,
                            record, timeslice});
        }
        struck = true;
        MovingEntityModel::collisionInternal(other, record, timeslice);
    }
    // Like a creature that turns invulnerable when hit, a glider may decline further contacts.
    bool wouldCollide(const GameObjectModel& other) const override {
        return !(onlyOnce && struck) && MovingEntityModel::wouldCollide(other);
    }

    std::vector<ContactLog>* log;
    bool onlyOnce = false;
    bool struck = false;

  protected:
    Glider(const Glider& source) = default;
};

// One step the way the game runs it.
inline void stepRoom(DungeonRoomStateModel& room) {
    room.step();
}

template <class T, class... Args>
T* addTo(DungeonRoomStateModel& room, Args&&... args) {
    auto object = std::make_unique<T>(&room, std::forward<Args>(args)...);
    T* raw = object.get();
    room.addObject(std::move(object));
    return raw;
}

// A still box of a given kind (a door, a key, a room exit ...) that logs contacts.
class StillBox : public GameObjectModel {
  public:
    StillBox(DungeonRoomStateModel* room, GameObjectType kind, Rect4f bounds,
             std::vector<ContactLog>* log = nullptr)
        : GameObjectModel(room), bounds(bounds), log(log) {
        type = kind;
    }
    std::unique_ptr<GameObjectModel> copy() const override {
        return std::unique_ptr<GameObjectModel>(new StillBox(*this));
    }
    Rect4f roughBounds() override { return bounds; }
    CollisionGeometry collisionGeometry() override {
        Vector2f corner{bounds.left, bounds.bottom};
        return CollisionGeometry::makeBox(corner, corner, bounds.right - bounds.left,
                                          bounds.top - bounds.bottom);
    }
    void collision(const GameObjectModel* other, CollisionRecord record, float timeslice) override {
        if (log != nullptr) {
            log->push_back({this, other ? other->type : GAME_OBJECT_TYPE_NONE, other == nullptr,
                            record, timeslice});
        }
    }
    void softReset() override { ++softResets; }

    Rect4f bounds;
    std::vector<ContactLog>* log;
    int softResets = 0;

  protected:
    StillBox(const StillBox& source) = default;
};
