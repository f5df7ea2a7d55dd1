/*
 * Draws the figures and messages laid over the game: the player's panel, a boss's health bar,
 * passing popups, a sign's text and the lines shown at death. On each frame draw first copies the
 * player's state into fields, then the drawing methods append shapes to batches in memory, and
 * flush sends these to OpenGL and empties them. Within a batch later shapes cover earlier ones;
 * across batches the order is rectangles, gems, key symbols, texts. Event times passed in must
 * come from the same clock as the time given to draw.
 */
#include "game/view/StatusBar.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "framework/ResourceManager.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/view/DungeonKeyView.h"
#include "game/view/GameObjectView.h"
#include "game/view/RankUpPowerupView.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"

namespace {

constexpr const char* FONT_NAME = "font.json";

// The special action of each class by PlayerClass; none for the berserker.
constexpr const char* SPECIAL_NAMES[] = {nullptr, "Aim lock", "Stealth", "Block", "Dash"};

// Indexed by rank from 0 to PlayerModel::MAX_RANK, so a higher maximum needs another title here.
constexpr const char* RANK_TITLES[] = {"Novice", "Veteran", "Champion"};

// Splits 0xRRGGBBAA into floats from 0 to 1; opacity scales the alpha alone. 0xFF000080 becomes
// red 1, green and blue 0, alpha 128 / 255, about 0.5.
Color4f colorOf(uint32_t rgba, float opacity = 1.0f) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgba & 0xFF) / 255.0f * opacity};
}

uint32_t withOpacity(uint32_t rgba, float opacity) {
    const auto alpha =
        static_cast<uint32_t>(static_cast<float>(rgba & 0xFF) * std::clamp(opacity, 0.0f, 1.0f));
    return (rgba & 0xFFFFFF00u) | alpha;
}

// 1 while a text is fresh, falling to 0 over the last FADE_SECONDS of `duration`.
float opacityAt(double age, double duration) {
    // A negative age, from an event later than the current time, counts as not shown.
    if (age < 0.0 || age >= duration) {
        return 0.0f;
    }
    // The time left, measured in fade lengths and capped at 1. With a duration of 3 and a fade of
    // 1 second, an age of 2.5 gives 0.5.
    return static_cast<float>(std::min(1.0, (duration - age) / StatusBar::FADE_SECONDS));
}

uint32_t specialColor(PlayerModel::SpecialState state) {
    switch (state) {
        case PlayerModel::SpecialState::ACTIVE:
            return StatusBar::ACTIVE_COLOR;
        case PlayerModel::SpecialState::RECOVERING:
            return StatusBar::RECOVERING_COLOR;
        // NONE also ends here, but its line is empty and so is never drawn in this colour.
        default:
            return StatusBar::READY_COLOR;
    }
}

}  // namespace

// Both pointers are used at once and kept, so they must be valid here and outlive the bar. The
// font or the gem texture may come back null; the methods that use them check for that.
StatusBar::StatusBar(GameStateModel* gameStateModel, ResourceManager* resourceManager)
    : gameStateModel_(gameStateModel),
      resourceManager_(resourceManager),
      font_(resourceManager->referenceResource<GLBitmapFont>("bitmapfont", FONT_NAME)),
      gems_(resourceManager->referenceResource<GLTexture>("texture", DungeonKeyView::TEXTURE_NAME)),
      symbols_(resourceManager) {
    // Fills the figures before the first frame if there is already a player.
    readPlayer();
}

StatusBar::~StatusBar() {
    if (font_ != nullptr) {
        resourceManager_->releaseResource("bitmapfont", FONT_NAME);
    }
    if (gems_ != nullptr) {
        resourceManager_->releaseResource("texture", DungeonKeyView::TEXTURE_NAME);
    }
}

// Turns a room's identifier into a title: "dark_hall" becomes "Dark hall".
std::string StatusBar::roomTitle(Atom roomName) {
    std::string title(roomName.view());
    for (char& c : title) {
        if (c == '_') {
            c = ' ';
        }
    }
    if (!title.empty()) {
        // toupper is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char.
        title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    }
    return title;
}

std::string StatusBar::rankTitle(int32_t rank) {
    return RANK_TITLES[std::clamp(rank, 0, PlayerModel::MAX_RANK)];
}

std::string StatusBar::deathLine(const AttackSource& attacker) {
    // A negative type means that no enemy is to be named, and it must not reach describeEnemyType.
    if (attacker.enemyType < 0) {
        return "Defeated";
    }
    const EnemyTypeDescription& kind = describeEnemyType(attacker.enemyType);
    // A boss goes by its name alone, without a rank.
    if (kind.boss) {
        return std::string("Defeated by ") + kind.name;
    }
    // Ranks count from 1 on screen.
    return "Defeated by a rank-" + std::to_string(attacker.rank + 1) + " " + kind.name;
}

// Returns an empty string for a class without a special, a class outside the table or the state
// NONE. drawPanel takes that as the sign to leave out the whole row and make the panel shorter.
std::string StatusBar::specialLine(PlayerClass playerClass, PlayerModel::SpecialState state) {
    const auto index = static_cast<size_t>(playerClass);
    if (index >= std::size(SPECIAL_NAMES) || SPECIAL_NAMES[index] == nullptr ||
        state == PlayerModel::SpecialState::NONE) {
        return "";
    }
    const char* word = state == PlayerModel::SpecialState::ACTIVE       ? "active"
                       : state == PlayerModel::SpecialState::RECOVERING ? "recovering"
                                                                        : "ready";
    return std::string(SPECIAL_NAMES[index]) + ": " + word;
}

// Finds the first boss among the room's objects, or null. The room keeps ownership, so drawBoss
// asks again on each frame rather than storing the pointer.
const EnemyModel* StatusBar::boss() const {
    const DungeonRoomStateModel* room = gameStateModel_->currentRoomState;
    if (room == nullptr) {
        return nullptr;
    }
    for (size_t index = 0; index < room->objectCount(); index++) {
        const GameObjectModel* object = room->objectAtIndex(index);
        // An object marked for removal is passed over, so its bar disappears even while it is
        // still in the list. The type check must come before the cast below.
        if (object->type != GAME_OBJECT_TYPE_ENEMY || object->markedForRemoval) {
            continue;
        }
        const auto* enemy = static_cast<const EnemyModel*>(object);
        if (describeEnemyType(enemy->enemyType).boss) {
            return enemy;
        }
    }
    return nullptr;
}

void StatusBar::readPlayer() {
    // A dead player leaves the room; its last figures stay, with no health.
    const PlayerModel* player = dead_ ? nullptr : gameStateModel_->player;
    // Returning here keeps the earlier copies, and hasPlayer_ stays set once a player has been
    // seen, so the panel remains on screen.
    if (player == nullptr) {
        return;
    }
    hasPlayer_ = true;
    playerClass_ = player->playerClass;
    health_ = player->health;
    maxHealth_ = player->maxHealth;
    rank_ = player->rank;
    special_ = player->specialStatus();
    // Rebuilt from the inventory each time, so used keys vanish; two keys with the same value give
    // two entries.
    keys_.clear();
    for (const InventoryItem& item : player->inventory->items) {
        if (item.type == INVENTORY_ITEM_KEY) {
            keys_.push_back(static_cast<int32_t>(item.value));
        }
    }
}

// Copies the new rank and health, so the popup keeps its words even if the player changes or goes
// while it is shown. A second rank-up replaces the first and restarts the popup.
void StatusBar::playerRankedUp(const PlayerModel& player, double time) {
    rankUpTime_ = time;
    rankUpRank_ = player.rank;
    rankUpMaxHealth_ = player.maxHealth;
}

void StatusBar::playerDied(const PlayerEventData& death, double time) {
    // This flag stops readPlayer from copying, which keeps the zero health set below from being
    // overwritten on the next frame.
    dead_ = true;
    deathTime_ = time;
    deathLine_ = deathLine(death.attacker);
    health_ = 0;
}

// Batches

void StatusBar::addRect(float left, float bottom, float right, float top, uint32_t color) {
    const Color4f c = colorOf(color);
    // Indexes count from the start of the whole batch. Being 16 bits wide, they can address 65536
    // vertices, or 16384 rectangles, between two flushes.
    const auto base = static_cast<uint16_t>(rects_.size());
    rects_.push_back({left, bottom, c.r, c.g, c.b, c.a});
    rects_.push_back({right, bottom, c.r, c.g, c.b, c.a});
    rects_.push_back({right, top, c.r, c.g, c.b, c.a});
    rects_.push_back({left, top, c.r, c.g, c.b, c.a});
    // Two triangles sharing a diagonal: the second rectangle in a batch has base 4 and adds 4, 5,
    // 6, 6, 7, 4.
    for (uint16_t offset : {0, 1, 2, 2, 3, 0}) {
        rectIndexes_.push_back(static_cast<uint16_t>(base + offset));
    }
}

// Works like addRect, with a centre and half sizes instead of edges, and a piece of the gem
// texture from (s0, t0) at the lower left to (s1, t1) at the upper right. The colour is given per
// vertex, so stars and keys of different colours share one batch.
void StatusBar::addGem(float cx, float cy, float halfWidth, float halfHeight, float s0, float s1,
                       float t0, float t1, uint32_t color) {
    const Color4f c = colorOf(color);
    const auto base = static_cast<uint16_t>(gemVertices_.size());
    gemVertices_.push_back({cx - halfWidth, cy - halfHeight, s0, t0, c.r, c.g, c.b, c.a});
    gemVertices_.push_back({cx + halfWidth, cy - halfHeight, s1, t0, c.r, c.g, c.b, c.a});
    gemVertices_.push_back({cx + halfWidth, cy + halfHeight, s1, t1, c.r, c.g, c.b, c.a});
    gemVertices_.push_back({cx - halfWidth, cy + halfHeight, s0, t1, c.r, c.g, c.b, c.a});
    for (uint16_t offset : {0, 1, 2, 2, 3, 0}) {
        gemIndexes_.push_back(static_cast<uint16_t>(base + offset));
    }
}

// Appends a text to the batch and returns its width on screen, or 0 when there is no font or no
// text. The relative origin says which point of the text lies at (x, y): callers pass 0, 0.5 or 1
// across for left, centred or right.
float StatusBar::addText(const std::string& text, float size, float x, float y,
                         Vector2f relativeOrigin, uint32_t color) {
    if (font_ == nullptr || text.empty()) {
        return 0.0f;
    }
    unsigned int vertexCount = 0;
    unsigned int indexCount = 0;
    // The first pass has no buffers and only yields the counts, so that the vectors can grow by
    // the right amount.
    font_->getStringVerticesWithColor(text, size, {x, y}, relativeOrigin, colorOf(color),
                                      GL_UNSIGNED_SHORT, 0, nullptr, nullptr, &vertexCount,
                                      &indexCount);
    const size_t vertexStart = textVertices_.size();
    const size_t indexStart = textIndexes_.size();
    textVertices_.resize(vertexStart + vertexCount);
    textIndexes_.resize(indexStart + indexCount);
    unsigned int filledVertices = 0;
    unsigned int filledIndexes = 0;
    // The second pass writes behind what is already there. The data pointers are taken after the
    // resize, which may move the storage, and the start vertex makes the indexes fit the shared
    // batch.
    font_->getStringVerticesWithColor(
        text, size, {x, y}, relativeOrigin, colorOf(color), GL_UNSIGNED_SHORT,
        static_cast<uint32_t>(vertexStart), textVertices_.data() + vertexStart,
        textIndexes_.data() + indexStart, &filledVertices, &filledIndexes);
    return font_->measureString(text) * size;
}

void StatusBar::flush() {
    // The pointers below lead into ordinary memory. With a buffer still bound, OpenGL would read
    // them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Taking the first element's address needs a batch that isn't empty, which the lambda below
    // checks in the same way.
    if (!rectIndexes_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glVertexPointer(2, GL_FLOAT, sizeof(Colored), &rects_[0].x);
        glColorPointer(4, GL_FLOAT, sizeof(Colored), &rects_[0].r);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(rectIndexes_.size()), GL_UNSIGNED_SHORT,
                       rectIndexes_.data());
        glDisable(GL_BLEND);
    }
    auto drawTextured = [](GLTexture* texture, const std::vector<TexturedColoredVertex>& vertices,
                           const std::vector<uint16_t>& indexes) {
        if (texture == nullptr || indexes.empty()) {
            return;
        }
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof(TexturedColoredVertex), &vertices[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedColoredVertex), &vertices[0].s);
        glColorPointer(4, GL_FLOAT, sizeof(TexturedColoredVertex), &vertices[0].r);
        texture->activate();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexes.size()), GL_UNSIGNED_SHORT,
                       indexes.data());
        texture->deactivate();
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    };
    drawTextured(gems_, gemVertices_, gemIndexes_);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The symbols lie on the key gems, the texts over everything.
    symbols_.draw(Matrix());
    // The arrays were switched off so that the symbols could be drawn with their own state; the
    // texts need them again.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    GLTexture* fontTexture =
        font_ != nullptr && font_->atlas != nullptr ? font_->atlas->texture : nullptr;
    drawTextured(fontTexture, textVertices_, textIndexes_);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Emptying the vertexes together with the indexes makes the next batch count from 0 again.
    // Without it, the old shapes would be drawn once more and the batches would grow with each
    // flush.
    rects_.clear();
    rectIndexes_.clear();
    gemVertices_.clear();
    gemIndexes_.clear();
    textVertices_.clear();
    textIndexes_.clear();
}

// Drawing

void StatusBar::drawPanel(float aspect) {
    // The screen reaches from -aspect to aspect across and from -1 to 1 upwards, so the panel
    // keeps to the upper left corner at any window shape.
    const float left = -aspect + MARGIN;
    const float top = 1.0f - MARGIN;
    const float x = left + PADDING;

    // Health: a bar, then the figures.
    const float barTop = top - PADDING;
    const float barBottom = barTop - HEALTH_BAR_HEIGHT;
    // A maximum of zero gives an empty bar instead of a division by zero, and the clamp keeps
    // health outside the range within the bar. With 3 of 4 points the split lies at 0.75 of the
    // width.
    const float share =
        maxHealth_ > 0
            ? std::clamp(static_cast<float>(health_) / static_cast<float>(maxHealth_), 0.0f, 1.0f)
            : 0.0f;
    const float split = x + HEALTH_BAR_WIDTH * share;
    const float healthTextX = x + HEALTH_BAR_WIDTH + PADDING;
    const float healthRowY = (barTop + barBottom) / 2.0f;
    const std::string figures =
        std::to_string(std::max(health_, 0)) + "/" + std::to_string(maxHealth_);
    // The right and bottom edges are worked out from the contents before anything is added,
    // because the background must go into the batch first to lie under the bars.
    float right = healthTextX + (font_ != nullptr ? font_->measureString(figures) * TEXT_SIZE : 0);

    // Rank stars, then the keys carried.
    const float rowY = barBottom - ROW_GAP;
    // Keys start behind the full row of stars, lit or not, so they don't move when the rank rises.
    float keyX = x + PIP_HALF_SIZE + (PlayerModel::MAX_RANK + 1) * PIP_SPACING + PADDING;
    if (!keys_.empty()) {
        right = std::max(right, keyX + static_cast<float>(keys_.size()) * KEY_SPACING);
    }

    // The special's state.
    const std::string special = specialLine(playerClass_, special_.state);
    const float specialY = rowY - ROW_GAP;
    float bottom = rowY - PIP_HALF_SIZE - PADDING;
    float specialWidth = 0.0f;
    if (!special.empty()) {
        bottom = specialY - TEXT_SIZE / 2.0f - PADDING;
        specialWidth = font_ != nullptr ? font_->measureString(special) * TEXT_SIZE : 0.0f;
        float specialRight = x + specialWidth;
        if (special_.state == PlayerModel::SpecialState::RECOVERING) {
            // Only a recovering special has a meter, and the panel widens to hold it.
            specialRight += PADDING + METER_WIDTH;
        }
        right = std::max(right, specialRight);
    }
    right += PADDING;

    addRect(left, bottom, right, top, PANEL_COLOR);
    addRect(x, barBottom, split, barTop, HEALTH_COLOR);
    addRect(split, barBottom, x + HEALTH_BAR_WIDTH, barTop, MISSING_HEALTH_COLOR);
    addText(figures, TEXT_SIZE, healthTextX, healthRowY, {0.0f, 0.5f}, 0xFFFFFFFF);

    for (int32_t pip = 0; pip <= PlayerModel::MAX_RANK; pip++) {
        // One star per rank, lit up to the player's (the first rank is lit from the start).
        addGem(x + PIP_HALF_SIZE + static_cast<float>(pip) * PIP_SPACING, rowY, PIP_HALF_SIZE,
               PIP_HALF_SIZE, RankUpPowerupView::S0, RankUpPowerupView::S1, RankUpPowerupView::T0,
               RankUpPowerupView::T1, pip <= rank_ ? PIP_COLOR : MISSING_PIP_COLOR);
    }
    // The gem and its symbol go into separate batches; flush draws the symbols later, so they end
    // up on top.
    for (int32_t keyId : keys_) {
        const float cx = keyX + KEY_SPACING / 2.0f;
        addGem(cx, rowY, KEY_HALF_WIDTH, KEY_HALF_HEIGHT, DungeonKeyView::S0, DungeonKeyView::S1,
               DungeonKeyView::T0, DungeonKeyView::T1, keyColor(keyId));
        symbols_.add(keyId, {cx, rowY}, KEY_SYMBOL_HALF_SIZE);
        keyX += KEY_SPACING;
    }

    if (!special.empty()) {
        addText(special, TEXT_SIZE, x, specialY, {0.0f, 0.5f}, specialColor(special_.state));
        if (special_.state == PlayerModel::SpecialState::RECOVERING) {
            const float meterLeft = x + specialWidth + PADDING;
            const float meterBottom = specialY - METER_HEIGHT / 2.0f;
            const float done = std::clamp(special_.recovered, 0.0f, 1.0f);
            addRect(meterLeft, meterBottom, meterLeft + METER_WIDTH, meterBottom + METER_HEIGHT,
                    METER_BACK_COLOR);
            // Laid over the meter's background, growing from the left as the special recovers.
            addRect(meterLeft, meterBottom, meterLeft + METER_WIDTH * done,
                    meterBottom + METER_HEIGHT, RECOVERING_COLOR);
        }
    }
}

void StatusBar::drawBoss() {
    const EnemyModel* enemy = boss();
    if (enemy == nullptr) {
        return;
    }
    const bool open = enemy->vulnerable();
    const float share =
        enemy->maxHealth > 0
            ? std::clamp(static_cast<float>(enemy->health) / static_cast<float>(enemy->maxHealth),
                         0.0f, 1.0f)
            : 0.0f;
    const float left = -BOSS_BAR_HALF_WIDTH;
    const float right = BOSS_BAR_HALF_WIDTH;
    const float bottom = BOSS_BAR_BOTTOM;
    const float top = bottom + BOSS_BAR_HEIGHT;
    const float split = left + (right - left) * share;
    // A border 0.008 wide on each side, added first so that the bar covers its middle.
    addRect(left - 0.008f, bottom - 0.008f, right + 0.008f, top + 0.008f, 0x000000B0);
    addRect(left, bottom, split, top, open ? BOSS_OPEN_COLOR : BOSS_HEALTH_COLOR);
    addRect(split, bottom, right, top, MISSING_HEALTH_COLOR);
    // A notch per point of health when there are few, so each blow is seen to count.
    if (enemy->maxHealth > 1 && enemy->maxHealth <= 40) {
        // Notches stand between the points, none at the ends: a maximum of 4 puts them at a
        // quarter, half and three quarters of the bar.
        for (int32_t point = 1; point < enemy->maxHealth; point++) {
            const float at = left + (right - left) * static_cast<float>(point) /
                                        static_cast<float>(enemy->maxHealth);
            addRect(at - 0.003f, bottom, at + 0.003f, top, 0x00000080);
        }
    }
    std::string name = describeEnemyType(enemy->enemyType).name;
    if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    addText(name, TEXT_SIZE, 0.0f, top + 0.05f, {0.5f, 0.5f}, 0xFFFFFFFF);
    if (open) {
        // The cosine runs through three beats a second, so the words pulse between 0.55 and full
        // opacity without ever vanishing.
        const double beat = 0.5 + 0.5 * std::cos(time_ * 6.0 * std::numbers::pi);
        addText("Strike now!", TEXT_SIZE, right, top + 0.05f, {1.0f, 0.5f},
                withOpacity(BOSS_OPEN_COLOR, 0.55f + 0.45f * static_cast<float>(beat)));
    }
}

void StatusBar::drawPopups(double time) {
    const DungeonRoomStateModel* room = gameStateModel_->currentRoomState;
    // The time itself serves as the title's age, so the name shows from time 0 and is gone after
    // ROOM_NAME_SECONDS.
    const float roomOpacity = opacityAt(time, ROOM_NAME_SECONDS);
    if (room != nullptr && roomOpacity > 0.0f && !roomNameHidden_) {
        addText(roomTitle(room->name), 0.075f, 0.0f, 0.8f, {0.5f, 0.5f},
                withOpacity(0xFFFFFFFF, roomOpacity));
    }
    // A negative rankUpTime_ means there has been no rank-up; without this check it would be taken
    // for a real moment.
    const float rankOpacity =
        rankUpTime_ >= 0.0 ? opacityAt(time - rankUpTime_, RANK_UP_SECONDS) : 0.0f;
    if (rankOpacity > 0.0f) {
        addText("Rank up: " + rankTitle(rankUpRank_), 0.085f, 0.0f, 0.55f, {0.5f, 0.5f},
                withOpacity(RANK_UP_COLOR, rankOpacity));
        addText("Health up to " + std::to_string(rankUpMaxHealth_), 0.05f, 0.0f, 0.46f,
                {0.5f, 0.5f}, withOpacity(0xFFFFFFFF, rankOpacity));
    }
}

void StatusBar::draw(double time, float aspect) {
    // Kept for drawBoss, which takes no time of its own, so it must be set before that call.
    time_ = time;
    readPlayer();
    if (hasPlayer_) {
        drawPanel(aspect);
    }
    drawBoss();
    drawPopups(time);
    flush();
}

// Breaks a text into lines by adding words as long as they fit. If "the old" fits the width and
// "the old door" doesn't, "door" starts the next line.
std::vector<std::string> StatusBar::signLines(const std::string& text, float width) const {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const size_t end = space == std::string::npos ? text.size() : space;
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Spaces in a row or at the ends give empty words, which are dropped. A text of spaces
        // alone therefore yields no lines, and drawSign shows no box.
        if (word.empty()) {
            continue;
        }
        const std::string longer = line.empty() ? word : line + " " + word;
        const float measured =
            font_ != nullptr ? font_->measureString(longer) * SIGN_TEXT_SIZE : 0.0f;
        // The check for an empty line lets a word wider than the box stand on a line of its own,
        // unbroken. Without a font everything measures 0 and stays on one line.
        if (!line.empty() && measured > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

void StatusBar::drawSign(const std::string& text, float) {
    const std::vector<std::string> lines = signLines(text, SIGN_BOX_WIDTH);
    if (lines.empty()) {
        return;
    }
    const float halfWidth = SIGN_BOX_WIDTH / 2.0f + PADDING;
    // The box stands on a fixed bottom edge and grows upwards by one gap per line.
    const float top =
        SIGN_BOX_BOTTOM + static_cast<float>(lines.size()) * SIGN_LINE_GAP + 2.0f * PADDING;
    const float rim = 0.008f;
    addRect(-halfWidth - rim, SIGN_BOX_BOTTOM - rim, halfWidth + rim, top + rim, SIGN_RIM_COLOR);
    addRect(-halfWidth, SIGN_BOX_BOTTOM, halfWidth, top, SIGN_BOX_COLOR);
    for (size_t index = 0; index < lines.size(); ++index) {
        // The middle of the line's own strip: the first lies half a gap below the upper padding,
        // the second one and a half.
        const float y = top - PADDING - (static_cast<float>(index) + 0.5f) * SIGN_LINE_GAP;
        addText(lines[index], SIGN_TEXT_SIZE, 0.0f, y, {0.5f, 0.5f}, SIGN_TEXT_COLOR);
    }
    // The box has its own flush, so a call after draw lays it over everything the bar has drawn.
    flush();
}

void StatusBar::drawDeathLine(double time, float) {
    if (!dead_) {
        return;
    }
    // Rises from 0 at the moment of death to 1 after DEATH_FADE_IN_SECONDS and then stays there,
    // so unlike the popups these lines don't fade out.
    const float opacity =
        static_cast<float>(std::clamp((time - deathTime_) / DEATH_FADE_IN_SECONDS, 0.0, 1.0));
    addText(deathLine_, 0.08f, 0.0f, 0.12f, {0.5f, 0.5f}, withOpacity(0xFFFFFFFF, opacity));
    addText(DEATH_FOLLOW_UP, 0.055f, 0.0f, 0.02f, {0.5f, 0.5f}, withOpacity(0xD8D8D8FF, opacity));
    flush();
}
