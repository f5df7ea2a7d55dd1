// driftmoor-pictures: draws the pictures of the game's look with the game's own views, on the
// X display (run under scripts/with-xvfb.sh), into PNG files.
//
//   driftmoor-pictures sheet FILE
//       the contact sheet of the creatures: for every player class and enemy kind a row with
//       its classic disc (as it stands and hurt) and every frame of its figure
//   driftmoor-pictures shots FOLDER SESSION...
//       plays each recorded session and takes a picture in the figures look on the first visit
//       to every floor look, in every boss's room (its entrance and the fight) and, for the
//       first session, one room in the classic look: FOLDER/<floor>.png, FOLDER/<boss>.png ...
//
// The content is read from Resources in the working directory.
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OffscreenSurface.h"
#include "framework/ResourceManager.h"
#include "framework/math/Matrix.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/screens/GameSession.h"
#include "game/view/EnemyView.h"
#include "game/view/FigureDrawer.h"
#include "game/view/GameplayCamera.h"
#include "game/view/GameplayStateView.h"
#include "game/view/PlayerView.h"
#include "graphics/BitmapImage.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/PNGImageIO.h"
#include "input/InputSession.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/SessionReplay.h"

namespace {

// The textures, atlases and font of the views, from the working directory.
std::unique_ptr<ResourceManager> viewResources() {
    auto manager = ResourceManager::create();
    // The handlers get the manager itself as their context, through a raw pointer. It stays valid
    // after the return, because moving the unique_ptr does not move the object it owns.
    ResourceManager* raw = manager.get();
    using namespace GameSessionLoaders;
    manager->addTypeHandler("png_flip", PNGImageIO::loadFlippedResource, PNGImageIO::unloadResource,
                            raw);
    manager->addTypeHandler("texture", loadTexture, unloadTexture, raw);
    manager->addTypeHandler("texture_atlas", loadTextureAtlas, unloadTextureAtlas, raw);
    manager->addTypeHandler("bitmapfont", loadBitmapFont, unloadBitmapFont, raw);
    return manager;
}

bool savePicture(const OffscreenSurface& surface, const std::string& path) {
    std::vector<uint8_t> pixels = surface.readPixels();
    // The image borrows the pixels instead of copying them, so the vector has to outlive it; being
    // declared first, it is destroyed last. A row is four bytes per pixel, 5120 bytes for a width
    // of 1280.
    auto image = BitmapImage::createWithPixelsNoCopy(
        PIXEL_FORMAT_RGBA, static_cast<uint32_t>(surface.width),
        static_cast<uint32_t>(surface.height), static_cast<uint32_t>(surface.width) * 4,
        pixels.data());
    // The file is written as RGB, so whatever alpha the drawing left in the surface does not show
    // in the picture.
    if (!PNGImageIO::writePNGFile(*image, path, PIXEL_FORMAT_RGB, true)) {
        std::fprintf(stderr, "Error: Couldn't write %s\n", path.c_str());
        return false;
    }
    std::printf("Wrote %s\n", path.c_str());
    return true;
}

// Puts the player in the centre of the middle tile of the sheet's 3 by 3 room. The berserker is
// also the answer for a class number that no case names.
std::unique_ptr<PlayerModel> makePlayer(int32_t playerClass, DungeonRoomStateModel* room) {
    const Vector2f at{1.5f, 1.5f};
    switch (playerClass) {
        case PLAYER_CLASS_RANGER:
            return PlayerRangerModel::create(room, CompassDirection::NORTH, at);
        case PLAYER_CLASS_SPY:
            return PlayerSpyModel::create(room, CompassDirection::NORTH, at);
        case PLAYER_CLASS_DUELIST:
            return PlayerDuelistModel::create(room, CompassDirection::NORTH, at);
        case PLAYER_CLASS_SPEEDSTER:
            return PlayerSpeedsterModel::create(room, CompassDirection::NORTH, at);
        default:
            return PlayerBerserkerModel::create(room, CompassDirection::NORTH, at);
    }
}

// ---- The contact sheet ----

constexpr float kSheetPixelsPerTile = 64.0f;
constexpr int kLabelWidth = 230;
// Columns 0 and 1 show the classic look, so frame n of a figure stands in column n + 2. The titles
// and the drawing loop both rely on this offset.
constexpr int kColumns = 2 + FigureSheet::FRAME_COUNT;

// The view draws the model through a raw pointer, so a row owns both. Moving a row into the vector
// moves the owning pointers and leaves the objects where they are, which keeps the view's pointer
// good.
struct SheetRow {
    std::string label;
    std::string figure;
    bool boss;
    std::unique_ptr<MovingEntityView> view;
    std::unique_ptr<GameObjectModel> model;
};

// Pixels to world: a projection of the whole sheet in pixels, y up.
Matrix pixelProjection(int width, int height) {
    Matrix projection;
    projection.applyOrtho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
    return projection;
}

// Builds one row per creature, works out the size of the sheet from the rows, then draws them from
// top to bottom and saves the surface. The models are never stepped: what a cell shows is set on
// them just before it is drawn.
int runSheet(const std::string& requestedPath) {
    // The path is made absolute before the working directory changes, or a relative one would end
    // up inside Resources.
    const std::string path = std::filesystem::absolute(requestedPath).string();
    std::error_code ignored;
    // The form with an error code does not throw. Without a Resources folder the working directory
    // stays as it is.
    std::filesystem::current_path("Resources", ignored);
    OffscreenSurface* surface = OffscreenSurface::shared();
    // The surface is obtained before the resources are set up, and a machine without a usable
    // display is reported here.
    if (surface == nullptr) {
        std::fprintf(stderr, "Error: %s\n", OffscreenSurface::unavailableReason().c_str());
        return 1;
    }
    auto resources = viewResources();
    std::vector<DungeonTile> tiles(9, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("floor")});
    auto room =
        DungeonRoomStateModel::create(Atom::fromString("sheet"), 3, 3, tiles, "tiles/keep.json");
    std::vector<SheetRow> rows;
    const char* classNames[] = {"Berserker", "Ranger", "Spy", "Duelist", "Speedster"};
    // The names above are indexed by class number, so their order has to follow the PLAYER_CLASS
    // values.
    for (int32_t playerClass = 0; playerClass <= PLAYER_CLASS_SPEEDSTER; playerClass++) {
        SheetRow row{std::string("player ") + classNames[playerClass],
                     FigureDrawer::playerFigure(playerClass), false, nullptr, nullptr};
        auto player = makePlayer(playerClass, room.get());
        // The view is made from the raw pointer before the player is moved into the row; the move
        // changes the owner, not the address.
        row.view = PlayerView::create(player.get());
        row.model = std::move(player);
        rows.push_back(std::move(row));
    }
    // The ordinary kinds first, the bosses after them.
    for (bool boss : {false, true}) {
        for (const EnemyKind& kind : EnemyCatalog::kinds()) {
            if (kind.description.boss != boss) {
                continue;
            }
            EnemySpawn spawn;
            spawn.type = kind.type;
            spawn.position = {1.5f, 1.5f};
            std::unique_ptr<GameObjectModel> enemy = EnemyCatalog::create(spawn, room.get());
            // A kind that the catalogue does not create gets no row.
            if (enemy == nullptr) {
                continue;
            }
            SheetRow row{kind.description.name, kind.fileName, boss, nullptr, nullptr};
            row.view = EnemyView::create(static_cast<EnemyModel*>(enemy.get()));
            row.model = std::move(enemy);
            rows.push_back(std::move(row));
        }
    }
    // The side of a cell in pixels: a span of 3 tiles would give 192. Row heights use the row's
    // own kind, but the column pitch is the boss size for every row, so that the columns line up
    // under their titles.
    auto cell = [](bool boss) {
        return static_cast<int>((boss ? FigureSheet::BOSS_SPAN : FigureSheet::FIGURE_SPAN) *
                                kSheetPixelsPerTile);
    };
    const int width = kLabelWidth + kColumns * cell(true);
    // The first 40 pixels are the band for the column titles. The drawing below starts under the
    // same band, so the two numbers have to change together.
    int height = 40;
    for (const SheetRow& row : rows) {
        height += cell(row.boss);
    }
    surface->resize(width, height, {58, 54, 48, 255});
    glMatrixMode(GL_PROJECTION);
    const Matrix projection = pixelProjection(width, height);
    glLoadMatrixf(projection.m);
    auto* font = resources->referenceResource<GLBitmapFont>("bitmapfont", "font.json");
    // Without the font the sheet is still drawn, just without its texts. Each call leaves the
    // modelview matrix as the current one, so code that loads a projection afterwards has to
    // select that mode again.
    auto label = [&](const std::string& text, float x, float y, float size) {
        if (font == nullptr) {
            return;
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        font->drawString_legacy(text, size, x, y);
    };
    // Column titles.
    const char* titles[kColumns] = {"classic", "classic hurt"};
    // The array has exactly kColumns places: the two classic titles are given above and the frames
    // fill the rest.
    for (int frame = 0; frame < FigureSheet::FRAME_COUNT; frame++) {
        titles[2 + frame] = FigureSheet::FRAME_NAMES[frame];
    }
    for (int column = 0; column < kColumns; column++) {
        label(titles[column], static_cast<float>(kLabelWidth + column * cell(true) + 8),
              static_cast<float>(height - 28), 20);
    }
    // y points up, so the rows are laid out by counting down. With a top of 1000 and a cell of 128
    // the row's centre is at 936 and the next row starts at 872.
    int top = height - 40;
    for (SheetRow& row : rows) {
        const int size = cell(row.boss);
        const float y = static_cast<float>(top - size / 2);
        label(row.label, 8, y - 8, 22);
        FigureDrawer figure(resources.get(), row.figure, row.boss);
        // The cast needs no check, since the rows hold players and enemies alone and both are
        // moving entities.
        auto* moving = static_cast<MovingEntityModel*>(row.model.get());
        for (int column = 0; column < kColumns; column++) {
            // The centre of the column. In the matrix below, the translation written last acts
            // first: the creature's position goes to the origin, is scaled, then moved here. A
            // point one tile to its right lands 64 pixels right of the centre.
            const float x = static_cast<float>(kLabelWidth + column * cell(true) + cell(true) / 2);
            // The world unit is a tile: the sheet's matrix moves a creature at (1.5, 1.5) to the
            // cell's centre.
            const Matrix cellMatrix = Matrix()
                                          .translated(x, y, 0)
                                          .scaled(kSheetPixelsPerTile, kSheetPixelsPerTile, 1)
                                          .translated(-moving->position.x, -moving->position.y, 0);
            if (column < 2) {
                // The second column is the same creature with its timer after a hit running, which
                // the view turns into the hurt look. The first column sets the timer back to 0.
                if (auto* player = dynamic_cast<PlayerModel*>(moving)) {
                    player->invulnerableTimer = column == 1 ? 10 : 0;
                } else if (auto* enemy = dynamic_cast<EnemyModel*>(moving)) {
                    enemy->invulnerableTimer = column == 1 ? 10 : 0;
                    enemy->lastHitHarmless = false;
                }
                // Drawing the label left the modelview mode selected, and the projection is loaded
                // again for each cell so that no cell depends on what the one before it left
                // behind.
                glMatrixMode(GL_PROJECTION);
                glLoadMatrixf(projection.m);
                // A time step of zero draws the creature without letting any time pass for its
                // view.
                row.view->draw(0.0, cellMatrix);
                continue;
            }
            // The hurt column left the timer at 10. It has to be cleared before the colours are
            // updated, or every frame of the figure would take the hurt state.
            if (auto* player = dynamic_cast<PlayerModel*>(moving)) {
                player->invulnerableTimer = 0;
            } else if (auto* enemy = dynamic_cast<EnemyModel*>(moving)) {
                enemy->invulnerableTimer = 0;
            }
            auto* view = static_cast<MovingEntityView*>(row.view.get());
            // The view itself is not drawn in these columns, so its colours are brought up to date
            // by hand. The figure reads `fillColor` from it just below.
            if (auto* enemyView = dynamic_cast<EnemyView*>(view)) {
                enemyView->updateColors();
            } else if (auto* playerView = dynamic_cast<PlayerView*>(view)) {
                playerView->updateColors();
            }
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(projection.m);
            // Moving by the position undoes the last translation in the cell's matrix, so the
            // figure is drawn around the cell's centre.
            figure.draw(cellMatrix.translated(moving->position.x, moving->position.y, 0),
                        static_cast<FigureSheet::Frame>(column - 2), view->fillColor);
        }
        top -= size;
    }
    // Gives back the reference taken above, which exists only if the font was found.
    if (font != nullptr) {
        resources->releaseResource("bitmapfont", "font.json");
    }
    // Waits until the drawing is done before the pixels are read.
    glFinish();
    rows.clear();
    return savePicture(*surface, path) ? 0 : 1;
}

// ---- Shots of the dungeon ----

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 720;

// The floor look of a room, from its canvas: "tiles/forge.json" is "forge".
std::string floorOf(const DungeonRoomStateModel& room) {
    std::filesystem::path canvas(room.canvas);
    return canvas.stem().string();
}

// A beaten boss does not count, so coming back to its room asks for no picture of an empty arena.
// With several bosses the first living one in the room's list is taken.
const EnemyModel* bossIn(const DungeonRoomStateModel& room) {
    for (const auto& object : room.objects) {
        if (object->type == GAME_OBJECT_TYPE_ENEMY) {
            const auto* enemy = static_cast<const EnemyModel*>(object.get());
            if (describeEnemyType(enemy->enemyType).boss && enemy->health > 0) {
                return enemy;
            }
        }
    }
    return nullptr;
}

// Plays one session, taking the pictures it still owes into `folder`.
bool shootSession(HeadlessGame& game, ResourceManager& resources, const std::string& sessionPath,
                  const std::string& folder, std::set<std::string>& taken, bool classicShot) {
    std::unique_ptr<InputSession> session = InputSession::loadFile(sessionPath, nullptr);
    if (!session) {
        std::fprintf(stderr, "Error: Couldn't read %s\n", sessionPath.c_str());
        return false;
    }
    // A session that does not say its class is played as class 0.
    const int32_t playerClass = SessionReplay::recordedClass(*session).value_or(0);
    // The simulation gets the session as a raw pointer. The session is declared first and
    // therefore destroyed after it.
    std::unique_ptr<GameplaySimulation> simulation = game.start(playerClass, session.get());
    if (!simulation) {
        return false;
    }
    OffscreenSurface* surface = OffscreenSurface::shared();
    surface->resize(kShotWidth, kShotHeight);
    std::unique_ptr<GameplayStateView> view;
    const DungeonRoomStateModel* viewedRoom = nullptr;
    // Counts the steps since the room was entered. It is raised before it is compared, so the
    // first step in a room is number 1.
    uint32_t roomSteps = 0;
    // One picture per name, after `delay` steps in the room; with `open`, only while the boss
    // is open to blows.
    struct Wanted {
        std::string name;
        uint32_t delay;
    };
    std::vector<Wanted> wanted;
    std::unique_ptr<GameplayStateView> classicView;
    // The cap ends a session that never finishes. At 120 steps a second it is 25,000 seconds,
    // almost seven hours of game time.
    for (uint32_t step = 0; step < 3'000'000 && !simulation->ended(); step++) {
        simulation->step();
        GameStateModel* model = simulation->gameStateModel();
        // Without a player there is nothing for the camera to follow. These steps are not drawn
        // and do not count towards the delays either.
        if (model->currentRoomState == nullptr || model->player == nullptr) {
            continue;
        }
        // Entering another room makes a new view and camera and starts the count again. Pictures
        // still waiting from the last room are dropped, but their names are not in `taken`, so a
        // later visit asks for them again.
        if (model->currentRoomState != viewedRoom) {
            viewedRoom = model->currentRoomState;
            roomSteps = 0;
            view = GameplayStateView::create(model, GameplayCamera::create(model->player),
                                             &resources, ViewLook::FIGURES);
            wanted.clear();
            const std::string floor = floorOf(*viewedRoom);
            // 150 steps are 1.25 seconds. `taken` is shared by all sessions, so a later one adds
            // just the floors and bosses that the earlier ones did not show.
            if (taken.count(floor) == 0) {
                wanted.push_back({floor, 150});
            }
            if (const EnemyModel* boss = bossIn(*viewedRoom)) {
                const std::string name = EnemyCatalog::kind(boss->enemyType)->fileName;
                // The entrance is taken after 40 steps, a third of a second, and the fight after
                // 600, five seconds. A visit that ends sooner yields no picture.
                if (taken.count(name + "_entrance") == 0) {
                    wanted.push_back({name + "_entrance", 40});
                }
                if (taken.count(name) == 0) {
                    wanted.push_back({name, 600});
                }
            }
            // The classic picture is asked for together with a floor's first one and with the same
            // delay, so the two show the same moment. It is added last, because taking it draws
            // over the figures look.
            if (classicShot && taken.count("classic") == 0 && taken.count(floor) == 0) {
                classicView = GameplayStateView::create(
                    model, GameplayCamera::create(model->player), &resources, ViewLook::CLASSIC);
                wanted.push_back({"classic", 150});
            }
        }
        roomSteps++;
        // The views follow every step, as the screen draws every frame.
        const bool due = std::any_of(wanted.begin(), wanted.end(),
                                     [&](const Wanted& w) { return w.delay == roomSteps; });
        // Drawing every second step halves the work, and the time passed to the view covers both
        // steps. The delays 40, 150 and 600 are all even, so each picture falls on one of these
        // regular draws.
        if (roomSteps % 2 == 0 || due) {
            surface->resize(kShotWidth, kShotHeight);
            view->draw(roomSteps % 2 == 0 ? 2.0 / 120.0 : 1.0 / 120.0);
        }
        for (const Wanted& w : wanted) {
            if (w.delay != roomSteps) {
                continue;
            }
            if (w.name == "classic") {
                surface->resize(kShotWidth, kShotHeight);
                // This is the one time the classic view is drawn. It has done its work then and is
                // let go.
                classicView->draw(1.0 / 60.0);
                classicView.reset();
            }
            glFinish();
            savePicture(*surface, folder + "/" + w.name + ".png");
            taken.insert(w.name);
            if (w.name == "classic") {
                // Puts the figures look back on the surface, with no time passing for the view.
                view->draw(0.0);
            }
        }
    }
    return true;
}

int runShots(const std::string& folder, const std::vector<std::string>& sessions) {
    OffscreenSurface* surface = OffscreenSurface::shared();
    if (surface == nullptr) {
        std::fprintf(stderr, "Error: %s\n", OffscreenSurface::unavailableReason().c_str());
        return 1;
    }
    // Remembered before the game is opened, so that relative arguments mean the folder the program
    // was started in, whatever the working directory is later.
    const std::filesystem::path start = std::filesystem::current_path();
    auto absolute = [&](const std::string& path) {
        return std::filesystem::path(path).is_absolute() ? path : (start / path).string();
    };
    std::unique_ptr<HeadlessGame> game = HeadlessGame::open("Resources");
    if (!game) {
        return 1;
    }
    auto resources = viewResources();
    std::set<std::string> taken;
    bool first = true;
    for (const std::string& session : sessions) {
        // The order of the sessions matters: a floor or boss is pictured from the first one that
        // stays there long enough. A session that cannot be played ends the run, and the pictures
        // already written stay.
        if (!shootSession(*game, *resources, absolute(session), absolute(folder), taken, first)) {
            return 1;
        }
        first = false;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // `sheet` takes exactly one file. `shots` needs a folder and at least one session, which makes
    // four arguments with the program's name. Anything else prints the usage and returns 2, apart
    // from the 1 of a failed run.
    if (argc == 3 && std::strcmp(argv[1], "sheet") == 0) {
        return runSheet(argv[2]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "shots") == 0) {
        return runShots(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    std::fprintf(stderr, "Usage: %s sheet FILE | shots FOLDER SESSION...\n", argv[0]);
    return 2;
}
