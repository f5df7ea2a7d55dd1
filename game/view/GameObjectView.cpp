#include "game/view/GameObjectView.h"

#include "game/model/GameObjectModel.h"

uint32_t keyColor(int32_t keyId) {
    if (keyId < 0 || keyId > 7) {
        return 0xFFFFFFFF;
    }
    return KEY_COLORS[keyId];
}

GameObjectView::GameObjectView(GameObjectModel* model) : model(model) {
    if (model != nullptr) {
        model->eventDispatcher.registerForEvent<&GameObjectView::modelDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

GameObjectView::~GameObjectView() {
    if (model != nullptr) {
        model->eventDispatcher.unregisterForEvent<&GameObjectView::modelDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

void GameObjectView::draw(double, const Matrix&) {}

bool GameObjectView::modelDisposed(Atom, void*) {
    model = nullptr;
    return false;
}
