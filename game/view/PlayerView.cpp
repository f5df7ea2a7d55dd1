/*
 * Draws the player each frame and plays the sounds of its events. The constructor builds the
 * class's marker and registers handlers with the player's dispatcher, and the destructor takes the
 * same handlers off again. Between frames the handlers play sounds and note when an attack
 * happened; draw() then advances the view time, picks the colours from the player's state and
 * draws either the figure or the disc, with ring, marker and health bar. The alpha of fillColor
 * carries the spy's fading on to the rings and the figure, so the colours have to be chosen before
 * anything is drawn.
 */
#include "game/view/PlayerView.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/AudioManager.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpyModel.h"

namespace {

// Events whose sound is always the same, with that sound.
struct NamedSound {
    // A reference, so the table doesn't read the atom until the constructor registers it, whatever
    // order the statics of different files are set up in.
    const Atom& eventID;
    const char* sound;
};
const NamedSound NAMED_SOUNDS[] = {
    {PLAYER_EVENT_SHOOT, "player_shoot"},      {PLAYER_EVENT_SPY_SNEAK, "sneak"},
    {PLAYER_EVENT_RANGER_LOCK, "ranger_lock"}, {PLAYER_EVENT_DASH, "dash"},
    {PLAYER_EVENT_DEATH, "player_death"},      {PLAYER_EVENT_HEALED, "player_healed"},
    {PLAYER_EVENT_GOT_KEY, "got_key"},         {PLAYER_EVENT_RANK_UP, "player_rank_up"},
};

// The dispatcher's context is a plain void pointer, so the const is cast away here;
// playNamedSound() puts it back and nothing writes through it.
void* soundContext(const char* sound) {
    return const_cast<char*>(sound);
}

}  // namespace

PlayerView::PlayerView(PlayerModel* player) : MovingEntityView(player) {
    const float r = player->radius;
    std::vector<float> vertices;
    std::vector<uint16_t> indexes;
    switch (player->playerClass) {
        case PLAYER_CLASS_DUELIST:
            // A half ring in front: 13 spokes from +x through +y.
            for (int k = 0; k <= 12; k++) {
                // Steps of 15 degrees: k = 0 points along +x, k = 6 along +y, which is straight
                // ahead, and k = 12 along -x. Each spoke adds an inner and an outer vertex, 26 in
                // all.
                float angle = static_cast<float>(k) * 15.0f * std::numbers::pi_v<float> / 180.0f;
                for (float radius : {r + 0.125f, r + 0.21875f}) {
                    vertices.push_back(radius * std::cos(angle));
                    vertices.push_back(radius * std::sin(angle));
                }
            }
            // Vertices a and a + 1 are one spoke and a + 2 and a + 3 the next, so the six offsets
            // make two triangles that fill the gap between them. The last round, a = 22, reaches
            // vertex 25, the last there is. Twelve gaps of six indexes give the 72 of the overlay.
            for (uint16_t a = 0; a < 24; a += 2) {
                for (int offset : {0, 1, 2, 2, 3, 1}) {
                    indexes.push_back(static_cast<uint16_t>(a + offset));
                }
            }
            overlay_ = {GL_TRIANGLES, 72, 0xBFBFBFFF};
            attackSound_ = "duelist_sword";
            break;
        case PLAYER_CLASS_SPY:
            // Four short strokes across the corners of the square of half side r.
            vertices = {-r, r - 0.125f, 0.125f - r, r,  r, r - 0.125f, r - 0.125f, r,
                        -r, 0.125f - r, 0.125f - r, -r, r, 0.125f - r, r - 0.125f, -r};
            indexes = {0, 1, 2, 3, 4, 5, 6, 7};
            overlay_ = {GL_LINES, 8, 0xFF0000FF};
            attackSound_ = "knife";
            break;
        case PLAYER_CLASS_RANGER:
            // A small triangle just outside the disc with its tip ahead, since +y is the way the
            // player faces.
            vertices = {0.0f, r + 0.15625f, -0.125f, r + 0.03125f, 0.125f, r + 0.03125f};
            indexes = {0, 1, 2};
            overlay_ = {GL_TRIANGLES, 3, 0x00BF00FF};
            break;
        // No marker is built for this class or the next: indexCount stays 0, and drawOverlay()
        // returns early on that.
        case PLAYER_CLASS_BERSERKER:
            attackSound_ = "sword_swing";
            break;
        case PLAYER_CLASS_SPEEDSTER:
            break;
    }
    // Two floats make a vertex, so the duelist's 52 floats count as 26. The index counts above are
    // written by hand and must be kept in step with the lists they describe.
    overlay_.vertexCount = static_cast<GLsizei>(vertices.size() / 2);
    if (!vertices.empty()) {
        classOverlayVertexBuffer = GLBufferObject(GL_ARRAY_BUFFER, vertices.size() * sizeof(float),
                                                  vertices.data(), GL_STATIC_DRAW);
        classOverlayIndexBuffer =
            GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, indexes.size() * sizeof(uint16_t),
                           indexes.data(), GL_STATIC_DRAW);
    }

    EventDispatcher& events = player->eventDispatcher;
    if (attackSound_ != nullptr) {
        // An attack has two handlers, this one for the sound and attacked() below for the figure's
        // frame. The sound is left out for a class without one, as playNamedSound() would
        // otherwise be given a null name.
        events.registerForEvent(PLAYER_EVENT_ATTACK, &PlayerView::playNamedSound,
                                soundContext(attackSound_));
    }
    for (const NamedSound& named : NAMED_SOUNDS) {
        events.registerForEvent(named.eventID, &PlayerView::playNamedSound,
                                soundContext(named.sound));
    }
    events.registerForEvent(PLAYER_EVENT_HIT, &PlayerView::playerHit, this);
    events.registerForEvent(PLAYER_EVENT_ATTACK, &PlayerView::attacked, this);
    events.registerForEvent(PLAYER_EVENT_SHOOT, &PlayerView::attacked, this);
    // Sets the colours now, so that they are right even before the first draw.
    updateColors();
}

// Mirrors the constructor: each handler comes off with the same event, function and context it was
// registered with, so a registration added there needs its partner here. Those with `this` as
// context would otherwise be called on a destroyed view. Without a model there is no dispatcher to
// leave.
PlayerView::~PlayerView() {
    if (model == nullptr) {
        return;
    }
    EventDispatcher& events = model->eventDispatcher;
    if (attackSound_ != nullptr) {
        events.unregisterForEvent(PLAYER_EVENT_ATTACK, &PlayerView::playNamedSound,
                                  soundContext(attackSound_));
    }
    for (const NamedSound& named : NAMED_SOUNDS) {
        events.unregisterForEvent(named.eventID, &PlayerView::playNamedSound,
                                  soundContext(named.sound));
    }
    events.unregisterForEvent(PLAYER_EVENT_HIT, &PlayerView::playerHit, this);
    events.unregisterForEvent(PLAYER_EVENT_ATTACK, &PlayerView::attacked, this);
    events.unregisterForEvent(PLAYER_EVENT_SHOOT, &PlayerView::attacked, this);
}

PlayerModel* PlayerView::player() const {
    return static_cast<PlayerModel*>(model);
}

bool PlayerView::playNamedSound(Atom, void*, void* context) {
    AudioManager::play(static_cast<const char*>(context));
    return false;
}

bool PlayerView::playerHit(Atom, void* eventData, void*) {
    const auto* hit = static_cast<PlayerEventData*>(eventData);
    // A hit with a value of 0 did no harm and sounds as a block.
    AudioManager::play(hit->value != 0 ? "player_hit" : "player_block");
    return false;
}

bool PlayerView::attacked(Atom, void*, void* context) {
    auto* view = static_cast<PlayerView*>(context);
    // time_ moves only in draw(), so an attack between two frames gets the time of the frame
    // before it.
    view->lastAttack_ = view->time_;
    return false;
}

// The first state that applies wins: a hidden spy, then a duelist with a riposte ready, then a
// hurt player, then the plain class colours. A duelist who is both hurt and ready to riposte
// therefore shows the riposte.
void PlayerView::updateColors() {
    const PlayerModel* current = player();
    const bool hurt = current->invulnerableTimer > 0;
    auto set = [this](uint32_t fill, uint32_t outline) {
        fillColor = fill;
        outlineColor = outline;
    };
    if (const auto* spy = dynamic_cast<const PlayerSpyModel*>(current);
        spy != nullptr && spy->stealthed) {
        // Both pairs have an alpha of 0x7F, so a spy hurt while hidden changes colour but stays
        // half transparent.
        hurt ? set(0xDFCF7F7F, 0xFFFFFF7F) : set(0xFFFF407F, 0xBFBF307F);
        return;
    }
    if (const auto* duelist = dynamic_cast<const PlayerDuelistModel*>(current);
        duelist != nullptr && duelist->riposteTimer > 0) {
        set(0xFF9FFFFF, 0xB97FFFFF);
        return;
    }
    if (hurt) {
        set(0xDFCF7FFF, 0xFFFFFFFF);
        return;
    }
    set(classFillColor(current->playerClass), classOutlineColor(current->playerClass));
}

namespace {

// Fill and outline of each class, in PlayerClass order.
constexpr uint32_t CLASS_COLORS[][2] = {
    {0xEF6F1FFF, 0xC75D1AFF}, {0x00FF00FF, 0x00BF00FF}, {0xFFFF40FF, 0xBFBF30FF},
    {0xB97FFFFF, 0xAF5FFFFF}, {0x1F2FFFFF, 0x0000FFFF},
};

}  // namespace

// A number outside the table gets the first row instead of reading past the end. A class added
// after PLAYER_CLASS_SPEEDSTER needs a new row and a new upper bound, both here and in
// classOutlineColor().
uint32_t PlayerView::classFillColor(int32_t playerClass) {
    return playerClass >= 0 && playerClass <= PLAYER_CLASS_SPEEDSTER ? CLASS_COLORS[playerClass][0]
                                                                     : CLASS_COLORS[0][0];
}

uint32_t PlayerView::classOutlineColor(int32_t playerClass) {
    return playerClass >= 0 && playerClass <= PLAYER_CLASS_SPEEDSTER ? CLASS_COLORS[playerClass][1]
                                                                     : CLASS_COLORS[0][1];
}

bool PlayerView::overlayVisible() const {
    const PlayerModel* current = player();
    if (const auto* duelist = dynamic_cast<const PlayerDuelistModel*>(current)) {
        // The shield is hidden during the duelist's own attack, even while blocking is set.
        return duelist->blocking && duelist->attackTimer == 0;
    }
    if (const auto* spy = dynamic_cast<const PlayerSpyModel*>(current)) {
        return spy->exposedTimer >= 1;
    }
    if (const auto* ranger = dynamic_cast<const PlayerRangerModel*>(current)) {
        return ranger->aimLocked;
    }
    return false;
}

// The pointers passed to OpenGL are offsets into the bound buffers, so both buffers must be bound
// before glVertexPointer() and the draw call. They are unbound afterwards, because later code
// passing real memory addresses would have them taken as offsets.
void PlayerView::drawOverlay(const Matrix& matrix) const {
    if (overlay_.indexCount == 0 || !overlayVisible()) {
        return;
    }
    classOverlayVertexBuffer.bind();
    classOverlayIndexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 2 * sizeof(float), bufferOffset(0));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    drawElementsInColor(overlay_.color, overlay_.vertexCount, overlay_.mode, overlay_.indexCount,
                        GL_UNSIGNED_SHORT, bufferOffset(0));
    glDisableClientState(GL_VERTEX_ARRAY);
    classOverlayIndexBuffer.unbind();
    classOverlayVertexBuffer.unbind();
}

FigureSheet::Frame PlayerView::figureFrame() {
    // Called even when another frame wins below, because walkFrame() measures the way walked since
    // its last call. Skipping it during a hit or an attack would lump all that way into the next
    // walking frame.
    const FigureSheet::Frame walking = walkFrame();
    if (player()->invulnerableTimer > 0) {
        return FigureSheet::FRAME_HIT;
    }
    // The check for a negative time keeps a new view from showing an attack that never happened.
    // With frames 0.0625 s apart, an attack shows at 0.0625, 0.125 and 0.1875 s after its stamp
    // and is over at 0.25.
    if (lastAttack_ >= 0.0 && time_ - lastAttack_ < ATTACK_SECONDS) {
        return FigureSheet::FRAME_ATTACK;
    }
    return walking;
}

void PlayerView::drawFigure(const Matrix& matrix) {
    const FigureSheet::Frame frame = figureFrame();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The white ring on the ground tells the player from the enemies, as round the disc.
    const float r = player()->radius;
    const uint32_t alpha = fillColor & 0xFF;
    // The ring is fainter than the figure: an alpha of 0xFF gives 0x9F, and the hidden spy's 0x7F
    // gives 127 * 159 / 255 = 79, or 0x4F.
    drawRing(matrix, r, r + RING_WIDTH, 0xFFFFFF00u | (alpha * 0x9F / 0xFF));
    figure_->draw(matrix, frame, fillColor, 0xFFFFFF00u | alpha);
    glDisable(GL_BLEND);
    drawOverlay(matrix);
}

void PlayerView::draw(double interval, const Matrix& viewMatrix) {
    if (model == nullptr) {
        return;
    }
    // Has to come before drawFigure(), which measures the age of the last attack against this
    // time.
    time_ += interval;
    const Matrix matrix = entityMatrix(viewMatrix);
    updateColors();
    if (figure_ != nullptr) {
        drawFigure(matrix);
        const PlayerModel* current = player();
        // The bar gets the view matrix and not the entity's, so it stays level while the player
        // turns.
        healthBar.draw(viewMatrix, current->position, current->health, current->maxHealth);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A white ring with a dark edge, which no enemy has, tells the player's disc from theirs
    // whatever the class's colour; it is as faint as the disc while the spy hides.
    const float r = player()->radius;
    const uint32_t alpha = fillColor & 0xFF;
    // With red, green and blue at zero this is black at three quarters of the disc's alpha: 0xFF
    // gives 0xBF, and 0x7F gives 191 * 127 / 255 = 95, or 0x5F.
    const uint32_t edgeAlpha = 0xBF * alpha / 0xFF;
    drawRing(matrix, r + RING_WIDTH, r + RING_WIDTH + RING_EDGE, edgeAlpha);
    drawRing(matrix, r, r + RING_WIDTH, 0xFFFFFF00u | alpha);
    glDisable(GL_BLEND);
    // The class's marker lies over the ring.
    drawOverlay(matrix);
    // Blending was switched off for the marker, and drawDisc() uses whatever is in force, so
    // without this a hidden spy's disc would come out solid.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawDisc(matrix);
    glDisable(GL_BLEND);
    const PlayerModel* current = player();
    healthBar.draw(viewMatrix, current->position, current->health, current->maxHealth);
}
