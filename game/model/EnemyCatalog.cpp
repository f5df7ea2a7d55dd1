/*
 * Holds one table row for each enemy kind and answers lookups from it. An EnemyType value serves
 * directly as the row index, so the rows must follow the enum's order without gaps; one
 * static_assert checks that and another checks what the rows hold. create goes from the spawn's
 * type to the row and calls its factory; constructors such as the berserker's then come back to
 * maxHealth for their starting health. The table is constant data with static storage, so the
 * pointers and spans handed out stay valid for the whole run.
 */
#include "game/model/EnemyCatalog.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "game/model/DungeonRoomModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyBulwarkModel.h"
#include "game/model/EnemyChargerModel.h"
#include "game/model/EnemyGyreModel.h"
#include "game/model/EnemyRangerModel.h"
#include "game/model/EnemySentryModel.h"
#include "game/model/EnemyShieldbearerModel.h"
#include "game/model/EnemyWardenModel.h"

namespace {

// An enemy of kind `Kind` as the spawn places it.
template <class Kind>
std::unique_ptr<EnemyModel> spawnAs(const EnemySpawn& spawn, DungeonRoomStateModel* room) {
    // Stops the build with a message that names the cure when a kind's class is still abstract,
    // since such a class cannot be instantiated by its create.
    static_assert(!std::is_abstract_v<Kind>,
                  "an enemy kind walks its own fields: give its class visitKindFields");
    // The kind's own unique_ptr converts to one of EnemyModel here. That gives the spawnAs
    // instances the one signature EnemyFactory asks for, so a plain function pointer can sit in
    // the table. The rank is passed on as the spawn gives it, without clamping.
    return Kind::create(room, spawn.rank, spawn.facing, spawn.position, spawn.inventory,
                        spawn.patrolRoute);
}

// A new kind's row goes at the position of its EnemyType value, not simply where it reads well:
// the Bulwark's row is at index 6 because its type is 6. Each pair in ranks is fill then outline
// for one rank, and the lowest byte of a colour is its opacity, which problemOf requires to be
// nonzero. The file names are what room files are matched against, so changing one cuts off the
// rooms that use it.
constexpr EnemyKind KINDS[] = {
    {.type = ENEMY_TYPE_BERSERKER,
     .fileName = "berserker",
     .description = {"berserker", false},
     .shoots = false,
     .maxHealth = {4, 14, 45},
     .create = spawnAs<EnemyBerserkerModel>,
     .look = {.ranks = {{0xA74E16FF, 0x974515FF},
                        {0x8D0D0EFF, 0x7D0D0EFF},
                        {0x8C0072FF, 0x7C005AFF}},
              .attackSound = "enemy_sword",
              .shootSound = "shoot",
              .blockSound = "enemy_block"}},
    {.type = ENEMY_TYPE_RANGER,
     .fileName = "ranger",
     .description = {"ranger", false},
     .shoots = true,
     .maxHealth = {3, 12, 30},
     .create = spawnAs<EnemyRangerModel>,
     .look = {.ranks = {{0x006F00FF, 0x005F00FF},
                        {0x1B5E3FFF, 0x164D3FFF},
                        {0x0E3860FF, 0x0B2E4EFF}},
              .shootSound = "shoot",
              .blockSound = "enemy_block"}},
    {.type = ENEMY_TYPE_WARDEN,
     .fileName = "first_boss",
     .description = {"the Warden", true},
     .shoots = true,
     .maxHealth = {3, 5, 7},
     .create = spawnAs<EnemyWardenModel>,
     .look = {.ranks = {{0xB1CA28FF, 0x789E00FF},
                        {0xB7BE92FF, 0x9AA26FFF},
                        {0x3F3F3FFF, 0x000000FF}},
              .attackSound = "boss_sword",
              .shootSound = "shoot",
              .blockSound = "enemy_block"}},
    // Crimson, a pale chevron.
    {.type = ENEMY_TYPE_CHARGER,
     .fileName = "charger",
     .description = {"charger", false},
     .shoots = false,
     .maxHealth = {5, 14, 36},
     .create = spawnAs<EnemyChargerModel>,
     .look = {.ranks = {{0xE0507FFF, 0xB83E66FF},
                        {0xC02E5CFF, 0x96234AFF},
                        {0x8E1E44FF, 0x6A1633FF}},
              .marker = EnemyMarker::CHEVRON,
              .markerColor = 0xFFE3ECFF,
              .shootSound = "shoot",
              .rushSound = "charger_rush",
              .exposedSound = "charger_stunned",
              .blockSound = "enemy_block"}},
    // Steel grey-blue, a silver shield.
    {.type = ENEMY_TYPE_SHIELDBEARER,
     .fileName = "shieldbearer",
     .description = {"shieldbearer", false},
     .shoots = false,
     .maxHealth = {6, 16, 40},
     .create = spawnAs<EnemyShieldbearerModel>,
     .look = {.ranks = {{0x8FA3B8FF, 0x6D8096FF},
                        {0x6F8499FF, 0x52657AFF},
                        {0x4D5E70FF, 0x37444FFF}},
              .marker = EnemyMarker::SHIELD,
              .markerColor = 0xE6ECF2FF,
              .attackSound = "shield_swing",
              .shootSound = "shoot",
              .blockSound = "shield_block"}},
    // Teal, a dark barrel.
    {.type = ENEMY_TYPE_SENTRY,
     .fileName = "sentry",
     .description = {"sentry", false},
     .shoots = true,
     .maxHealth = {3, 8, 20},
     .create = spawnAs<EnemySentryModel>,
     .look = {.ranks = {{0x2FB8B0FF, 0x1F8A84FF},
                        {0x1E948EFF, 0x14706BFF},
                        {0x136E6AFF, 0x0C4C49FF}},
              .marker = EnemyMarker::BARREL,
              .markerColor = 0x082422FF,
              .shootSound = "sentry_shot",
              .blockSound = "enemy_block"}},
    // Slate with a gold rim and a gold great shield.
    {.type = ENEMY_TYPE_BULWARK,
     .fileName = "second_boss",
     .description = {"the Bulwark", true},
     .shoots = false,
     .maxHealth = {4, 6, 8},
     .create = spawnAs<EnemyBulwarkModel>,
     .look = {.ranks = {{0x5A6B7DFF, 0xD4AF37FF},
                        {0x4C5A6BFF, 0xD4AF37FF},
                        {0x3A4552FF, 0xE8C547FF}},
              .marker = EnemyMarker::GREAT_SHIELD,
              .markerColor = 0xD4AF37FF,
              .attackSound = "bulwark_swing",
              .shootSound = "shoot",
              .blockSound = "shield_block"}},
    // Deep violet with a cyan rim and four cyan barrels.
    {.type = ENEMY_TYPE_GYRE,
     .fileName = "third_boss",
     .description = {"the Gyre", true},
     .shoots = true,
     .maxHealth = {4, 6, 8},
     .create = spawnAs<EnemyGyreModel>,
     .look = {.ranks = {{0x3A2250FF, 0x46E0D0FF},
                        {0x301A44FF, 0x46E0D0FF},
                        {0x24123AFF, 0x7AF2E6FF}},
              .marker = EnemyMarker::FOUR_BARRELS,
              .markerColor = 0x46E0D0FF,
              .shootSound = "gyre_volley",
              .exposedSound = "gyre_overheat",
              .blockSound = "enemy_block"}},
};

// Compares each row's type with its own index. If two rows were swapped, kind() would still return
// a row, but with another enemy's health, factory and look, so the mistake has to be caught here.
constexpr bool inTypeOrder() {
    for (size_t index = 0; index < std::size(KINDS); index++) {
        if (KINDS[index].type != static_cast<EnemyType>(index)) {
            return false;
        }
    }
    return true;
}
static_assert(inTypeOrder(), "the catalogue lists the kinds in EnemyType order");

constexpr bool everyRowComplete() {
    // problemOf returns null for a complete row, so a single non-null answer fails the build. It
    // reports that some row is at fault, not which one.
    return std::ranges::none_of(
        KINDS, [](const EnemyKind& kind) { return EnemyCatalog::problemOf(kind) != nullptr; });
}
static_assert(everyRowComplete(),
              "an enemy kind's row is incomplete: EnemyCatalog::problemOf says what it lacks");

// Built from the table at compile time by a lambda called on the spot, so names and types cannot
// drift apart from the rows. It is a constant with static storage because fileNames() returns a
// view of it, which would dangle over a local array.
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
    // Takes a plain integer so that a value outside the enum can be asked about before it becomes
    // an index. With eight rows, 0 to 7 find a row, while -1 and 8 give null. The caller does not
    // own the row it gets.
    if (type < 0 || static_cast<size_t>(type) >= std::size(KINDS)) {
        return nullptr;
    }
    return &KINDS[type];
}

int32_t EnemyCatalog::highestType() {
    // The last index is also the highest type because the rows are in type order: eight rows give
    // 7.
    return static_cast<int32_t>(std::size(KINDS)) - 1;
}

int32_t EnemyCatalog::maxHealth(EnemyType type, int32_t rank) {
    const EnemyKind* found = kind(type);
    // The clamp keeps the index inside the three health values: for the berserker, rank 5 reads 45
    // and rank -1 reads 4. The rank itself is not changed for the caller.
    return found != nullptr ? found->maxHealth[std::clamp(rank, 0, MAX_RANK)] : 1;
}

std::unique_ptr<EnemyModel> EnemyCatalog::create(const EnemySpawn& spawn,
                                                 DungeonRoomStateModel* room) {
    const EnemyKind* found = kind(spawn.type);
    // The caller owns the new enemy and has to check for null. Nothing here adds it to the room;
    // the room is just passed to the factory.
    return found != nullptr ? found->create(spawn, room) : nullptr;
}

std::span<const EnumerationPair> EnemyCatalog::fileNames() {
    return FILE_NAMES;
}
