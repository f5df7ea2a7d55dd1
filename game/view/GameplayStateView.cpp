/*
 * Turns the state of one room into pictures. The constructor takes the current room, makes a view
 * for each drawable object and registers for events; from then on the room's events add and remove
 * views, and events of players, enemies and doors add short effects to the same list. That list
 * stays sorted by draw order, and draw walks it once a frame between the room below and the status
 * bar, sign and fade above. All timing, from fades to celebration sparkles, runs on the view's own
 * clock, which draw advances. Registrations hold this view's address, so they are undone before it
 * goes.
 */
#include "game/view/GameplayStateView.h"

#include <algorithm>
#include <cmath>

#include "framework/Ranrot.h"
#include "framework/ResourceManager.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/SignText.h"
#include "game/model/StaircaseModel.h"
#include "game/model/SwordSwingModel.h"
#include "game/view/DamageNumberEffect.h"
#include "game/view/DeathEffect.h"
#include "game/view/DungeonDoorOpenEffect.h"
#include "game/view/DungeonDoorView.h"
#include "game/view/DungeonKeyView.h"
#include "game/view/EnemyView.h"
#include "game/view/FigureFallEffect.h"
#include "game/view/HealPowerupView.h"
#include "game/view/HealthPickupEffect.h"
#include "game/view/KeyPickupEffect.h"
#include "game/view/PlayerView.h"
#include "game/view/ProjectileView.h"
#include "game/view/RainbowTrailEffect.h"
#include "game/view/RankUpPowerupView.h"
#include "game/view/SparkleEffect.h"
#include "game/view/StaircaseView.h"
#include "game/view/SwordSwingView.h"
#include "game/view/WorldRects.h"

namespace {

// The width of the viewport over its height.
float viewportAspect() {
    // Starts as a 1 by 1 viewport, and a height of 0 gives an aspect of 1, so the division below
    // never meets a zero.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[3] <= 0) {
        return 1.0f;
    }
    return static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]);
}

}  // namespace

GameplayStateView::GameplayStateView(GameStateModel* gameStateModel,
                                     std::unique_ptr<GameplayCamera> camera,
                                     ResourceManager* resourceManager, ViewLook look)
    : gameStateModel(gameStateModel),
      camera(std::move(camera)),
      resourceManager(resourceManager),
      look(look) {
    gameStateModel->eventDispatcher.registerForEvent<&GameplayStateView::dungeonComplete>(
        GAME_STATE_EVENT_DUNGEON_COMPLETE, this);
    // The room is remembered here, and the destructor unregisters from this same one, whatever
    // room the game state names by then.
    roomState = gameStateModel->currentRoomState;
    if (roomState != nullptr) {
        roomState->eventDispatcher.registerForEvent<&GameplayStateView::objectAdded>(
            DUNGEON_ROOM_STATE_EVENT_OBJECT_ADDED, this);
        roomState->eventDispatcher.registerForEvent<&GameplayStateView::objectRemoved>(
            DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED, this);
        roomView = DungeonRoomView::create(roomState, resourceManager);
        if (look == ViewLook::FIGURES) {
            decorations = std::make_unique<RoomDecorations>(roomState, resourceManager);
            // `this->` is needed: the parameter of the same name was moved from in the initializer
            // list and is empty by now.
            this->camera->frameRoom(static_cast<float>(roomState->width),
                                    static_cast<float>(roomState->height));
        }
        views.reserve(roomState->objectCount());
        // Objects already in the room sent their added event before this view listened, so they
        // get their views here; later ones come through objectAdded.
        for (const std::unique_ptr<GameObjectModel>& object : roomState->objects) {
            addObjectView(object.get());
        }
    }
    statusBar = std::make_unique<StatusBar>(gameStateModel, resourceManager);
    // roomSigns reads roomState, so this has to follow its assignment above.
    signs = std::make_unique<RoomSigns>(roomSigns());
    // A square from -1 to 1 on both axes, drawn as a fan of two triangles, 0-1-2 and 0-2-3.
    // drawFade stretches it to the width of the screen.
    const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    const uint8_t indexes[4] = {0, 1, 2, 3};
    fadeVertexBuffer = GLBufferObject(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    fadeIndexBuffer =
        GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes, GL_STATIC_DRAW);
}

GameplayStateView::~GameplayStateView() {
    gameStateModel->eventDispatcher.unregisterForEvent<&GameplayStateView::dungeonComplete>(
        GAME_STATE_EVENT_DUNGEON_COMPLETE, this);
    if (roomState != nullptr) {
        roomState->eventDispatcher.unregisterForEvent<&GameplayStateView::objectAdded>(
            DUNGEON_ROOM_STATE_EVENT_OBJECT_ADDED, this);
        roomState->eventDispatcher.unregisterForEvent<&GameplayStateView::objectRemoved>(
            DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED, this);
    }
    camera.reset();
    roomView.reset();
    decorations.reset();
    statusBar.reset();
    for (std::unique_ptr<GameObjectView>& view : views) {
        // A view whose object is already destroyed has a null model, and there is no dispatcher
        // left to unregister from. The model is read before the reset, since the view holds the
        // pointer to it.
        if (view->model != nullptr) {
            unwatchObject(view->model);
        }
        view.reset();
    }
}

// Keeps `views` sorted. upper_bound places a newcomer behind those of equal order, so with orders
// 0, 0, 5 a new 0 lands third and is drawn over the older two. The order has to be final before
// the call, as nothing sorts the list again. Insertion also invalidates iterators into `views`.
void GameplayStateView::insertView(std::unique_ptr<GameObjectView> view) {
    auto position =
        std::upper_bound(views.begin(), views.end(), view->drawOrder,
                         [](int32_t order, const std::unique_ptr<GameObjectView>& other) {
                             return order < other->drawOrder;
                         });
    views.insert(position, std::move(view));
}

// Finds the first match in draw order, or null. Effects without a model have a null one, so a null
// `object` would match such an effect rather than nothing.
GameObjectView* GameplayStateView::viewForObject(const GameObjectModel* object) const {
    for (const std::unique_ptr<GameObjectView>& view : views) {
        if (view->model == object) {
            return view.get();
        }
    }
    return nullptr;
}

// The type tag decides each static_cast, so a new kind of object needs its case here, and one in
// watchObject and unwatchObject too if its events matter.
void GameplayStateView::addObjectView(GameObjectModel* object) {
    std::unique_ptr<GameObjectView> view;
    switch (object->type) {
        case GAME_OBJECT_TYPE_PLAYER: {
            auto* player = static_cast<PlayerModel*>(object);
            std::unique_ptr<PlayerView> playerView = PlayerView::create(player);
            if (look == ViewLook::FIGURES) {
                playerView->showFigure(std::make_unique<FigureDrawer>(
                    resourceManager, FigureDrawer::playerFigure(player->playerClass), false));
            }
            view = std::move(playerView);
            break;
        }
        case GAME_OBJECT_TYPE_ENEMY: {
            auto* enemy = static_cast<EnemyModel*>(object);
            std::unique_ptr<EnemyView> enemyView = EnemyView::create(enemy);
            if (look == ViewLook::FIGURES) {
                // The boss flag is kept by the drawer; addFall reads it back when the enemy dies
                // to choose the longer fall and the extra sparkle.
                enemyView->showFigure(std::make_unique<FigureDrawer>(
                    resourceManager, FigureDrawer::enemyFigure(enemy->enemyType),
                    describeEnemyType(enemy->enemyType).boss));
            }
            view = std::move(enemyView);
            break;
        }
        case GAME_OBJECT_TYPE_SWORD_SWING:
            view = SwordSwingView::create(static_cast<SwordSwingModel*>(object));
            break;
        case GAME_OBJECT_TYPE_PROJECTILE:
            view = ProjectileView::create(static_cast<ProjectileModel*>(object));
            break;
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
            view = DungeonDoorView::create(static_cast<DungeonDoorModel*>(object), resourceManager);
            break;
        case GAME_OBJECT_TYPE_HEAL_POWERUP:
            view = HealPowerupView::create(static_cast<HealPowerupModel*>(object), resourceManager);
            break;
        case GAME_OBJECT_TYPE_DUNGEON_KEY:
            view = DungeonKeyView::create(static_cast<DungeonKeyModel*>(object), resourceManager);
            break;
        case GAME_OBJECT_TYPE_RANK_UP_POWERUP:
            view = RankUpPowerupView::create(static_cast<RankUpPowerupModel*>(object),
                                             resourceManager);
            break;
        case GAME_OBJECT_TYPE_STAIRCASE:
            view = StaircaseView::create(static_cast<StaircaseModel*>(object), resourceManager);
            break;
        default:
            // Room exits and anything unknown are not drawn.
            return;
    }
    watchObject(object);
    insertView(std::move(view));
}

// Every registration made here needs its counterpart in unwatchObject. One left behind would let
// the object's dispatcher call into this view after it is destroyed.
void GameplayStateView::watchObject(GameObjectModel* object) {
    EventDispatcher& events = object->eventDispatcher;
    switch (object->type) {
        case GAME_OBJECT_TYPE_PLAYER:
            events.registerForEvent<&GameplayStateView::playerDashed>(PLAYER_EVENT_DASH, this);
            events.registerForEvent<&GameplayStateView::playerRankedUp>(PLAYER_EVENT_RANK_UP, this);
            events.registerForEvent<&GameplayStateView::playerGotKey>(PLAYER_EVENT_GOT_KEY, this);
            events.registerForEvent<&GameplayStateView::playerHit>(PLAYER_EVENT_HIT, this);
            events.registerForEvent<&GameplayStateView::playerHealed>(PLAYER_EVENT_HEALED, this);
            events.registerForEvent<&GameplayStateView::playerDied>(PLAYER_EVENT_DEATH, this);
            break;
        case GAME_OBJECT_TYPE_ENEMY:
            events.registerForEvent<&GameplayStateView::enemyHit>(ENEMY_EVENT_HIT, this);
            events.registerForEvent<&GameplayStateView::enemyDied>(ENEMY_EVENT_DEATH, this);
            break;
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
            events.registerForEvent<&GameplayStateView::doorUnlocked>(DUNGEON_DOOR_EVENT_UNLOCKED,
                                                                      this);
            break;
        default:
            break;
    }
}

void GameplayStateView::unwatchObject(GameObjectModel* object) {
    switch (object->type) {
        case GAME_OBJECT_TYPE_PLAYER:
            unwatchPlayer(object);
            break;
        case GAME_OBJECT_TYPE_ENEMY:
            unwatchEnemy(object);
            break;
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
            object->eventDispatcher.unregisterForEvent<&GameplayStateView::doorUnlocked>(
                DUNGEON_DOOR_EVENT_UNLOCKED, this);
            break;
        default:
            break;
    }
}

// Serves both unwatchObject and playerDied, so an event added for the player in watchObject has to
// be added here once to cover both ways out.
void GameplayStateView::unwatchPlayer(GameObjectModel* player) {
    EventDispatcher& events = player->eventDispatcher;
    events.unregisterForEvent<&GameplayStateView::playerDashed>(PLAYER_EVENT_DASH, this);
    events.unregisterForEvent<&GameplayStateView::playerRankedUp>(PLAYER_EVENT_RANK_UP, this);
    events.unregisterForEvent<&GameplayStateView::playerGotKey>(PLAYER_EVENT_GOT_KEY, this);
    events.unregisterForEvent<&GameplayStateView::playerHit>(PLAYER_EVENT_HIT, this);
    events.unregisterForEvent<&GameplayStateView::playerHealed>(PLAYER_EVENT_HEALED, this);
    events.unregisterForEvent<&GameplayStateView::playerDied>(PLAYER_EVENT_DEATH, this);
}

void GameplayStateView::unwatchEnemy(GameObjectModel* enemy) {
    EventDispatcher& events = enemy->eventDispatcher;
    events.unregisterForEvent<&GameplayStateView::enemyHit>(ENEMY_EVENT_HIT, this);
    events.unregisterForEvent<&GameplayStateView::enemyDied>(ENEMY_EVENT_DEATH, this);
}

// The event carries the object itself. The room's own list keeps ownership, and the view gets a
// plain pointer.
bool GameplayStateView::objectAdded(Atom, void* eventData) {
    addObjectView(static_cast<GameObjectModel*>(eventData));
    return false;
}

bool GameplayStateView::objectRemoved(Atom, void* eventData) {
    auto* object = static_cast<GameObjectModel*>(eventData);
    // A shot that ends its flight, in a wall, on a creature or at the end of its range, leaves a
    // small puff there.
    if (object->type == GAME_OBJECT_TYPE_PROJECTILE) {
        // The puff goes in before the search below, because an insertion afterwards would
        // invalidate `found`. It copies nothing from the view, only the position of the shot,
        // which is still readable during the event.
        insertView(DeathEffect::create(resourceManager,
                                       static_cast<const ProjectileModel*>(object)->position,
                                       DeathEffect::SHOT_SIZE));
    }
    auto found = std::find_if(
        views.begin(), views.end(),
        [object](const std::unique_ptr<GameObjectView>& view) { return view->model == object; });
    // Objects that are not drawn, such as room exits, have no view to find and were never watched,
    // so there is nothing to undo for them.
    if (found != views.end()) {
        unwatchObject(object);
        views.erase(found);
    }
    return false;
}

// Dash and rank-up events carry the player itself, while key, hit, heal and death events carry a
// PlayerEventData. The void pointer hides the difference, so each handler's cast has to match its
// event.
bool GameplayStateView::playerDashed(Atom, void* eventData) {
    insertView(RainbowTrailEffect::create(static_cast<PlayerModel*>(eventData), resourceManager));
    return false;
}

bool GameplayStateView::playerRankedUp(Atom, void* eventData) {
    auto* player = static_cast<PlayerModel*>(eventData);
    insertView(SparkleEffect::create(player, player->position, 2.0f));
    statusBar->playerRankedUp(*player, time);
    return false;
}

bool GameplayStateView::playerGotKey(Atom, void* eventData) {
    const auto* data = static_cast<PlayerEventData*>(eventData);
    insertView(KeyPickupEffect::create(data->value, data->player, data->player->position));
    return false;
}

// Damage arrives as a positive amount and is negated for the number: a hit of 3 is passed on as
// -3, where playerHealed passes 3 as it is. The flag is true for the player's numbers and false
// for enemies'.
bool GameplayStateView::playerHit(Atom, void* eventData) {
    const auto* data = static_cast<PlayerEventData*>(eventData);
    insertView(
        DamageNumberEffect::create(-data->value, true, resourceManager, data->player->position));
    return false;
}

bool GameplayStateView::playerHealed(Atom, void* eventData) {
    const auto* data = static_cast<PlayerEventData*>(eventData);
    insertView(HealthPickupEffect::create(data->player, data->player->position));
    insertView(
        DamageNumberEffect::create(data->value, true, resourceManager, data->player->position));
    return false;
}

// The fall comes from the player's view, so it has to be added while that view is still in the
// list. Unwatching at the end means that later events of the dead player bring no more effects or
// status bar calls from here.
bool GameplayStateView::playerDied(Atom, void* eventData) {
    const auto* data = static_cast<PlayerEventData*>(eventData);
    statusBar->playerDied(*data, time);
    addFall(data->player);
    insertView(DeathEffect::create(resourceManager, data->player->position));
    insertView(
        DamageNumberEffect::create(-data->value, true, resourceManager, data->player->position));
    unwatchPlayer(data->player);
    return false;
}

bool GameplayStateView::enemyHit(Atom, void* eventData) {
    const auto* data = static_cast<EnemyEventData*>(eventData);
    insertView(
        DamageNumberEffect::create(-data->damage, false, resourceManager, data->enemy->position));
    return false;
}

// Runs like playerDied but leaves the status bar alone. The enemy's view itself stays until the
// room reports the object removed.
bool GameplayStateView::enemyDied(Atom, void* eventData) {
    const auto* data = static_cast<EnemyEventData*>(eventData);
    addFall(data->enemy);
    insertView(DeathEffect::create(resourceManager, data->enemy->position));
    insertView(
        DamageNumberEffect::create(-data->damage, false, resourceManager, data->enemy->position));
    unwatchEnemy(data->enemy);
    return false;
}

// Copies figure, colour, place and facing into an effect that no longer needs the creature. In the
// classic look the views have no figure, and a creature without a view gives a null cast; both
// leave without a fall.
void GameplayStateView::addFall(const GameObjectModel* creature) {
    const auto* view = dynamic_cast<const MovingEntityView*>(viewForObject(creature));
    if (view == nullptr || view->figure() == nullptr) {
        return;
    }
    // The cast above succeeded, so the view is that of a moving entity, which is what allows this
    // cast of its model.
    const auto* moving = static_cast<const MovingEntityModel*>(creature);
    const FigureDrawer& figure = *view->figure();
    insertView(FigureFallEffect::create(resourceManager, figure.figure(), figure.boss(),
                                        moving->position, compassDirectionAngle(moving->facing),
                                        view->fillColor));
    // `figure` is still valid after the insertion: the list may move its unique_ptrs, but the view
    // they own, and the drawer behind it, stay where they are.
    if (figure.boss()) {
        insertView(SparkleEffect::create(nullptr, moving->position, 4.0f));
    }
}

bool GameplayStateView::doorUnlocked(Atom, void* eventData) {
    auto* door = static_cast<DungeonDoorModel*>(eventData);
    insertView(DungeonDoorOpenEffect::create(door->keyId, resourceManager, door->bounds));
    // The door is let go after its first unlocking, so the opening effect plays once per
    // registration.
    door->eventDispatcher.unregisterForEvent<&GameplayStateView::doorUnlocked>(
        DUNGEON_DOOR_EVENT_UNLOCKED, this);
    return false;
}

// Starts the celebration with one large sparkle at the camera's centre, counted as the first. Its
// draw order is raised before insertView, which sorts by it. With nextSparkleTime set to the
// present, the smaller ones begin at the next draw that moves time on; a paused frame adds none.
bool GameplayStateView::dungeonComplete(Atom, void*) {
    celebrating = true;
    nextSparkleTime = time;
    std::unique_ptr<SparkleEffect> sparkle = SparkleEffect::create(nullptr, camera->position, 6.0f);
    sparkle->drawOrder += 1;
    insertView(std::move(sparkle));
    sparkleCount = 1;
    return false;
}

// Replaces any fade in progress and counts from the view's current time. Once the duration has
// passed, draw goes on laying the target colour over the screen, so a fade to an opaque colour
// keeps it covered.
void GameplayStateView::playFadeEffect(uint32_t fromColor, uint32_t toColor, double duration) {
    fadeFromColor = fromColor;
    fadeToColor = toColor;
    fadeDuration = duration;
    fading = true;
    fadeStartTime = time;
}

// Blends the two colours channel by channel, alpha included. From 0x000000FF to 0x00000000 at
// progress 0.25, the lowest byte is 255 * 0.75 = 191.25, cut to 191 (0xBF). Past the end the
// weights keep their starting values, which give the target exactly.
uint32_t GameplayStateView::fadeColor() const {
    float fromWeight = 0.0f;
    float toWeight = 1.0f;
    // A fade without duration shows its target at once.
    if (fadeDuration > 0.0) {
        float progress = static_cast<float>((time - fadeStartTime) / fadeDuration);
        if (!(progress > 1.0f)) {
            fromWeight = 1.0f - progress;
            toWeight = progress;
        }
    }
    uint32_t color = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        float channel = static_cast<float>((fadeFromColor >> shift) & 0xFF) * fromWeight +
                        static_cast<float>((fadeToColor >> shift) & 0xFF) * toWeight;
        // The clamp holds each channel within its own 8 bits, so none can spill into its neighbour
        // when they are joined.
        color |= static_cast<uint32_t>(std::clamp(channel, 0.0f, 255.0f)) << shift;
    }
    return color;
}

void GameplayStateView::addCelebrationSparkles(float aspect) {
    // The due time moves on by a fixed step instead of jumping to the present, so a slow frame
    // catches up: one that ends 2.5 steps past the due time adds three sparkles. As the count
    // starts at 1, LAST_SPARKLE small ones follow the large one.
    while (celebrating && time > nextSparkleTime && sparkleCount <= LAST_SPARKLE) {
        // Drawn in this order: x, y, size.
        float x = camera->position.x + frand(8.0f * aspect);
        float y = camera->position.y + frand(8.0f);
        float size = ufrand(2.5f) + 0.5f;
        insertView(SparkleEffect::create(nullptr, {x, y}, size));
        sparkleCount++;
        nextSparkleTime += SPARKLE_INTERVAL;
    }
}

void GameplayStateView::draw(double interval) {
    // Time moves first, so everything below, the fade and sparkles included, sees the same moment.
    // With an interval of 0 it all stands still.
    time += interval;
    const float aspect = viewportAspect();

    // Walks backwards because erasing shifts only the views behind the index, and those have been
    // checked already. This is finished before anything is inserted or drawn.
    for (size_t index = views.size(); index-- > 0;) {
        if (views[index]->finished) {
            views.erase(views.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    // Placed before the camera's update, so the sparkles spread around the centre of the previous
    // frame.
    addCelebrationSparkles(aspect);

    Matrix projection;
    // The height always spans -1 to 1 and the width grows with the aspect, so a tile stays square
    // on any screen. The camera's matrix works in these same units.
    projection.applyOrtho(-aspect, aspect, -1.0f, 1.0f, -1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);

    // The camera needs the aspect before update to know how many tiles fit across, and its matrix
    // may only be taken after update has settled the position.
    camera->aspect = aspect;
    camera->update();
    const Matrix viewMatrix = camera->getMatrix();
    // The room clears the frame, unless its picture covers all of it.
    if (roomView != nullptr) {
        roomView->draw(viewMatrix, true);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (decorations != nullptr) {
        decorations->draw(time, viewMatrix);
    }
    // Signs and the closed exit lie on the floor: drawn after the decorations and before the
    // views, they are covered by creatures and effects.
    signs->draw(viewMatrix);
    drawClosedWayBack(viewMatrix);
    for (const std::unique_ptr<GameObjectView>& view : views) {
        view->draw(interval, viewMatrix);
    }
    statusBar->draw(time, aspect);
    if (const RoomSign* sign = readSign()) {
        statusBar->drawSign(SignText::fill(sign->text,
                                           [this](std::string_view action) {
                                               // Without a bindingName function the action's own
                                               // name stands in the text, so the sign can still be
                                               // read.
                                               return bindingName ? bindingName(action)
                                                                  : std::string(action);
                                           }),
                            aspect);
    }
    if (fading) {
        // The fade covers the room, the status bar and the sign, all drawn before it. The death
        // line is drawn last so that a fade to an opaque colour does not hide it.
        drawFade(aspect);
    }
    statusBar->drawDeathLine(time, aspect);
}

// Fetches the signs from the room's file, since the room state is not asked for them. No room,
// dungeon or resource manager, or an index past the file list, means no signs.
std::vector<RoomSign> GameplayStateView::roomSigns() const {
    const DungeonModel* dungeon = gameStateModel->dungeon;
    const size_t index = gameStateModel->currentRoomIndex;
    if (roomState == nullptr || dungeon == nullptr || resourceManager == nullptr ||
        index >= dungeon->roomFiles.size()) {
        return {};
    }
    const std::string& file = dungeon->roomFiles[index];
    const auto* room = resourceManager->referenceResource<DungeonRoomModel>("dungeonRoom", file);
    if (room == nullptr) {
        return {};
    }
    // The signs are copied out before the release, after which `room` may no longer be used. A
    // room whose name differs from the one on show gives none, so signs of another room are not
    // put up here.
    std::vector<RoomSign> found =
        room->name == roomState->name ? room->signs : std::vector<RoomSign>();
    resourceManager->releaseResource("dungeonRoom", file);
    return found;
}

const PlayerModel* GameplayStateView::playerInRoom() const {
    const GameObjectModel* player = gameStateModel->player;
    if (player == nullptr || roomState == nullptr) {
        return nullptr;
    }
    // The game's pointer is compared, never followed, until the room is known to hold it.
    for (const std::unique_ptr<GameObjectModel>& object : roomState->objects) {
        if (object.get() == player) {
            return gameStateModel->player;
        }
    }
    return nullptr;
}

// Marks the exit the player came in by, for as long as arrivalExit is set: a pulsing patch with
// bars over it. Every exit with that name is marked, and all the rectangles go out in one draw at
// the end.
void GameplayStateView::drawClosedWayBack(const Matrix& viewMatrix) const {
    const PlayerModel* player = playerInRoom();
    if (player == nullptr || !player->arrivalExit) {
        return;
    }
    // A slow glow, by view time: it changes nothing in the game.
    const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(time * 3.0));
    // The alpha is joined to the colour with an OR further down, which needs the sum to stay
    // within 255 and the colour's lowest byte to be 0.
    const auto alpha = static_cast<uint32_t>(CLOSED_EXIT_ALPHA + pulse * CLOSED_EXIT_PULSE);
    WorldRects rects;
    for (const std::unique_ptr<GameObjectModel>& object : roomState->objects) {
        if (object->type != GAME_OBJECT_TYPE_ROOM_EXIT) {
            continue;
        }
        const auto& exit = static_cast<const RoomExitModel&>(*object);
        if (exit.name != player->arrivalExit) {
            continue;
        }
        const Rect4f& b = exit.bounds;
        rects.add(b.left, b.bottom, b.right, b.top, CLOSED_EXIT_COLOR | alpha);
        // Bars across the exit's long side.
        const bool wide = b.right - b.left > b.top - b.bottom;
        const float length = wide ? b.right - b.left : b.top - b.bottom;
        // Splits the length into about half-tile parts, with bars only at the inner joints: length
        // 3 gives 6 parts and 5 bars. The minimum of 2 leaves a very short exit one bar in its
        // middle.
        const int bars = std::max(2, static_cast<int>(length * 2.0f));
        for (int bar = 1; bar < bars; ++bar) {
            const float at = static_cast<float>(bar) / static_cast<float>(bars);
            if (wide) {
                const float x = b.left + at * (b.right - b.left);
                rects.add(x - 0.04f, b.bottom, x + 0.04f, b.top, CLOSED_EXIT_BAR_COLOR);
            } else {
                const float y = b.bottom + at * (b.top - b.bottom);
                rects.add(b.left, y - 0.04f, b.right, y + 0.04f, CLOSED_EXIT_BAR_COLOR);
            }
        }
    }
    rects.draw(viewMatrix);
}

// Null when the player is not in the room or no sign is near. The result points into `signs`, so
// it is good only while that object stays as it is.
const RoomSign* GameplayStateView::readSign() const {
    const PlayerModel* player = playerInRoom();
    return player != nullptr ? signs->signNear(player->position) : nullptr;
}

void GameplayStateView::drawFade(float aspect) const {
    // Both buffers have to be bound before the calls below, because bufferOffset(0) means the
    // start of the bound buffer rather than an address.
    fadeVertexBuffer.bind();
    fadeIndexBuffer.bind();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    // The projection runs from -aspect to aspect across, so scaling x by the aspect makes the
    // square reach both edges. The camera plays no part, as loading this matrix replaces the one
    // the room was drawn with.
    Matrix matrix = Matrix().scaled(aspect, 1.0f, 1.0f);
    glLoadMatrixf(matrix.m);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 2 * sizeof(float), bufferOffset(0));
    setColor(fadeColor());
    glDrawElements(GL_TRIANGLE_FAN, 4, GL_UNSIGNED_BYTE, bufferOffset(0));
    // The vertex array, blending and both buffers are switched off again, so that later drawing
    // with plain memory arrays does not read from these buffers.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    fadeIndexBuffer.unbind();
    fadeVertexBuffer.unbind();
}
