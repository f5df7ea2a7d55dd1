#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "game/view/DungeonRoomView.h"
#include "game/view/GLBufferObject.h"
#include "game/view/GameObjectView.h"
#include "game/view/GameplayCamera.h"
#include "game/view/RoomDecorations.h"
#include "game/view/RoomSigns.h"
#include "game/view/StatusBar.h"
#include "game/view/ViewLook.h"

class DungeonRoomStateModel;
class GameObjectModel;
class GameStateModel;
class PlayerModel;
class ResourceManager;

// Draws the room the player is in: its tiles, a view for every object in it, the effects of what
// happens there, the status bar, a full-screen colour fade and, once the dungeon is complete, a
// shower of sparkles. It watches the room for objects coming and going and the player, the enemies
// and the doors for the moments that deserve an effect.
//
// The gameplay screen makes one per room (a room change means a new view) and disposes it before
// the game state it shows. Drawing needs the OpenGL context current; the projection follows the
// viewport's aspect ratio.
class GameplayStateView : public BurlObject {
  public:
    // The seconds between two celebration sparkles (1/180 s as a float).
    static constexpr double SPARKLE_INTERVAL = 0.0055555556900799274;
    static constexpr uint32_t LAST_SPARKLE = 225;
    // The exit the player arrived by, closed to it until it steps off the landing: a pale glow
    // (its alpha pulsing between the two figures) crossed by bars.
    static constexpr uint32_t CLOSED_EXIT_COLOR = 0xB8D8FF00;
    static constexpr float CLOSED_EXIT_ALPHA = 48.0f;
    static constexpr float CLOSED_EXIT_PULSE = 40.0f;
    static constexpr uint32_t CLOSED_EXIT_BAR_COLOR = 0xE8F4FF90;

    GameStateModel* gameStateModel;
    std::unique_ptr<GameplayCamera> camera;
    ResourceManager* resourceManager;
    // The room shown, the game's current room when the view was made; null for a game without
    // one (the view then draws only fades and effects).
    DungeonRoomStateModel* roomState = nullptr;
    std::unique_ptr<DungeonRoomView> roomView;
    // Entity views and effects in ascending draw order; equal orders in insertion order.
    std::vector<std::unique_ptr<GameObjectView>> views;
    GLBufferObject fadeVertexBuffer;
    GLBufferObject fadeIndexBuffer;
    bool fading = false;
    uint32_t fadeFromColor = 0;
    uint32_t fadeToColor = 0;
    // Seconds of view time: the sum of all draw intervals.
    double time = 0.0;
    double fadeDuration = 0.0;
    double fadeStartTime = 0.0;
    bool celebrating = false;
    double nextSparkleTime = 0.0;
    uint32_t sparkleCount = 0;
    // Health, rank, keys, the special, the room's name and what killed the player, over the
    // room.
    std::unique_ptr<StatusBar> statusBar;
    // How the room and its creatures are drawn. The classic look draws bare tiles, discs and a
    // camera on the player; the figures look draws figures, the room's decorations, and frames
    // a room smaller than the screen.
    const ViewLook look;
    // The torches, banners, bones and the like of the room; figures look only.
    std::unique_ptr<RoomDecorations> decorations;
    // The signs of the room shown, from its room file.
    std::unique_ptr<RoomSigns> signs;
    // What a sign names for an action ("Space", "pad button 1"); without it signs show the
    // action's own name.
    std::function<std::string(std::string_view)> bindingName;

    GameplayStateView(GameStateModel* gameStateModel, std::unique_ptr<GameplayCamera> camera,
                      ResourceManager* resourceManager, ViewLook look = ViewLook::CLASSIC);
    static std::unique_ptr<GameplayStateView> create(GameStateModel* gameStateModel,
                                                     std::unique_ptr<GameplayCamera> camera,
                                                     ResourceManager* resourceManager,
                                                     ViewLook look = ViewLook::CLASSIC) {
        return std::make_unique<GameplayStateView>(gameStateModel, std::move(camera),
                                                   resourceManager, look);
    }
    GameplayStateView(const GameplayStateView&) = delete;
    GameplayStateView& operator=(const GameplayStateView&) = delete;
    ~GameplayStateView() override;

    // Starts (or restarts) a fade from one colour (0xRRGGBBAA) to another over `duration`
    // seconds of view time. The screen stays covered with the target colour afterwards.
    virtual void playFadeEffect(uint32_t fromColor, uint32_t toColor, double duration);
    // Draws one frame after `interval` seconds of game time (0 while paused).
    virtual void draw(double interval);

    // Adds a view after every view of lower or equal draw order.
    void insertView(std::unique_ptr<GameObjectView> view);
    // The colour the fade covers the screen with at the current view time.
    uint32_t fadeColor() const;
    // The view of `object`, or null.
    GameObjectView* viewForObject(const GameObjectModel* object) const;

  private:
    // Makes the view for an object's type (none for room exits and unknown types) and listens
    // to the object for the events of its type.
    void addObjectView(GameObjectModel* object);
    void watchObject(GameObjectModel* object);
    void unwatchObject(GameObjectModel* object);
    void unwatchPlayer(GameObjectModel* player);
    void unwatchEnemy(GameObjectModel* enemy);
    void addCelebrationSparkles(float aspect);
    // In the figures look, the figure of a creature that died falls where it stood.
    void addFall(const GameObjectModel* creature);
    void drawFade(float aspect) const;
    // The signs of the shown room's file; none when it cannot be read.
    std::vector<RoomSign> roomSigns() const;
    // The game's player while the shown room holds it, else null.
    const PlayerModel* playerInRoom() const;
    // The bar over the exit the player arrived by while it is closed to the player.
    void drawClosedWayBack(const Matrix& viewMatrix) const;
    // The sign the player stands near, or null.
    const RoomSign* readSign() const;

    bool objectAdded(Atom eventID, void* eventData);
    bool objectRemoved(Atom eventID, void* eventData);
    bool playerDashed(Atom eventID, void* eventData);
    bool playerRankedUp(Atom eventID, void* eventData);
    bool playerGotKey(Atom eventID, void* eventData);
    bool playerHit(Atom eventID, void* eventData);
    bool playerHealed(Atom eventID, void* eventData);
    bool playerDied(Atom eventID, void* eventData);
    bool enemyHit(Atom eventID, void* eventData);
    bool enemyDied(Atom eventID, void* eventData);
    bool doorUnlocked(Atom eventID, void* eventData);
    bool dungeonComplete(Atom eventID, void* eventData);
};
