#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Atom.h"
#include "game/model/AttackSource.h"
#include "game/model/PlayerModel.h"
#include "game/view/KeySymbols.h"
#include "graphics/TexturedColoredVertex.h"

class EnemyModel;
class GameStateModel;
class GLBitmapFont;
class GLTexture;
class ResourceManager;
struct PlayerEventData;

// What the player needs to know at a glance, drawn over the room in the game's font: in the top
// left corner the health as a number and a bar, the rank as stars, the keys carried (each a gem
// in its colour with its symbol) and the state of the class's special; the room's name for two
// seconds after entering it; the new rank in words after a rank-up; in a boss's room the boss's
// name and a wide health bar that says when blows hurt it; and after the player's death a line
// saying what killed it.
//
// It reads the game state without changing it, so replays and state hashes stay as they are.
// The gameplay view owns one and draws it in screen coordinates (x from −aspect to aspect, y from
// −1 to 1) with its own projection in force.
class StatusBar {
  public:
    static constexpr double ROOM_NAME_SECONDS = 2.0;
    static constexpr double RANK_UP_SECONDS = 3.0;
    // Texts fade out over the last part of their time.
    static constexpr double FADE_SECONDS = 0.5;
    static constexpr double DEATH_FADE_IN_SECONDS = 0.3;

    // The panel in the top left corner, in screen units (the screen is 2 high).
    static constexpr float MARGIN = 0.03f;
    static constexpr float PADDING = 0.025f;
    static constexpr float HEALTH_BAR_WIDTH = 0.4f;
    static constexpr float HEALTH_BAR_HEIGHT = 0.045f;
    static constexpr float TEXT_SIZE = 0.055f;
    static constexpr float ROW_GAP = 0.07f;
    static constexpr float PIP_HALF_SIZE = 0.03f;
    static constexpr float PIP_SPACING = 0.068f;
    static constexpr float KEY_HALF_WIDTH = 0.022f;
    static constexpr float KEY_HALF_HEIGHT = 0.044f;
    static constexpr float KEY_SPACING = 0.058f;
    static constexpr float KEY_SYMBOL_HALF_SIZE = 0.02f;
    static constexpr float METER_WIDTH = 0.14f;
    static constexpr float METER_HEIGHT = 0.018f;
    // The boss's bar at the bottom of the screen.
    static constexpr float BOSS_BAR_HALF_WIDTH = 0.6f;
    static constexpr float BOSS_BAR_BOTTOM = -0.9f;
    static constexpr float BOSS_BAR_HEIGHT = 0.04f;

    static constexpr uint32_t PANEL_COLOR = 0x00000073;
    static constexpr uint32_t HEALTH_COLOR = 0xE03A32FF;
    static constexpr uint32_t MISSING_HEALTH_COLOR = 0x3A1414FF;
    static constexpr uint32_t PIP_COLOR = 0xFFFFFFFF;
    static constexpr uint32_t MISSING_PIP_COLOR = 0x50505099;
    static constexpr uint32_t READY_COLOR = 0x8CFF8CFF;
    static constexpr uint32_t ACTIVE_COLOR = 0xFFB340FF;
    static constexpr uint32_t RECOVERING_COLOR = 0xA8A8A8FF;
    static constexpr uint32_t METER_BACK_COLOR = 0x303030FF;
    static constexpr uint32_t BOSS_HEALTH_COLOR = 0xB0262EFF;
    static constexpr uint32_t BOSS_OPEN_COLOR = 0x3FE0FFFF;
    static constexpr uint32_t RANK_UP_COLOR = 0xFFD24AFF;

    StatusBar(GameStateModel* gameStateModel, ResourceManager* resourceManager);
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // Draws everything but the death line; `time` is the seconds of view time since the room
    // was entered.
    void draw(double time, float aspect);
    // The death line, meant to be drawn over the fade that follows a death.
    void drawDeathLine(double time, float aspect);
    // A sign's text in a box across the lower part of the screen, broken into lines of at most
    // SIGN_BOX_WIDTH.
    void drawSign(const std::string& text, float aspect);
    static constexpr float SIGN_BOX_WIDTH = 1.5f;
    static constexpr float SIGN_TEXT_SIZE = 0.06f;
    static constexpr float SIGN_LINE_GAP = 0.08f;
    static constexpr float SIGN_BOX_BOTTOM = -0.78f;
    static constexpr uint32_t SIGN_BOX_COLOR = 0x1A120CE0;
    static constexpr uint32_t SIGN_RIM_COLOR = 0xC8A048FF;
    static constexpr uint32_t SIGN_TEXT_COLOR = 0xF4E8C8FF;
    // `text` broken at spaces into lines no wider than `width` at the sign's text size; a word
    // wider than a line stands alone on its own.
    std::vector<std::string> signLines(const std::string& text, float width) const;

    void playerRankedUp(const PlayerModel& player, double time);
    // The room was only restarted, not entered: its name is not shown.
    void hideRoomName() { roomNameHidden_ = true; }
    void playerDied(const PlayerEventData& death, double time);

    // The texts it shows.
    // "guard_corridor" → "Guard corridor".
    static std::string roomTitle(Atom roomName);
    // "Novice", "Veteran", "Champion" for ranks 0 to 2.
    static std::string rankTitle(int32_t rank);
    // "Defeated by a rank-1 berserker", "Defeated by the Warden", "Defeated".
    static std::string deathLine(const AttackSource& attacker);
    static constexpr const char* DEATH_FOLLOW_UP = "The room starts again";
    // The special's name and state, as "Dash: recovering"; empty for a class without one.
    static std::string specialLine(PlayerClass playerClass, PlayerModel::SpecialState state);

    // The boss in the current room, or null.
    const EnemyModel* boss() const;
    // Whether the death line shows.
    bool showingDeath() const { return dead_; }
    const std::string& shownDeathLine() const { return deathLine_; }

  private:
    struct Colored {
        float x, y;
        float r, g, b, a;
    };

    // The player's figures as last seen: the player leaves the room when it dies.
    void readPlayer();
    void addRect(float left, float bottom, float right, float top, uint32_t color);
    void addGem(float cx, float cy, float halfWidth, float halfHeight, float s0, float s1, float t0,
                float t1, uint32_t color);
    // Queues a text whose box has its point `relativeOrigin` (fractions of width and height) at
    // (x, y); returns its width.
    float addText(const std::string& text, float size, float x, float y, Vector2f relativeOrigin,
                  uint32_t color);
    void drawPanel(float aspect);
    void drawBoss();
    void drawPopups(double time);
    void flush();

    GameStateModel* gameStateModel_;
    ResourceManager* resourceManager_;
    GLBitmapFont* font_ = nullptr;
    GLTexture* gems_ = nullptr;
    KeySymbols symbols_;

    bool hasPlayer_ = false;
    PlayerClass playerClass_ = PLAYER_CLASS_BERSERKER;
    int32_t health_ = 0;
    int32_t maxHealth_ = 0;
    int32_t rank_ = 0;
    std::vector<int32_t> keys_;
    PlayerModel::SpecialStatus special_;

    double rankUpTime_ = -1.0;
    int32_t rankUpRank_ = 0;
    int32_t rankUpMaxHealth_ = 0;
    bool dead_ = false;
    double deathTime_ = 0.0;
    std::string deathLine_;
    double time_ = 0.0;
    bool roomNameHidden_ = false;

    std::vector<Colored> rects_;
    std::vector<uint16_t> rectIndexes_;
    std::vector<TexturedColoredVertex> gemVertices_;
    std::vector<uint16_t> gemIndexes_;
    std::vector<TexturedColoredVertex> textVertices_;
    std::vector<uint16_t> textIndexes_;
};
