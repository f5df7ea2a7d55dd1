#include "game/view/EnemyView.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "audio/AudioManager.h"
#include "game/model/EnemyModel.h"

namespace {

struct DiscColors {
    uint32_t fill;
    uint32_t outline;
};

// By kind, then rank 0, 1, 2.
constexpr DiscColors RANK_COLORS[3][3] = {
    {{0xA74E16FF, 0x974515FF}, {0x8D0D0EFF, 0x7D0D0EFF}, {0x8C0072FF, 0x7C005AFF}},
    {{0x006F00FF, 0x005F00FF}, {0x1B5E3FFF, 0x164D3FFF}, {0x0E3860FF, 0x0B2E4EFF}},
    {{0xB1CA28FF, 0x789E00FF}, {0xB7BE92FF, 0x9AA26FFF}, {0x3F3F3FFF, 0x000000FF}},
};
constexpr DiscColors HURT_COLORS = {0xDFCF7FFF, 0xFFFFFFFF};

}  // namespace

EnemyView::EnemyView(EnemyModel* enemy) : MovingEntityView(enemy) {
    EventDispatcher& events = enemy->eventDispatcher;
    events.registerForEvent(ENEMY_EVENT_ATTACK, &EnemyView::attacked, this);
    events.registerForEvent(ENEMY_EVENT_SHOOT, &EnemyView::shot, this);
    events.registerForEvent(ENEMY_EVENT_HIT, &EnemyView::hit, this);
    events.registerForEvent(ENEMY_EVENT_DEATH, &EnemyView::died, this);
    // A boss already open to blows when the view is made shows it, without the call.
    wasOpen_ = openToBlows();
    updateColors();
}

EnemyView::~EnemyView() {
    if (model == nullptr) {
        return;
    }
    EventDispatcher& events = model->eventDispatcher;
    events.unregisterForEvent(ENEMY_EVENT_ATTACK, &EnemyView::attacked, this);
    events.unregisterForEvent(ENEMY_EVENT_SHOOT, &EnemyView::shot, this);
    events.unregisterForEvent(ENEMY_EVENT_HIT, &EnemyView::hit, this);
    events.unregisterForEvent(ENEMY_EVENT_DEATH, &EnemyView::died, this);
}

EnemyModel* EnemyView::enemy() const {
    return static_cast<EnemyModel*>(model);
}

void EnemyView::updateColors() {
    const EnemyModel* current = enemy();
    DiscColors colors{fillColor, outlineColor};
    const int kind = current->enemyType;
    if (kind >= ENEMY_TYPE_BERSERKER && kind <= ENEMY_TYPE_FIRST_BOSS) {
        const int rank = current->rank == 1 || current->rank == 2 ? current->rank : 0;
        colors = RANK_COLORS[kind][rank];
    }
    if (openToBlows()) {
        // Its own colours with the cue's rim: still the same creature, now open to blows.
        colors.outline = OPEN_COLOR;
    }
    if (current->invulnerableTimer >= 1 && !current->lastHitHarmless) {
        colors = HURT_COLORS;
    }
    fillColor = colors.fill;
    outlineColor = colors.outline;
}

bool EnemyView::openToBlows() const {
    const EnemyModel* current = enemy();
    return describeEnemyType(current->enemyType).boss && current->vulnerable();
}

void EnemyView::draw(double interval, const Matrix& viewMatrix) {
    if (model == nullptr) {
        return;
    }
    time_ += interval;
    const bool open = openToBlows();
    if (open && !wasOpen_) {
        AudioManager::playRelative("boss_vulnerable", enemy()->position);
        openSince_ = time_;
    }
    wasOpen_ = open;
    updateColors();
    const Matrix matrix = entityMatrix(viewMatrix);
    if (open) {
        // A ring that beats three times a second around the boss while blows hurt it.
        const double beat = 0.5 + 0.5 * std::cos((time_ - openSince_) * 6.0 * std::numbers::pi);
        const auto alpha = static_cast<uint32_t>(96.0 + 159.0 * beat);
        const float r = enemy()->radius;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawRing(matrix, r + 0.0625f, r + 0.1875f, (OPEN_COLOR & 0xFFFFFF00u) | alpha);
        glDisable(GL_BLEND);
    }
    drawDisc(matrix);
    const EnemyModel* current = enemy();
    healthBar.draw(viewMatrix, current->position, current->health, current->maxHealth);
}

bool EnemyView::attacked(Atom, void*, void* context) {
    const EnemyModel* current = static_cast<EnemyView*>(context)->enemy();
    switch (current->enemyType) {
        case ENEMY_TYPE_BERSERKER:
            AudioManager::playRelative("enemy_sword", current->position);
            break;
        case ENEMY_TYPE_FIRST_BOSS:
            AudioManager::playRelative("boss_sword", current->position);
            break;
        default:
            break;
    }
    return false;
}

bool EnemyView::shot(Atom, void*, void* context) {
    AudioManager::playRelative("shoot", static_cast<EnemyView*>(context)->enemy()->position);
    return false;
}

bool EnemyView::hit(Atom, void* eventData, void* context) {
    const auto* data = static_cast<EnemyEventData*>(eventData);
    AudioManager::playRelative(data->damage != 0 ? "enemy_hit" : "enemy_block",
                               static_cast<EnemyView*>(context)->enemy()->position);
    return false;
}

bool EnemyView::died(Atom, void*, void* context) {
    AudioManager::playRelative("enemy_death", static_cast<EnemyView*>(context)->enemy()->position);
    return false;
}
