/*
 * Draws a door as a textured quad laid out in world units, then the symbols of its key over it in
 * one batch, and plays a sound when the door's model reports that it was unlocked. The quad is
 * worked out once from the door's bounds when the view is made, while the symbol centres are
 * worked out again on each draw. The view registers itself with the model's dispatcher, so the two
 * are tied until the destructor undoes that.
 */
#include "game/view/DungeonDoorView.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "game/model/DungeonDoorModel.h"

DungeonDoorView::DungeonDoorView(DungeonDoorModel* door, ResourceManager* resourceManager)
    : TexturedQuadView(door, resourceManager, "textures/door.json", doorQuad(*door),
                       keyColor(door->keyId)),
      symbols_(resourceManager) {
    drawOrder = -1;
    door->eventDispatcher.registerForEvent(DUNGEON_DOOR_EVENT_UNLOCKED, &DungeonDoorView::unlocked,
                                           this);
}

DungeonDoorView::~DungeonDoorView() {
    // Must name the same event, function and context as the constructor did, or the dispatcher
    // would keep a pointer to a destroyed view.
    if (model != nullptr) {
        model->eventDispatcher.unregisterForEvent(DUNGEON_DOOR_EVENT_UNLOCKED,
                                                  &DungeonDoorView::unlocked, this);
    }
}

std::array<TexturedVertex, 4> DungeonDoorView::doorQuad(const DungeonDoorModel& door) {
    const Rect4f& b = door.bounds;
    const float width = b.right - b.left;
    const float height = b.top - b.bottom;
    // A door 4 wide and 1 high gets s from 0 to 4 along x. A square door takes the branch below.
    if (width > height) {
        const float repeats = height > 0.0f ? width / height : 1.0f;
        return {{{b.left, b.bottom, 0.0f, 0.0f},
                 {b.right, b.bottom, repeats, 0.0f},
                 {b.right, b.top, repeats, 1.0f},
                 {b.left, b.top, 0.0f, 1.0f}}};
    }
    // Here s grows with y and t falls from left to right, which turns the picture a quarter
    // counterclockwise; a door 1 wide and 3 high repeats it 3 times upwards.
    const float repeats = width > 0.0f ? height / width : 1.0f;
    return {{{b.left, b.bottom, 0.0f, 1.0f},
             {b.right, b.bottom, 0.0f, 0.0f},
             {b.right, b.top, repeats, 0.0f},
             {b.left, b.top, repeats, 1.0f}}};
}

std::vector<Vector2f> DungeonDoorView::symbolCentres(const DungeonDoorModel& door,
                                                     float* halfSize) {
    const Rect4f& b = door.bounds;
    const float width = b.right - b.left;
    const float height = b.top - b.bottom;
    const bool lying = width > height;
    const float thickness = lying ? height : width;
    const float length = lying ? width : height;
    *halfSize = thickness * 0.3f;
    std::vector<Vector2f> centres;
    // No area, no symbols; this also keeps the division below from dividing by zero.
    if (thickness <= 0.0f) {
        return centres;
    }
    // The leftover length is shared out: a door 2.5 by 1 gets 2 symbols, 1.25 apart, at 0.625 and
    // 1.875 from its left or lower end.
    const int count = std::max(1, static_cast<int>(length / thickness));
    const float step = length / static_cast<float>(count);
    for (int index = 0; index < count; index++) {
        const float along = (static_cast<float>(index) + 0.5f) * step;
        centres.push_back(lying ? Vector2f{b.left + along, (b.bottom + b.top) / 2.0f}
                                : Vector2f{(b.left + b.right) / 2.0f, b.bottom + along});
    }
    return centres;
}

void DungeonDoorView::draw(double interval, const Matrix& viewMatrix) {
    TexturedQuadView::draw(interval, viewMatrix);
    if (model == nullptr || texture == nullptr) {
        return;
    }
    const auto* door = static_cast<DungeonDoorModel*>(model);
    float halfSize = 0.0f;
    for (Vector2f centre : symbolCentres(*door, &halfSize)) {
        symbols_.add(door->keyId, centre, halfSize);
    }
    symbols_.draw(viewMatrix);
}

Vector2f DungeonDoorView::anchor() const {
    // The quad is in world units already.
    return {0.0f, 0.0f};
}

bool DungeonDoorView::unlocked(Atom, void*, void* context) {
    // The context is the `this` given at registration.
    const auto* view = static_cast<DungeonDoorView*>(context);
    const Rect4f& b = static_cast<DungeonDoorModel*>(view->model)->bounds;
    AudioManager::playRelative("door_unlocked",
                               {(b.left + b.right) / 2.0f, (b.bottom + b.top) / 2.0f});
    return false;
}
