/*
 * Keeps an enemy's picture and sounds in step with its model. The constructor registers the event
 * handlers and builds the marker's buffers once; after that `draw` advances the view's clock,
 * notices when the enemy opens to blows, picks the colours again and then draws ring, body and
 * health bar. The handlers draw nothing: they play sounds, and the attacking ones stamp the clock
 * so that `figureFrame` can hold the attack pose for a moment. Being open is polled from the model
 * in each `draw`, not taken from an event.
 */
#include "game/view/EnemyView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/AudioManager.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/EnemyModel.h"

namespace {

// Replaces the cyan rim as well as the kind's own colours, because `updateColors` applies it last.
constexpr EnemyDiscColors HURT_COLORS = {0xDFCF7FFF, 0xFFFFFFFF};

// The look of the enemy's kind; null for a type no kind has.
const EnemyLook* lookOf(const EnemyModel& enemy) {
    const EnemyKind* kind = EnemyCatalog::kind(enemy.enemyType);
    return kind != nullptr ? &kind->look : nullptr;
}

// Triangles of the marker, as (x, y) pairs, three vertexes each.
class MarkerShape {
  public:
    // Two floats per vertex, so the vertex count is half of size().
    std::vector<float> vertices;

    // A bar of the given width from a to b.
    void stroke(float ax, float ay, float bx, float by, float width) {
        // The normal (nx, ny) is half the width long, and the corners lie that far to either side
        // of the line. The points a and b must differ, since the length is a divisor.
        const float length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        const float nx = -(by - ay) / length * width * 0.5f;
        const float ny = (bx - ax) / length * width * 0.5f;
        quad(ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny);
    }
    // A band between two circles from angle `from` to `to` (radians from +x, +y ahead).
    void arc(float inner, float outer, float from, float to, int segments) {
        // One flat quad per segment. A segment ends at the angle where the next one starts, so the
        // band has no gaps; more segments make it rounder.
        for (int i = 0; i < segments; i++) {
            const float a =
                from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
            const float b =
                from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(segments);
            quad(inner * std::cos(a), inner * std::sin(a), outer * std::cos(a), outer * std::sin(a),
                 outer * std::cos(b), outer * std::sin(b), inner * std::cos(b),
                 inner * std::sin(b));
        }
    }
    // A barrel along the direction at `angle`, from the centre to `length`, and nothing else.
    void barrel(float angle, float length, float width) {
        // The end is cut square at `length`, and the start at the centre is left bare for the
        // caller to cover.
        stroke(0.0f, 0.0f, length * std::cos(angle), length * std::sin(angle), width);
    }

  private:
    void quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
        // The corners must come in order around the outline: the triangles are 0-1-2 and 2-3-0,
        // which share the diagonal from 0 to 2.
        for (float value : {x0, y0, x1, y1, x2, y2, x2, y2, x3, y3, x0, y0}) {
            vertices.push_back(value);
        }
    }
};

// Here `r` is the enemy's radius. Shields and barrels follow it, while the chevron and the squares
// at the centre keep a fixed size. NONE gives an empty list, for which the constructor makes no
// buffers.
std::vector<float> markerVertices(EnemyMarker marker, float r) {
    constexpr float pi = std::numbers::pi_v<float>;
    MarkerShape shape;
    switch (marker) {
        case EnemyMarker::NONE:
            break;
        case EnemyMarker::CHEVRON:
            shape.stroke(-0.2f, -0.14f, 0.0f, 0.16f, 0.09f);
            shape.stroke(0.0f, 0.16f, 0.2f, -0.14f, 0.09f);
            break;
        case EnemyMarker::SHIELD:
            // A quarter circle centred on +y, from 45 to 135 degrees, lying across the rim: with r
            // = 0.5 it runs from 0.4375 to 0.59375.
            shape.arc(r - 0.0625f, r + 0.09375f, pi * 0.25f, pi * 0.75f, 8);
            break;
        case EnemyMarker::GREAT_SHIELD:
            // Wider than the plain shield, from 30 to 150 degrees, in 12 steps of 10 degrees.
            shape.arc(r - 0.09375f, r + 0.125f, pi / 6.0f, pi * 5.0f / 6.0f, 12);
            break;
        case EnemyMarker::BARREL:
            shape.barrel(pi * 0.5f, r - 0.03125f, 0.14f);
            // A stroke as wide as it is long is a square: length 0.25 and width 0.25 put its
            // corners at 0.125 either side of the centre, over the barrel's start.
            shape.stroke(-0.125f, 0.0f, 0.125f, 0.0f, 0.25f);
            break;
        case EnemyMarker::FOUR_BARRELS:
            for (int quarter = 0; quarter < 4; quarter++) {
                // Angles of 90, 180, 270 and 360 degrees: ahead, left, behind and right.
                shape.barrel(pi * 0.5f * static_cast<float>(quarter + 1), r - 0.03125f, 0.14f);
            }
            shape.stroke(-0.15625f, 0.0f, 0.15625f, 0.0f, 0.3125f);
            break;
    }
    return shape.vertices;
}

}  // namespace

EnemyView::EnemyView(EnemyModel* enemy) : MovingEntityView(enemy) {
    // The handlers are static and get this view back as their context, so the view must stay at
    // this address until the destructor has unregistered it.
    EventDispatcher& events = enemy->eventDispatcher;
    events.registerForEvent(ENEMY_EVENT_ATTACK, &EnemyView::attacked, this);
    events.registerForEvent(ENEMY_EVENT_SHOOT, &EnemyView::shot, this);
    events.registerForEvent(ENEMY_EVENT_RUSH, &EnemyView::rushed, this);
    events.registerForEvent(ENEMY_EVENT_EXPOSED, &EnemyView::exposed, this);
    events.registerForEvent(ENEMY_EVENT_HIT, &EnemyView::hit, this);
    events.registerForEvent(ENEMY_EVENT_DEATH, &EnemyView::died, this);
    if (const EnemyLook* look = lookOf(*enemy)) {
        const std::vector<float> vertices = markerVertices(look->marker, enemy->radius);
        if (!vertices.empty()) {
            // The indexes simply count up, as the triangles repeat their shared corners. The
            // largest marker, the great shield, has 12 quads of 6 vertexes, so 72 indexes, far
            // below the 16-bit limit.
            std::vector<uint16_t> indexes(vertices.size() / 2);
            for (size_t index = 0; index < indexes.size(); index++) {
                indexes[index] = static_cast<uint16_t>(index);
            }
            markerIndexCount_ = static_cast<GLsizei>(indexes.size());
            markerVertexBuffer = GLBufferObject(GL_ARRAY_BUFFER, vertices.size() * sizeof(float),
                                                vertices.data(), GL_STATIC_DRAW);
            markerIndexBuffer =
                GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, indexes.size() * sizeof(uint16_t),
                               indexes.data(), GL_STATIC_DRAW);
        }
    }
    // An enemy already open to blows when the view is made shows it, without the call.
    wasOpen_ = openToBlows();
    updateColors();
}

EnemyView::~EnemyView() {
    // Without a model there is no dispatcher left to unregister from.
    if (model == nullptr) {
        return;
    }
    EventDispatcher& events = model->eventDispatcher;
    // These must match the constructor's registrations one for one; a handler left behind would be
    // called with a destroyed view as its context.
    events.unregisterForEvent(ENEMY_EVENT_ATTACK, &EnemyView::attacked, this);
    events.unregisterForEvent(ENEMY_EVENT_SHOOT, &EnemyView::shot, this);
    events.unregisterForEvent(ENEMY_EVENT_RUSH, &EnemyView::rushed, this);
    events.unregisterForEvent(ENEMY_EVENT_EXPOSED, &EnemyView::exposed, this);
    events.unregisterForEvent(ENEMY_EVENT_HIT, &EnemyView::hit, this);
    events.unregisterForEvent(ENEMY_EVENT_DEATH, &EnemyView::died, this);
}

EnemyModel* EnemyView::enemy() const {
    // The cast holds because the constructor accepts only an EnemyModel. A null model stays null,
    // so callers that read through the result need a model.
    return static_cast<EnemyModel*>(model);
}

void EnemyView::updateColors() {
    const EnemyModel* current = enemy();
    // The choices are layered, later ones winning: the colours held now, then those of kind and
    // rank, then the open rim, then the hurt colours.
    EnemyDiscColors colors{fillColor, outlineColor};
    if (const EnemyLook* look = lookOf(*current)) {
        // Ranks other than 1 and 2 take the colours of rank 0, which also keeps the index inside
        // the table.
        const int rank = current->rank == 1 || current->rank == 2 ? current->rank : 0;
        colors = look->ranks[rank];
    }
    if (openToBlows()) {
        // Its own colours with the cue's rim: still the same creature, now open to blows.
        colors.outline = OPEN_COLOR;
    }
    // A harmless hit does not show as hurt, even while the timer runs.
    if (current->invulnerableTimer >= 1 && !current->lastHitHarmless) {
        colors = HURT_COLORS;
    }
    fillColor = colors.fill;
    outlineColor = colors.outline;
}

bool EnemyView::openToBlows() const {
    const EnemyModel* current = enemy();
    // vulnerable() counts only for bosses; an ordinary kind answering true to it is not shown as
    // open. exposed() counts for both.
    return (describeEnemyType(current->enemyType).boss && current->vulnerable()) ||
           current->exposed();
}

uint32_t EnemyView::markerColor() const {
    const EnemyLook* look = lookOf(*enemy());
    return look != nullptr ? look->markerColor : 0;
}

bool EnemyView::markerVisible() const {
    // Also guards the use of `look` below: the count is above zero only if the constructor found a
    // look for the enemy's type.
    if (markerIndexCount_ == 0) {
        return false;
    }
    // A lowered shield is not drawn: the open moment shows.
    const EnemyLook* look = lookOf(*enemy());
    const bool shield =
        look->marker == EnemyMarker::SHIELD || look->marker == EnemyMarker::GREAT_SHIELD;
    return !(shield && openToBlows());
}

void EnemyView::drawMarker(const Matrix& matrix) const {
    if (!markerVisible()) {
        return;
    }
    // Both buffers must be bound before the pointer and draw calls, whose bufferOffset(0)
    // arguments are offsets into them.
    markerVertexBuffer.bind();
    markerIndexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 2 * sizeof(float), bufferOffset(0));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    drawElementsInColor(markerColor(), markerIndexCount_, GL_TRIANGLES, markerIndexCount_,
                        GL_UNSIGNED_SHORT, bufferOffset(0));
    glDisableClientState(GL_VERTEX_ARRAY);
    // A vertex buffer left bound would make later draws from client memory, such as
    // FigureDrawer's, take their pointers for buffer offsets.
    markerIndexBuffer.unbind();
    markerVertexBuffer.unbind();
}

void EnemyView::draw(double interval, const Matrix& viewMatrix) {
    if (model == nullptr) {
        return;
    }
    // Advanced first, since the ring's beat, the attack pose and the entrance are timed by it in
    // this same frame.
    time_ += interval;
    const bool open = openToBlows();
    // Only the change from closed to open counts, so the call sounds once per opening and the beat
    // does not restart while the enemy stays open.
    if (open && !wasOpen_) {
        if (describeEnemyType(enemy()->enemyType).boss) {
            AudioManager::playRelative("boss_vulnerable", enemy()->position);
        }
        openSince_ = time_;
    }
    wasOpen_ = open;
    updateColors();
    const Matrix matrix = entityMatrix(viewMatrix);
    if (open) {
        // A ring that beats three times a second around the enemy while blows hurt it.
        const double beat = 0.5 + 0.5 * std::cos((time_ - openSince_) * 6.0 * std::numbers::pi);
        // The beat starts at its brightest: alpha is 255 at the opening, 96 a sixth of a second
        // later and 255 again after a third.
        const auto alpha = static_cast<uint32_t>(96.0 + 159.0 * beat);
        const float r = figure_ != nullptr ? figureRadius() : enemy()->radius;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Drawn before the body, with the colour's low byte, its alpha, replaced by the beat.
        drawRing(matrix, r + 0.0625f, r + 0.1875f, (OPEN_COLOR & 0xFFFFFF00u) | alpha);
        glDisable(GL_BLEND);
    }
    // The figure takes the place of both disc and marker.
    if (figure_ != nullptr) {
        drawFigure(matrix);
    } else {
        drawDisc(matrix);
        drawMarker(matrix);
    }
    const EnemyModel* current = enemy();
    healthBar.draw(viewMatrix, current->position, current->health, current->maxHealth);
}

FigureSheet::Frame EnemyView::figureFrame() {
    const FigureSheet::Frame walking = walkFrame();
    const EnemyModel* current = enemy();
    // The tests run by priority: a flinch hides the open pose, which hides an attack, which hides
    // walking.
    if (current->hitTimer > 0 || (current->invulnerableTimer >= 1 && !current->lastHitHarmless)) {
        return FigureSheet::FRAME_HIT;
    }
    if (openToBlows()) {
        return FigureSheet::FRAME_OPEN;
    }
    // Standing to attack is its wind-up.
    if ((lastAttack_ >= 0.0 && time_ - lastAttack_ < ATTACK_SECONDS) ||
        (current->aiState == AI_STATE_ATTACK && walking == FigureSheet::FRAME_STAND)) {
        // An attack stamped at 2.0 seconds holds this pose until 2.3, even if the enemy walks on.
        return FigureSheet::FRAME_ATTACK;
    }
    return walking;
}

float EnemyView::figureRadius() const {
    // Never less than the model's own radius, however small the figure. Needs a figure, which
    // callers check first.
    return std::max(enemy()->radius, figure_->span() * 0.36f);
}

float EnemyView::entranceProgress() const {
    if (figure_ == nullptr || !figure_->boss()) {
        return 1.0f;
    }
    // Reaches 0.5 when the clock stands at 0.625 seconds, and stays at 1 from 1.25 on.
    return static_cast<float>(std::min(1.0, time_ / ENTRANCE_SECONDS));
}

void EnemyView::drawFigure(const Matrix& matrix) {
    const FigureSheet::Frame frame = figureFrame();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    float scale = 1.0f;
    const float entrance = entranceProgress();
    if (entrance < 1.0f) {
        // A boss rises out of a ring of its own light as the room opens, a little past its size
        // and back.
        const float t = entrance;
        const float back = 1.70158f;
        // Runs from 0 at t = 0 to 1 at t = 1, peaking at about 1.1 near t = 0.58. The scale
        // therefore starts at 0.3, swells to about 1.07 and settles at 1.
        const float eased =
            1.0f + (back + 1.0f) * std::pow(t - 1.0f, 3.0f) + back * std::pow(t - 1.0f, 2.0f);
        scale = 0.3f + 0.7f * eased;
        // The ring grows from 0.6 to 2 times the figure's radius while it fades: halfway it stands
        // at 1.3 times with alpha 127.
        const float ring = figureRadius() * (0.6f + 1.4f * t);
        const auto alpha = static_cast<uint32_t>(255.0f * (1.0f - t));
        drawRing(matrix, ring, ring + 0.15f, (outlineColor & 0xFFFFFF00u) | alpha);
    }
    // Only the body takes the enemy's fill colour; the gear is given plain white.
    figure_->draw(matrix, frame, fillColor, 0xFFFFFFFF, scale);
    glDisable(GL_BLEND);
}

void EnemyView::noteAttack() {
    // The clock moves only in `draw`, so an event between two frames gets the earlier frame's
    // time.
    lastAttack_ = time_;
}

namespace {

// Plays the kind's sound chosen by `which` at the enemy's position, if it has one.
void playKindSound(const EnemyModel& enemy, const char* EnemyLook::*which) {
    const EnemyLook* look = lookOf(enemy);
    if (look != nullptr && look->*which != nullptr) {
        AudioManager::playRelative(look->*which, enemy.position);
    }
}

}  // namespace

bool EnemyView::attacked(Atom, void*, void* context) {
    static_cast<EnemyView*>(context)->noteAttack();
    playKindSound(*static_cast<EnemyView*>(context)->enemy(), &EnemyLook::attackSound);
    return false;
}

bool EnemyView::shot(Atom, void*, void* context) {
    static_cast<EnemyView*>(context)->noteAttack();
    playKindSound(*static_cast<EnemyView*>(context)->enemy(), &EnemyLook::shootSound);
    return false;
}

bool EnemyView::rushed(Atom, void*, void* context) {
    static_cast<EnemyView*>(context)->noteAttack();
    playKindSound(*static_cast<EnemyView*>(context)->enemy(), &EnemyLook::rushSound);
    return false;
}

bool EnemyView::exposed(Atom, void*, void* context) {
    // No attack is noted here: the open pose and ring come from `openToBlows`.
    playKindSound(*static_cast<EnemyView*>(context)->enemy(), &EnemyLook::exposedSound);
    return false;
}

bool EnemyView::hit(Atom, void* eventData, void* context) {
    const auto* data = static_cast<EnemyEventData*>(eventData);
    const EnemyModel& current = *static_cast<EnemyView*>(context)->enemy();
    // A hit that did no damage was blocked, and sounds only if the kind has a block sound.
    if (data->damage != 0) {
        AudioManager::playRelative("enemy_hit", current.position);
    } else {
        playKindSound(current, &EnemyLook::blockSound);
    }
    return false;
}

bool EnemyView::died(Atom, void*, void* context) {
    AudioManager::playRelative("enemy_death", static_cast<EnemyView*>(context)->enemy()->position);
    return false;
}
