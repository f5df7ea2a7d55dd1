/*
 * Supplies the shared base behaviour of room objects: copying without listeners, the disposal
 * event, contact responses that do nothing, and the first fields of the state walk, which
 * subclasses extend.
 */
#include "game/model/GameObjectModel.h"

#include "game/model/StateFieldVisitor.h"

GameObjectModel::GameObjectModel(DungeonRoomStateModel* roomState) : roomState(roomState) {}

GameObjectModel::GameObjectModel(const GameObjectModel& source)
    : BurlObject(source),
      eventDispatcher(),
      roomState(source.roomState),
      type(source.type),
      markedForRemoval(source.markedForRemoval) {}

GameObjectModel::~GameObjectModel() {
    eventDispatcher.dispatchEvent(GAME_OBJECT_EVENT_DISPOSED);
}

bool GameObjectModel::wouldCollide(const GameObjectModel&) const {
    return true;
}

void GameObjectModel::collision(const GameObjectModel*, CollisionRecord, float) {}

void GameObjectModel::interpolate(float) {}

void GameObjectModel::separate(Vector2f, const GameObjectModel*) {}

void GameObjectModel::visitFields(StateFieldVisitor& visitor) {
    // The bound is the last enumerator, so a kind added after it has to take its place here.
    visitor.enumeration("type", type, GAME_OBJECT_TYPE_ROOM_EXIT);
    visitor.field("marked_for_removal", markedForRemoval);
}
