/*
 * Gives subclasses their defaults: everything may collide, while collision, interpolation and
 * separation do nothing until overridden.
 */
#include "game/model/GameObjectModel.h"

GameObjectModel::GameObjectModel(DungeonRoomStateModel* roomState) : roomState(roomState) {}

GameObjectModel::GameObjectModel(const GameObjectModel& source)
    : BurlObject(source),
      eventDispatcher(),
      roomState(source.roomState),
      type(source.type),
      markedForRemoval(source.markedForRemoval) {}

// Subclass parts are already destroyed here, so listeners must not use the object as its former
// subclass.
GameObjectModel::~GameObjectModel() {
    eventDispatcher.dispatchEvent(GAME_OBJECT_EVENT_DISPOSED);
}

bool GameObjectModel::wouldCollide(const GameObjectModel&) const {
    return true;
}

void GameObjectModel::collision(const GameObjectModel*, CollisionRecord, float) {}

void GameObjectModel::interpolate(float) {}

void GameObjectModel::separate(Vector2f, const GameObjectModel*) {}
