#include "game/model/EnemyCatalog.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr EnemyKind KINDS[] = {
    {ENEMY_TYPE_BERSERKER, "berserker", {"berserker", false}, false, {4, 14, 45}},
    {ENEMY_TYPE_RANGER, "ranger", {"ranger", false}, true, {3, 12, 30}},
    {ENEMY_TYPE_FIRST_BOSS, "first_boss", {"the Warden", true}, true, {3, 5, 7}},
    {ENEMY_TYPE_CHARGER, "charger", {"charger", false}, false, {5, 14, 36}},
    {ENEMY_TYPE_SHIELDBEARER, "shieldbearer", {"shieldbearer", false}, false, {6, 16, 40}},
    {ENEMY_TYPE_SENTRY, "sentry", {"sentry", false}, true, {3, 8, 20}},
    {ENEMY_TYPE_SECOND_BOSS, "second_boss", {"the Bulwark", true}, false, {4, 6, 8}},
    {ENEMY_TYPE_THIRD_BOSS, "third_boss", {"the Gyre", true}, true, {4, 6, 8}},
};

constexpr bool inTypeOrder() {
    for (size_t index = 0; index < std::size(KINDS); index++) {
        if (KINDS[index].type != static_cast<EnemyType>(index)) {
            return false;
        }
    }
    return true;
}
static_assert(inTypeOrder());

constexpr auto FILE_NAMES = [] {
    std::array<EnumerationPair, std::size(KINDS)> names{};
    for (size_t index = 0; index < std::size(KINDS); index++) {
        names[index] = {KINDS[index].fileName, KINDS[index].type};
    }
    return names;
}();

}  // namespace

std::span<const EnemyKind> EnemyCatalog::kinds() {
    return KINDS;
}

const EnemyKind* EnemyCatalog::kind(int32_t type) {
    if (type < 0 || static_cast<size_t>(type) >= std::size(KINDS)) {
        return nullptr;
    }
    return &KINDS[type];
}

int32_t EnemyCatalog::maxHealth(EnemyType type, int32_t rank) {
    const EnemyKind* found = kind(type);
    return found != nullptr ? found->maxHealth[std::clamp(rank, 0, MAX_RANK)] : 1;
}

std::span<const EnumerationPair> EnemyCatalog::fileNames() {
    return FILE_NAMES;
}
