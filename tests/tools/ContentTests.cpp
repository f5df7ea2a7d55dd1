// Checks the game's content in Resources/: every file the code asks for exists, loads with the
// game's own decoders, and fits together (sounds, music, textures, atlases, the font, and a
// dungeon whose rooms draw, connect and can be played to the end).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "audio/VorbisAudioIO.h"
#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonCheck.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyAI.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/PlayerModel.h"
#include "game/view/FigureSheet.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/PNGImageIO.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONParser.h"
#include "tests/game/model/DungeonFixture.h"
#include "tools/music/MusicMeasures.h"
#include "tools/replay/HeadlessGame.h"

namespace {

const std::string kResources = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources/";
const char* const kDungeon = "dungeons/dungeon0/dungeon0.json";
constexpr float kPlayerRadius = 0.4375f;
// How far an arriving player stays from every exit of its room, beyond its own size.
constexpr float kArrivalMargin = 0.5f;
// How far every enemy stands from an arriving player, in tiles.
constexpr float kArrivalSafeDistance = 6.0f;

std::unique_ptr<JSONNode> loadJSON(const std::string& name) {
    return JSONParser::loadFile(kResources + name);
}

// The result points into the node and is good for as long as the node lives. Null means that the
// key is missing.
const JSONNode* member(const JSONNode& node, std::string_view key) {
    size_t index = node.subitemIndexForKey(key);
    return index == JSON_SUBITEM_NOT_FOUND ? nullptr : &node.subitems[index];
}

// The member's string, or "" (with a test failure) when it is missing or not a string.
std::string text(const JSONNode& node, std::string_view key) {
    const JSONNode* m = member(node, key);
    EXPECT_TRUE(m && m->type == JSON_TYPE_STRING) << key;
    return m && m->type == JSON_TYPE_STRING ? m->string : "";
}

// A texture metadata file read by the game's own reader, and its picture.
struct LoadedTexture {
    // The two are filled in one after the other, so the texture can be set while the image is
    // null. Callers test the image, which is there when both loads worked.
    std::unique_ptr<GLTexture> texture;
    std::unique_ptr<BitmapImage> image;
};

// Reads the metadata, then the picture it names, then compares their formats. A step that fails
// records a test failure and returns what was loaded so far, so the caller needs no message of its
// own.
LoadedTexture loadTexture(const std::string& name) {
    LoadedTexture loaded;
    auto context = JSONDeserializationContext::createWithFile(kResources + name);
    if (context->status != 0) {
        ADD_FAILURE() << name << " doesn't parse";
        return loaded;
    }
    loaded.texture = GLTexture::deserialize(*context);
    if (!loaded.texture) {
        ADD_FAILURE() << name << " isn't a texture metadata file (status " << context->status
                      << ")";
        return loaded;
    }
    // The image name in the metadata is relative to the resource folder. The last argument asks
    // for the rows bottom to top, which alphaAt relies on.
    loaded.image =
        PNGImageIO::loadPNGFile(kResources + loaded.texture->imageName, PIXEL_FORMAT_NATIVE, true);
    if (!loaded.image) {
        ADD_FAILURE() << name << ": its image doesn't load";
        return loaded;
    }
    // The texture uploads the image's bytes as they are, so the layouts must agree.
    const std::map<GLenum, PixelFormat> layouts = {{GL_RGBA, PIXEL_FORMAT_RGBA},
                                                   {GL_RGB, PIXEL_FORMAT_RGB},
                                                   {GL_LUMINANCE_ALPHA, PIXEL_FORMAT_GRAY_ALPHA},
                                                   {GL_LUMINANCE, PIXEL_FORMAT_GRAY}};
    // A format missing from the table fails the check below; the test against end() comes first so
    // that the iterator isn't read in that case.
    auto layout = layouts.find(loaded.texture->bitmapDataFormat);
    EXPECT_TRUE(layout != layouts.end() && layout->second == loaded.image->pixelFormat) << name;
    EXPECT_EQ(loaded.texture->bitmapDataType, static_cast<GLenum>(GL_UNSIGNED_BYTE)) << name;
    return loaded;
}

// An atlas file read by the game's own reader, after checking that its texture loads and that
// every entry lies inside it.
std::unique_ptr<GLTextureAtlas> loadAtlas(const std::string& name) {
    // Returns null when the file can't be read as an atlas. A bad texture or entry is recorded as
    // a failure, but the atlas is still returned so that the caller's other checks can run.
    auto context = JSONDeserializationContext::createWithFile(kResources + name);
    if (context->status != 0) {
        ADD_FAILURE() << name << " doesn't parse";
        return nullptr;
    }
    auto atlas = GLTextureAtlas::deserialize(*context);
    if (!atlas) {
        ADD_FAILURE() << name << " isn't an atlas file (status " << context->status << ")";
        return nullptr;
    }
    EXPECT_NE(loadTexture(atlas->textureName).image, nullptr) << name;
    for (const char* key : atlas->getKeys()) {
        // Entries are fractions of the texture, from 0 to 1, with the bottom below the top. The
        // strict comparisons also refuse an entry without width or height.
        AtlasEntry e = atlas->lookup(key);
        EXPECT_TRUE(0 <= e.left && e.left < e.right && e.right <= 1 && 0 <= e.bottom &&
                    e.bottom < e.top && e.top <= 1)
            << name << " " << key;
    }
    return atlas;
}

// Reads the fourth byte of a four-byte pixel, so callers make sure first that the image is RGBA.
// Row 0 is the bottom one: in a picture 64 high, the top line is row 63. Both coordinates must lie
// inside the picture, as nothing is checked here.
uint8_t alphaAt(const BitmapImage& image, uint32_t x, uint32_t yFromTop) {
    uint32_t row = image.height - 1 - yFromTop;  // loaded with the rows flipped
    return image.pixels[row * image.bytesPerRow + x * 4 + 3];
}

TEST(Content, SoundListHoldsEverySoundTheGamePlaysAsDistinctMonoSounds) {
    const char* const names[] = {
        "menu_ok",       "menu_back",      "menu_select",    "pause",        "level_complete",
        "sword_swing",   "knife",          "duelist_sword",  "player_shoot", "sneak",
        "ranger_lock",   "dash",           "player_hit",     "player_block", "player_death",
        "player_healed", "got_key",        "player_rank_up", "enemy_sword",  "boss_sword",
        "shoot",         "enemy_hit",      "enemy_block",    "enemy_death",  "plunk",
        "door_unlocked", "boss_vulnerable"};
    auto list = loadJSON("sounds.json");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->type, JSON_TYPE_OBJECT);
    std::set<std::string> distinct;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto sound = VorbisAudioIO::loadOggVorbisFile(kResources + text(*list, name));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->channelCount, 1u);
        EXPECT_EQ(sound->sampleRate, 44100u);
        EXPECT_EQ(sound->bytesPerSample, 2u);
        EXPECT_GT(sound->frameCount, 44100u / 50);
        EXPECT_LT(sound->frameCount, 44100u * 3);
        EXPECT_TRUE(distinct.emplace(sound->samples.begin(), sound->samples.end()).second)
            << "sounds the same as another";
    }
}

// No effect is a near-copy of another: for every pair the largest correlation of their samples,
// at any offset, stays below 0.7 (the most alike pair today, a hit and a shield's swing, is at
// about 0.6).
TEST(Content, EffectsAreDistinctFromEachOther) {
    auto list = loadJSON("sounds.json");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->type, JSON_TYPE_OBJECT);
    std::vector<std::pair<std::string, std::unique_ptr<PCMAudio>>> sounds;
    for (const JSONNode& item : list->subitems) {
        auto sound = VorbisAudioIO::loadOggVorbisFile(kResources + item.string);
        ASSERT_NE(sound, nullptr) << item.string;
        sounds.emplace_back(*item.key, std::move(sound));
    }
    std::vector<std::span<const int16_t>> samples;
    for (const auto& [name, sound] : sounds) {
        samples.emplace_back(sound->samples16(), sound->frameCount);
    }
    const auto correlations = MusicMeasures::largestCorrelations(samples);
    for (size_t i = 0; i < sounds.size(); ++i) {
        for (size_t j = i + 1; j < sounds.size(); ++j) {
            EXPECT_LT(correlations[i][j], 0.7) << sounds[i].first << " and " << sounds[j].first;
        }
    }
}

// The tracks the score names, by where they play: the floors' themes, the other pieces and the
// floors' ambient layers.
struct ScoreTracks {
    std::vector<std::string> themes, pieces, ambience;
};

ScoreTracks scoreTracks(const JSONNode& score) {
    ScoreTracks tracks;
    for (const char* key : {"menu", "victory", "death"}) {
        tracks.pieces.push_back(text(score, key));
    }
    const JSONNode* floors = member(score, "floors");
    EXPECT_TRUE(floors && floors->type == JSON_TYPE_ARRAY);
    for (size_t i = 0; floors && i < floors->count(); ++i) {
        tracks.themes.push_back(text(floors->subitems[i], "theme"));
        tracks.pieces.push_back(text(floors->subitems[i], "boss"));
        tracks.ambience.push_back(text(floors->subitems[i], "ambience"));
    }
    return tracks;
}

// Every track is stereo at 44100 Hz, at one loudness with no sample at full scale, and those that
// loop join without a click. Each floor's theme runs at least two and a half minutes with no
// stretch of more than a few seconds heard twice.
TEST(Content, ScoreHasAThemeForEveryFloorAtOneLoudnessWithoutClippingOrRepeats) {
    auto score = loadJSON("music/dungeon0.json");
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->type, JSON_TYPE_OBJECT);
    ScoreTracks tracks = scoreTracks(*score);
    EXPECT_EQ(tracks.themes.size(), 5u);
    std::set<std::string> distinct(tracks.themes.begin(), tracks.themes.end());
    distinct.insert(tracks.pieces.begin(), tracks.pieces.end());
    EXPECT_GE(distinct.size(), 9u) << "tracks in the score";

    struct Expectation {
        const std::vector<std::string>* names;
        double loudness;
        bool loops;
        double shortest;  // seconds
    };
    std::vector<std::string> stings = {text(*score, "victory"), text(*score, "death")};
    std::vector<std::string> loops;
    for (const std::string& name : distinct) {
        if (std::find(stings.begin(), stings.end(), name) == stings.end()) {
            loops.push_back(name);
        }
    }
    const Expectation expectations[] = {
        {&loops, -16.0, true, 60.0},
        {&stings, -16.0, false, 2.0},
        {&tracks.ambience, -30.0, true, 20.0},
    };
    for (const Expectation& expected : expectations) {
        for (const std::string& name : *expected.names) {
            SCOPED_TRACE(name);
            auto track = VorbisAudioIO::loadOggVorbisFile(kResources + name);
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(track->channelCount, 2u);
            EXPECT_EQ(track->sampleRate, 44100u);
            EXPECT_GE(track->frameCount, static_cast<size_t>(expected.shortest * 44100));
            std::span<const int16_t> samples(track->samples16(), track->frameCount * 2);
            EXPECT_NEAR(MusicMeasures::integratedLoudness(samples, 2), expected.loudness, 1.0);
            int peak = 0;
            for (int16_t s : samples) {
                peak = std::max(peak, std::abs(static_cast<int>(s)));
            }
            EXPECT_LT(peak, 32767) << "a sample at full scale";
            if (expected.loops) {
                // The step from the last frame back to the first is no larger than the steps
                // inside the track, so looping adds no click.
                const int16_t* s = track->samples16();
                size_t n = track->frameCount;
                int largestStep = 0;
                for (size_t i = 1; i < n; ++i) {
                    for (size_t c = 0; c < 2; ++c) {
                        largestStep =
                            std::max(largestStep, std::abs(s[2 * i + c] - s[2 * (i - 1) + c]));
                    }
                }
                for (size_t c = 0; c < 2; ++c) {
                    EXPECT_LE(std::abs(s[c] - s[2 * (n - 1) + c]), largestStep / 4);
                }
            }
        }
    }
    for (const std::string& name : tracks.themes) {
        SCOPED_TRACE(name);
        auto track = VorbisAudioIO::loadOggVorbisFile(kResources + name);
        ASSERT_NE(track, nullptr);
        EXPECT_GE(track->frameCount, 150u * 44100u);
        std::span<const int16_t> samples(track->samples16(), track->frameCount * 2);
        EXPECT_LT(MusicMeasures::longestRepeat(samples, 2), 2u * 44100u)
            << "a stretch of two seconds or more is heard twice";
    }
}

// The content, score and all, stays under 20 MiB.
TEST(Content, ResourcesStayUnderTwentyMebibytes) {
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kResources)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    EXPECT_LT(bytes, 20u << 20);
}

// The score names every room of the dungeon on exactly one floor, and only rooms that exist.
TEST(Content, ScorePutsEveryRoomOnOneFloor) {
    auto score = loadJSON("music/dungeon0.json");
    ASSERT_NE(score, nullptr);
    auto dungeon = loadJSON(kDungeon);
    ASSERT_NE(dungeon, nullptr);
    std::set<std::string> rooms;
    const JSONNode* files = member(*dungeon, "rooms");
    ASSERT_NE(files, nullptr);
    for (const JSONNode& file : files->subitems) {
        std::string name = std::filesystem::path(file.string).stem().string();
        rooms.insert(name);
    }
    std::map<std::string, int> floorOf;
    const JSONNode* floors = member(*score, "floors");
    ASSERT_NE(floors, nullptr);
    for (size_t i = 0; i < floors->count(); ++i) {
        for (const char* list : {"rooms", "boss_rooms"}) {
            const JSONNode* names = member(floors->subitems[i], list);
            ASSERT_NE(names, nullptr) << list;
            for (const JSONNode& name : names->subitems) {
                EXPECT_TRUE(rooms.count(name.string)) << name.string;
                if (std::string(list) == "rooms") {
                    EXPECT_TRUE(floorOf.emplace(name.string, static_cast<int>(i)).second)
                        << name.string << " is on two floors";
                } else {
                    EXPECT_EQ(floorOf[name.string], static_cast<int>(i))
                        << name.string << " is a boss room of another floor";
                }
            }
        }
    }
    EXPECT_EQ(floorOf.size(), rooms.size());
}

TEST(Content, TexturesLoadWithPicturesWhereTheViewsLook) {
    for (const char* name :
         {"textures/apple.json", "textures/cloud.json", "textures/door.json",
          "textures/door_crystal.json", "textures/gem.json", "textures/rainbow.json",
          "textures/staircase.json", "textures/key_symbols.json"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(loadTexture(name).image, nullptr);
    }
    // The gem texture holds the key gem and the rank-up gem at the coordinates their views use.
    auto gems = loadTexture("textures/gem.json").image;
    ASSERT_NE(gems, nullptr);
    ASSERT_EQ(gems->pixelFormat, PIXEL_FORMAT_RGBA);
    auto centreAlpha = [&](float left, float right, float bottom, float top) {
        uint32_t x = static_cast<uint32_t>((left + right) / 2 * static_cast<float>(gems->width));
        uint32_t y =
            static_cast<uint32_t>((1 - (bottom + top) / 2) * static_cast<float>(gems->height));
        return alphaAt(*gems, x, y);
    };
    EXPECT_EQ(centreAlpha(0.015625f, 0.5f, 0.03125f, 0.984375f), 255);
    EXPECT_EQ(centreAlpha(0.5f, 1.0f, 0.25f, 0.75f), 255);
    // The key symbols: one opaque symbol in the middle of each of the eight cells, with clear
    // margins between them.
    auto symbols = loadTexture("textures/key_symbols.json").image;
    ASSERT_NE(symbols, nullptr);
    ASSERT_EQ(symbols->width, 8 * symbols->height);
    for (uint32_t cell = 0; cell < 8; ++cell) {
        SCOPED_TRACE(cell);
        const uint32_t left = cell * symbols->height;
        EXPECT_EQ(alphaAt(*symbols, left, symbols->height / 2), 0);
        uint32_t opaque = 0;
        for (uint32_t y = 0; y < symbols->height; ++y) {
            for (uint32_t x = left; x < left + symbols->height; ++x) {
                opaque += alphaAt(*symbols, x, y) == 255 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, symbols->height * symbols->height / 6);
    }
    // The door shard is a 33 x 49 picture in the top-left corner with nothing outside it.
    auto crystal = loadTexture("textures/door_crystal.json").image;
    ASSERT_NE(crystal, nullptr);
    ASSERT_EQ(crystal->pixelFormat, PIXEL_FORMAT_RGBA);
    EXPECT_GT(alphaAt(*crystal, 16, 24), 200);
    for (uint32_t y = 0; y < crystal->height; ++y) {
        for (uint32_t x = 0; x < crystal->width; ++x) {
            if (x >= 33 || y >= 49) {
                ASSERT_EQ(alphaAt(*crystal, x, y), 0) << x << ", " << y;
            }
        }
    }
}

// Which pixels of a figure's frame (body or gear) are covered, sampled on a grid of
// kMaskSide × kMaskSide over the square it is painted in, so figures of any size compare.
constexpr int kMaskSide = 48;
using FigureMask = std::vector<bool>;

FigureMask figureMask(const GLTextureAtlas& atlas, const BitmapImage& image,
                      const std::string& figure, FigureSheet::Frame frame, bool boss) {
    // The square the figure is painted in, in texels; each picture is cut from its middle.
    const float square = (boss ? FigureSheet::BOSS_SPAN : FigureSheet::FIGURE_SPAN) *
                         static_cast<float>(FigureSheet::PIXELS_PER_TILE);
    FigureMask mask(kMaskSide * kMaskSide, false);
    for (bool gear : {false, true}) {
        const AtlasEntry e = atlas.lookup(FigureSheet::entryName(figure, frame, gear));
        const float left = e.left * static_cast<float>(image.width);
        const float width = (e.right - e.left) * static_cast<float>(image.width);
        const float top = (1.0f - e.top) * static_cast<float>(image.height);
        const float height = (e.top - e.bottom) * static_cast<float>(image.height);
        for (int j = 0; j < kMaskSide; j++) {
            for (int i = 0; i < kMaskSide; i++) {
                // From the square's middle, in texels.
                const float dx = (static_cast<float>(i) + 0.5f) / kMaskSide * square - square / 2;
                const float dy = (static_cast<float>(j) + 0.5f) / kMaskSide * square - square / 2;
                if (std::fabs(dx) >= width / 2 || std::fabs(dy) >= height / 2) {
                    continue;
                }
                const auto x = static_cast<uint32_t>(left + width / 2 + dx);
                const auto y = static_cast<uint32_t>(top + height / 2 + dy);
                if (x < image.width && y < image.height && alphaAt(image, x, y) > 127) {
                    mask[static_cast<size_t>(j * kMaskSide + i)] = true;
                }
            }
        }
    }
    return mask;
}

// The share of the pixels covered by either mask that only one of them covers.
double maskDifference(const FigureMask& a, const FigureMask& b) {
    size_t either = 0, one = 0;
    for (size_t k = 0; k < a.size(); k++) {
        either += a[k] || b[k];
        one += a[k] != b[k];
    }
    return either == 0 ? 0.0 : static_cast<double>(one) / static_cast<double>(either);
}

TEST(Content, EveryCreatureHasEveryFrameAndAShapeOfItsOwn) {
    std::unique_ptr<GLTextureAtlas> atlas = loadAtlas(FigureSheet::ATLAS);
    ASSERT_NE(atlas, nullptr);
    std::unique_ptr<BitmapImage> image = loadTexture(atlas->textureName).image;
    ASSERT_NE(image, nullptr);
    // Each figure, and whether it is a boss's.
    std::vector<std::pair<std::string, bool>> figures;
    for (const char* player : FigureSheet::PLAYER_FIGURES) {
        figures.emplace_back(player, false);
    }
    for (const EnemyKind& kind : EnemyCatalog::kinds()) {
        figures.emplace_back(kind.fileName, kind.description.boss);
    }
    std::map<std::string, FigureMask> standing;
    for (const auto& [figure, boss] : figures) {
        auto maskOf = [&, &figure = figure, boss = boss](FigureSheet::Frame frame) {
            return figureMask(*atlas, *image, figure, frame, boss);
        };
        for (int32_t f = 0; f < FigureSheet::FRAME_COUNT; f++) {
            const auto frame = static_cast<FigureSheet::Frame>(f);
            for (bool gear : {false, true}) {
                EXPECT_TRUE(atlas->hasKey(FigureSheet::entryName(figure, frame, gear)))
                    << FigureSheet::entryName(figure, frame, gear);
            }
            // Something of the creature shows in every frame.
            const FigureMask mask = maskOf(frame);
            EXPECT_GT(std::count(mask.begin(), mask.end(), true), kMaskSide * kMaskSide / 20)
                << figure << " " << FigureSheet::FRAME_NAMES[f];
        }
        // The walk moves, and the fall lies down.
        const FigureMask stand = maskOf(FigureSheet::FRAME_STAND);
        EXPECT_GT(
            maskDifference(maskOf(FigureSheet::FRAME_WALK_1), maskOf(FigureSheet::FRAME_WALK_3)),
            0.01)
            << figure;
        EXPECT_GT(maskDifference(stand, maskOf(FigureSheet::FRAME_FALL_2)), 0.1) << figure;
        standing[figure] = stand;
    }
    // No two creatures share a silhouette: standing, at least a fifth of the pixels either
    // covers belong to one of them only.
    constexpr double kLeastDifference = 0.2;
    for (auto a = standing.begin(); a != standing.end(); ++a) {
        for (auto b = std::next(a); b != standing.end(); ++b) {
            EXPECT_GT(maskDifference(a->second, b->second), kLeastDifference)
                << a->first << " and " << b->first;
        }
    }
    // Every decoration the rooms may hold, and the light, are there.
    for (const char* name :
         {"decor.torch", "decor.brazier", "decor.banner", "decor.bones", "decor.crate",
          "decor.chains", "decor.anvil", "decor.lava", "decor.candles", "glow"}) {
        EXPECT_TRUE(atlas->hasKey(name)) << name;
    }
}

// Goes from the font to the atlas it names and makes sure that the characters have a size and a
// picture there.
TEST(Content, FontCoversEveryPrintableCharacterWithKerning) {
    auto context = JSONDeserializationContext::createWithFile(kResources + "font.json");
    ASSERT_EQ(context->status, 0);
    auto font = GLBitmapFont::deserialize(*context);
    ASSERT_NE(font, nullptr) << "status " << context->status;
    auto atlas = loadAtlas(font->atlasName);
    ASSERT_NE(atlas, nullptr);
    // Both ends of the range are included, and they come from the font class, so the test follows
    // when its range changes.
    for (char c = GLBitmapFont::FIRST_CHARACTER; c <= GLBitmapFont::LAST_CHARACTER; ++c) {
        const BitmapFontCharacter& character = font->character(c);
        EXPECT_GT(character.advance, 0) << c;
        EXPECT_GT(character.glyphWidth, 0) << c;
        // The font stores a key and not a position, so a key missing from the atlas would leave a
        // character without a picture.
        EXPECT_TRUE(atlas->hasKey(character.atlasKey)) << c;
    }
    // The classic pairs pull together.
    for (std::string pair : {"AV", "To", "Yo", "LT", "P."}) {
        // A single character has no neighbour to be kerned with, so the sum is the width without
        // kerning. If A and V measured 10 each, "AV" would have to be narrower than 20.
        EXPECT_LT(font->measureString(pair),
                  font->measureString(pair.substr(0, 1)) + font->measureString(pair.substr(1, 1)))
            << pair;
    }
}

// The game's dungeon and its rooms, loaded by the game's own resource loaders from the resource
// folder, which is the working directory while the game runs.
class DungeonContent : public ::testing::Test {
  protected:
    // Runs once for the suite, so its tests share the loaded data and must not change it. The
    // working directory is set first, because the resource names are relative to it.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<ScopedWorkingDirectory>(kGameResources);
        ASSERT_TRUE(folder_->changed());
        manager_ = makeDungeonResourceManager();
        dungeon_ = manager_->referenceResource<DungeonModel>("dungeon", kDungeon);
        ASSERT_NE(dungeon_, nullptr);
        // The rooms are stored in the order of the dungeon's list, which the walk through the
        // dungeon also follows.
        for (const std::string& file : dungeon_->roomFiles) {
            rooms_.push_back(manager_->referenceResource<DungeonRoomModel>("dungeonRoom", file));
            ASSERT_NE(rooms_.back(), nullptr) << file;
        }
    }
    static void TearDownTestSuite() {
        if (dungeon_) {
            // The rooms are released before the dungeon, because their file names are read from
            // it.
            for (const std::string& file : dungeon_->roomFiles) {
                manager_->releaseResource("dungeonRoom", file);
            }
            manager_->releaseResource("dungeon", kDungeon);
        }
        dungeon_ = nullptr;
        rooms_.clear();
        // The manager goes before the working directory is restored, the reverse of the order in
        // which they were set up.
        manager_.reset();
        folder_.reset();
    }

    // Null when no room has the name; callers assert on that.
    static const DungeonRoomModel* roomNamed(Atom name) {
        for (const DungeonRoomModel* room : rooms_) {
            if (room->name == name) {
                return room;
            }
        }
        return nullptr;
    }

    // A place outside the room counts as not being floor, so callers may ask about neighbours
    // beyond the edge. The tiles are stored row by row: in a room 20 wide, (3, 2) is tile 43.
    static bool floorAt(const DungeonRoomModel& room, int x, int y) {
        return x >= 0 && y >= 0 && x < static_cast<int>(room.width) &&
               y < static_cast<int>(room.height) &&
               room.tiles[static_cast<size_t>(y) * room.width + static_cast<size_t>(x)].type ==
                   TILE_TYPE_FLOOR;
    }
    static bool floorAt(const DungeonRoomModel& room, Vector2f p) {
        // Rounds down before the cast. A cast alone would turn -0.5 into 0 and put a point outside
        // the room onto its first column.
        return floorAt(room, static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    }
    // The left and bottom edges belong to the rectangle and the right and top edges don't: bounds
    // from 3 to 5 cover tiles 3 and 4.
    static bool inside(const Rect4f& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.bottom && y < r.top;
    }

    // The floor tiles reachable from `from` by steps between edge neighbours, not entering
    // closed doors (those of `doors` not marked open) nor walking on through exit tiles.
    static std::vector<bool> reachable(const DungeonRoomModel& room,
                                       const std::vector<Vector2f>& from,
                                       const std::vector<bool>& doorOpen) {
        std::vector<bool> seen(room.tiles.size(), false);
        std::vector<std::pair<int, int>> stack;
        for (Vector2f p : from) {
            stack.emplace_back(static_cast<int>(std::floor(p.x)),
                               static_cast<int>(std::floor(p.y)));
        }
        while (!stack.empty()) {
            // Plain variables: the lambda below captures them.
            const int x = stack.back().first;
            const int y = stack.back().second;
            stack.pop_back();
            if (!floorAt(room, x, y) || seen[static_cast<size_t>(y) * room.width + x]) {
                continue;
            }
            bool shut = false;
            size_t door = 0;
            for (const RoomObjectSpawn& object : room.objects) {
                if (object.type == ROOM_OBJECT_DOOR) {
                    shut = shut || (!doorOpen[door] && inside(object.bounds, x, y));
                    ++door;
                }
            }
            if (shut) {
                continue;
            }
            seen[static_cast<size_t>(y) * room.width + x] = true;
            bool onExit =
                std::any_of(room.exits.begin(), room.exits.end(),
                            [&](const RoomExitSpawn& e) { return inside(e.bounds, x, y); });
            if (onExit) {
                continue;
            }
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                stack.emplace_back(x + dx, y + dy);
            }
        }
        return seen;
    }
    static bool reached(const DungeonRoomModel& room, const std::vector<bool>& seen, Vector2f p) {
        return floorAt(room, p) && seen[static_cast<size_t>(std::floor(p.y)) * room.width +
                                        static_cast<size_t>(std::floor(p.x))];
    }
    static size_t doorCount(const DungeonRoomModel& room) {
        return static_cast<size_t>(
            std::count_if(room.objects.begin(), room.objects.end(),
                          [](const RoomObjectSpawn& o) { return o.type == ROOM_OBJECT_DOOR; }));
    }

    // The manager owns the dungeon and the rooms; the plain pointers below are valid from
    // SetUpTestSuite until they are released in TearDownTestSuite.
    static inline std::unique_ptr<ScopedWorkingDirectory> folder_;
    static inline std::unique_ptr<ResourceManager> manager_;
    static inline DungeonModel* dungeon_ = nullptr;
    static inline std::vector<DungeonRoomModel*> rooms_;
};

TEST_F(DungeonContent, EveryRoomLoadsAndEveryTileItProducesIsInItsCanvas) {
    ASSERT_GE(rooms_.size(), 40u);
    std::map<std::string, std::unique_ptr<GLTextureAtlas>> canvases;
    std::set<std::string> names;
    for (const DungeonRoomModel* room : rooms_) {
        SCOPED_TRACE(room->name.c_str());
        EXPECT_TRUE(names.insert(room->name.c_str()).second) << "two rooms of the same name";
        EXPECT_LE(room->width * room->height, DungeonRoomModel::MAX_TILES);
        if (!canvases.count(room->canvas)) {
            canvases[room->canvas] = loadAtlas(room->canvas);
        }
        ASSERT_NE(canvases[room->canvas], nullptr);
        std::vector<DungeonTile> live(room->tiles.size());
        generateEdgeTiles(room->tiles, live, room->width, room->height);
        for (const DungeonTile& tile : live) {
            ASSERT_TRUE(canvases[room->canvas]->hasKey(tile.name.c_str())) << tile.name.c_str();
        }
        // Everything stands on floor, and every patrol can be walked: its waypoints lie in the
        // floor region of the enemy's start, closed doors counting as walls.
        std::vector<bool> shut(doorCount(*room), false);
        for (const EnemySpawn& enemy : room->enemies) {
            EXPECT_TRUE(floorAt(*room, enemy.position));
            std::vector<bool> region = reachable(*room, {enemy.position}, shut);
            for (Vector2f waypoint : enemy.patrolRoute) {
                EXPECT_TRUE(reached(*room, region, waypoint))
                    << "waypoint " << waypoint.x << ", " << waypoint.y << " out of reach";
            }
        }
        for (const RoomObjectSpawn& object : room->objects) {
            if (object.type != ROOM_OBJECT_DOOR) {
                EXPECT_TRUE(floorAt(*room, object.position));
            }
        }
    }
    // Every edge variant of both tile types, so any layout draws.
    for (const auto& [name, atlas] : canvases) {
        std::vector<const char*> keys = atlas->getKeys();
        size_t variants = std::count_if(keys.begin(), keys.end(), [](std::string_view key) {
            return key.starts_with("wall_") || key.starts_with("floor_");
        });
        EXPECT_EQ(variants, 94u) << name;
    }
    // One tile look per floor.
    EXPECT_GE(canvases.size(), 5u);
}

// The check the game runs before it starts a game finds nothing in the shipped dungeon.
TEST(Content, TheDungeonPassesTheGamesDungeonCheck) {
    EXPECT_EQ(DungeonCheck::checkDungeon(std::filesystem::path(kResources),
                                         PNGTileMapDecoder::shared(), kDungeon),
              std::vector<std::string>());
}

// Compares the exits of the rooms with those of the dungeon in both directions, then checks the
// arrival point of every exit that leads to a room.
TEST_F(DungeonContent, EveryExitLeadsToARoomOrCompletesTheDungeon) {
    const DungeonRoomModel* first = roomNamed(dungeon_->startRoom);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(floorAt(*first, dungeon_->startPosition));

    std::set<std::string> roomExits;
    for (const DungeonRoomModel* room : rooms_) {
        for (const RoomExitSpawn& exit : room->exits) {
            // Gathers the names for the opposite check below: an exit that the dungeon lists but
            // no room has could not be used.
            roomExits.insert(exit.name.c_str());
            EXPECT_NE(dungeon_->findExit(exit.name), nullptr)
                << room->name.c_str() << ": " << exit.name.c_str();
        }
    }
    int completing = 0;
    for (const DungeonExit& exit : dungeon_->exits) {
        SCOPED_TRACE(exit.name.c_str());
        EXPECT_TRUE(roomExits.count(exit.name.c_str())) << "no room has this exit";
        if (exit.room == DUNGEON_COMPLETE_ROOM) {
            ++completing;
            // Completing the dungeon leads to no room, so there is no arrival point to check.
            continue;
        }
        const DungeonRoomModel* room = roomNamed(exit.room);
        ASSERT_NE(room, nullptr);
        // The player arrives on floor, well clear of the room's exits: one still walking as it
        // arrives must not be carried straight back out.
        Vector2f p = exit.position;
        EXPECT_TRUE(floorAt(*room, p));
        // 0.4375 + 0.5 = 0.9375 tiles to each side of the arrival point.
        const float reach = kPlayerRadius + kArrivalMargin;
        for (const RoomExitSpawn& other : room->exits) {
            const Rect4f& b = other.bounds;
            // Two rectangles overlap when they do so in both directions. For an exit starting at x
            // 5, arriving at x 4 is fine, as 4.9375 doesn't pass 5, while 4.1 reaches 5.0375 and
            // is too near if the heights overlap as well.
            bool near = p.x + reach > b.left && p.x - reach < b.right && p.y + reach > b.bottom &&
                        p.y - reach < b.top;
            EXPECT_FALSE(near) << "arrives beside " << other.name.c_str();
        }
    }
    // Exactly one way out ends the game; a second one fails as well as none.
    EXPECT_EQ(completing, 1);
}

// Wherever the player appears (the dungeon's start and the arrival point of every exit), the
// room's enemies stand at least kArrivalSafeDistance away and none of them can see the spot: a
// player gets to look around before the first fight. Doors are left out of the sight test, since
// a player coming back through a door has opened it.
TEST_F(DungeonContent, NoEnemyIsNearOrCanSeeAnArrivingPlayer) {
    std::unique_ptr<GameStateModel> game =
        GameStateModel::create(*dungeon_, PLAYER_CLASS_BERSERKER, *manager_);
    struct Arrival {
        Atom room;
        Vector2f point;
        std::string by;
    };
    std::vector<Arrival> arrivals = {
        {dungeon_->startRoom, dungeon_->startPosition, "the dungeon's start"}};
    for (const DungeonExit& exit : dungeon_->exits) {
        if (!(exit.room == DUNGEON_COMPLETE_ROOM)) {
            arrivals.push_back(
                {exit.room, exit.position, std::string("exit ") + exit.name.c_str()});
        }
    }
    size_t enemiesChecked = 0;
    for (const Arrival& arrival : arrivals) {
        auto room = std::find_if(game->roomStates.begin(), game->roomStates.end(),
                                 [&](const auto& state) { return state->name == arrival.room; });
        ASSERT_NE(room, game->roomStates.end()) << arrival.room.c_str();
        std::vector<std::unique_ptr<GameObjectModel>> arriving;
        std::unique_ptr<PlayerModel> player =
            PlayerModel::create(room->get(), CompassDirection::EAST, arrival.point);
        // Standing still: its bounds, which the eyes look at, are around the point alone.
        player->lastPosition = arrival.point;
        arriving.push_back(std::move(player));
        for (const auto& object : (*room)->objects) {
            if (object->type != GAME_OBJECT_TYPE_ENEMY) {
                continue;
            }
            const auto& enemy = static_cast<const EnemyModel&>(*object);
            std::ostringstream where;
            where << (*room)->name.c_str() << ", arrival (" << arrival.point.x << ", "
                  << arrival.point.y << ") by " << arrival.by << ": "
                  << EnemyCatalog::kind(enemy.enemyType)->fileName << " of rank " << enemy.rank
                  << " at (" << enemy.position.x << ", " << enemy.position.y << ")";
            Vector2f offset = enemy.position - arrival.point;
            float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
            EXPECT_GE(distance, kArrivalSafeDistance)
                << where.str() << " is " << distance << " away";
            std::vector<GameObjectModel*> seen =
                AIObjectsInLineOfSight((*room)->tiles, (*room)->width, (*room)->height, arriving,
                                       enemy.position, compassDirectionVector(enemy.facing),
                                       static_cast<float>(M_PI), enemy.patrolSightDistance);
            EXPECT_TRUE(seen.empty()) << where.str() << " sees it";
            enemiesChecked++;
        }
    }
    EXPECT_GT(enemiesChecked, arrivals.size());
}

// Walks the dungeon as a player would: flood-fills the floor it can reach, takes the keys lying
// there or carried by the enemies it meets, opens doors with them, and follows exits, until
// nothing changes. The player's size and the doors are the same for every class.
TEST_F(DungeonContent, TheEndCanBeReachedAndEveryDoorOpened) {
    struct RoomWalk {
        std::vector<Vector2f> entries;
        std::vector<bool> doorOpen;
        std::set<size_t> taken;  // objects and enemies (offset by the object count) looted
    };
    std::map<std::string, RoomWalk> walks;
    for (const DungeonRoomModel* room : rooms_) {
        walks[room->name.c_str()].doorOpen.assign(doorCount(*room), false);
    }
    walks[dungeon_->startRoom.c_str()].entries.push_back(dungeon_->startPosition);

    std::multiset<uint32_t> keys;
    bool completed = false;
    for (bool changed = true; changed;) {
        changed = false;
        for (const DungeonRoomModel* room : rooms_) {
            RoomWalk& walk = walks[room->name.c_str()];
            std::vector<bool> seen = reachable(*room, walk.entries, walk.doorOpen);
            for (const RoomExitSpawn& exit : room->exits) {
                bool used = false;
                for (int y = 0; y < static_cast<int>(room->height); ++y) {
                    for (int x = 0; x < static_cast<int>(room->width); ++x) {
                        used = used || (inside(exit.bounds, x, y) &&
                                        seen[static_cast<size_t>(y) * room->width + x]);
                    }
                }
                const DungeonExit* target = dungeon_->findExit(exit.name);
                if (!used || !target) {
                    continue;
                }
                if (target->room == DUNGEON_COMPLETE_ROOM) {
                    completed = true;
                    continue;
                }
                RoomWalk& next = walks[target->room.c_str()];
                bool known = std::any_of(next.entries.begin(), next.entries.end(), [&](Vector2f e) {
                    return e.x == target->position.x && e.y == target->position.y;
                });
                if (!known) {
                    next.entries.push_back(target->position);
                    changed = true;
                }
            }
            for (size_t i = 0; i < room->objects.size(); ++i) {
                const RoomObjectSpawn& object = room->objects[i];
                if (object.type == ROOM_OBJECT_KEY && !walk.taken.count(i) &&
                    reached(*room, seen, object.position)) {
                    walk.taken.insert(i);
                    keys.insert(static_cast<uint32_t>(object.keyId));
                    changed = true;
                }
            }
            for (size_t i = 0; i < room->enemies.size(); ++i) {
                size_t id = room->objects.size() + i;
                if (walk.taken.count(id) || !reached(*room, seen, room->enemies[i].position)) {
                    continue;
                }
                walk.taken.insert(id);
                for (const InventoryItem& item : room->enemies[i].inventory) {
                    if (item.type == INVENTORY_ITEM_KEY) {
                        keys.insert(item.value);
                        changed = true;
                    }
                }
            }
            // A closed door beside reached floor opens with a matching key.
            size_t door = 0;
            for (const RoomObjectSpawn& object : room->objects) {
                if (object.type != ROOM_OBJECT_DOOR) {
                    continue;
                }
                auto key = keys.find(static_cast<uint32_t>(object.keyId));
                bool beside = false;
                const Rect4f& b = object.bounds;
                for (int y = static_cast<int>(b.bottom) - 1; y <= static_cast<int>(b.top); ++y) {
                    for (int x = static_cast<int>(b.left) - 1; x <= static_cast<int>(b.right);
                         ++x) {
                        beside = beside || (floorAt(*room, x, y) && !inside(b, x, y) &&
                                            seen[static_cast<size_t>(y) * room->width + x]);
                    }
                }
                if (!walk.doorOpen[door] && key != keys.end() && beside) {
                    keys.erase(key);
                    walk.doorOpen[door] = true;
                    changed = true;
                }
                ++door;
            }
        }
    }
    EXPECT_TRUE(completed);
    for (const auto& [name, walk] : walks) {
        EXPECT_FALSE(walk.entries.empty()) << name << " is never entered";
        for (bool open : walk.doorOpen) {
            EXPECT_TRUE(open) << name << ": a door stays shut";
        }
    }
}

TEST_F(DungeonContent, HoldsEverythingAFullGameNeeds) {
    std::set<std::pair<int32_t, int32_t>> enemyKinds;
    std::set<int32_t> patrolling, appleSizes, doorKeys, keysFound;
    int rankUpGems = 0, staircases = 0, droppedApples = 0;
    std::set<int32_t> bosses, ordinaryKinds;
    std::set<std::string> bossRooms;
    Atom completingRoom;
    for (const DungeonRoomModel* room : rooms_) {
        for (const EnemySpawn& enemy : room->enemies) {
            enemyKinds.emplace(enemy.type, enemy.rank);
            for (const InventoryItem& item : enemy.inventory) {
                if (item.type == INVENTORY_ITEM_KEY) {
                    keysFound.insert(static_cast<int32_t>(item.value));
                } else {
                    ++droppedApples;
                }
            }
            const EnemyKind* kind = EnemyCatalog::kind(enemy.type);
            ASSERT_NE(kind, nullptr) << room->name.c_str();
            if (kind->description.boss) {
                bosses.insert(enemy.type);
                bossRooms.insert(room->name.c_str());
                continue;
            }
            ordinaryKinds.insert(enemy.type);
            if (!enemy.patrolRoute.empty()) {
                patrolling.insert(enemy.type);
            } else {
                // A berserker standing still never comes to the player it cannot see.
                EXPECT_NE(enemy.type, ENEMY_TYPE_BERSERKER)
                    << room->name.c_str() << ": a berserker without a patrol";
            }
        }
        for (const RoomObjectSpawn& object : room->objects) {
            switch (object.type) {
                case ROOM_OBJECT_HEAL_POWERUP:
                    appleSizes.insert(object.rank);
                    break;
                case ROOM_OBJECT_RANK_UP_POWERUP:
                    ++rankUpGems;
                    break;
                case ROOM_OBJECT_STAIRCASE:
                    ++staircases;
                    break;
                case ROOM_OBJECT_DOOR:
                    doorKeys.insert(object.keyId);
                    break;
                case ROOM_OBJECT_KEY:
                    keysFound.insert(object.keyId);
                    break;
            }
        }
        for (const RoomExitSpawn& exit : room->exits) {
            const DungeonExit* target = dungeon_->findExit(exit.name);
            if (target && target->room == DUNGEON_COMPLETE_ROOM) {
                completingRoom = room->name;
            }
        }
    }
    for (int32_t type : {ENEMY_TYPE_BERSERKER, ENEMY_TYPE_RANGER}) {
        for (int32_t rank = 0; rank <= 2; ++rank) {
            EXPECT_TRUE(enemyKinds.count({type, rank})) << "type " << type << " rank " << rank;
        }
    }
    EXPECT_TRUE(patrolling.count(ENEMY_TYPE_BERSERKER) && patrolling.count(ENEMY_TYPE_RANGER));
    EXPECT_GE(ordinaryKinds.size(), 5u);
    EXPECT_GE(bosses.size(), 3u);
    EXPECT_TRUE(bossRooms.count(completingRoom.c_str())) << "a boss guards the way out";
    EXPECT_EQ(appleSizes, (std::set<int32_t>{0, 1, 2}));
    EXPECT_GT(droppedApples, 0);
    EXPECT_GE(rankUpGems, 2);
    EXPECT_GE(staircases, 2);
    EXPECT_GE(doorKeys.size(), 4u);
    for (int32_t key : doorKeys) {
        EXPECT_TRUE(keysFound.count(key)) << "no key for the doors of key " << key;
    }
}

// A player who has not touched the controls yet, reading the screen, is left alone in the first
// room for half a minute, whichever class it plays.
TEST(Content, AnIdlePlayerIsLeftAloneInTheFirstRoomForHalfAMinute) {
    std::unique_ptr<HeadlessGame> headless = HeadlessGame::open(kResources);
    ASSERT_NE(headless, nullptr);
    // Relies on the class constants being consecutive numbers from the berserker to the speedster.
    for (int32_t playerClass = PLAYER_CLASS_BERSERKER; playerClass <= PLAYER_CLASS_SPEEDSTER;
         playerClass++) {
        SCOPED_TRACE(playerClass);
        std::unique_ptr<GameplaySimulation> game = headless->start(playerClass);
        ASSERT_NE(game, nullptr);
        // A reference to the live state, so `player` and its health are read afresh after each
        // step.
        const GameStateModel& model = *game->gameStateModel();
        const Atom firstRoom = model.currentRoomState->name;
        ASSERT_NE(model.player, nullptr);
        const int32_t health = model.player->health;
        // 3600 steps, which is half a minute at 120 steps a second.
        for (uint32_t step = 0; step < 30 * 120; step++) {
            game->step();
            ASSERT_NE(model.player, nullptr) << "died after " << step << " steps";
            // Health must stay exactly the same, so an unexpected gain would fail too.
            ASSERT_EQ(model.player->health, health) << "hurt after " << step << " steps";
        }
        // Also makes sure that the player wasn't carried into another room.
        EXPECT_EQ(model.currentRoomState->name, firstRoom);
    }
}

#ifdef DRIFTMOOR_CONTENT_GENERATOR
// Opened as binary so that the bytes are compared without any translation of line ends.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files under `root`, by their paths relative to it.
std::set<std::string> filesUnder(const std::filesystem::path& root) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Folders are not listed, so an empty one makes no difference to the comparison.
        if (entry.is_regular_file()) {
            files.insert(std::filesystem::relative(entry.path(), root).string());
        }
    }
    return files;
}

// The committed content and desktop icons are exactly what the generator writes today: a change
// to the generator that isn't followed by a regeneration (or a hand edit of a generated file)
// shows here.
TEST(Content, CommittedFilesAreWhatTheGeneratorWrites) {
    // The process number in the name keeps test processes running at the same time out of each
    // other's folder.
    std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("content_" + std::to_string(getpid()));
    // Clears what an earlier process with the same number may have left, which would otherwise
    // count as generated.
    std::filesystem::remove_all(scratch);
    const std::filesystem::path folder = scratch / "Resources";
    const std::filesystem::path icons = scratch / "icons";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The generator's own progress lines aren't wanted in the test's output.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(127);
        }
        execl(DRIFTMOOR_CONTENT_GENERATOR, DRIFTMOOR_CONTENT_GENERATOR, folder.c_str(), "--icons",
              icons.c_str(), static_cast<char*>(nullptr));
        // Reached when exec fails. _exit leaves without running the exit handlers copied from the
        // test process, and the status makes the check in the parent fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the generator failed";

    const std::pair<std::filesystem::path, std::filesystem::path> trees[] = {
        {folder, kResources},
        {icons, std::string(DRIFTMOOR_SOURCE_DIR) + "/dist/icons/"},
    };
    // The generator's output is on the left and the committed folder on the right, for the
    // resources and then for the icons.
    for (const auto& [written, committedRoot] : trees) {
        std::set<std::string> generated = filesUnder(written);
        std::set<std::string> committed = filesUnder(committedRoot);
        // Written by hand beside the generated files.
        committed.erase("fonts/FONT-LICENSE.txt");
        // Finds files missing on either side; the loop below then compares the contents of those
        // that both sides have.
        EXPECT_EQ(generated, committed);
        for (const std::string& name : generated) {
            if (committed.count(name)) {
                // Written with EXPECT_TRUE so that a failure names the file instead of printing
                // two binary files.
                EXPECT_TRUE(fileBytes(written / name) == fileBytes(committedRoot / name))
                    << name << " differs from what the generator writes";
            }
        }
    }
    std::filesystem::remove_all(scratch);
}
#endif

}  // namespace
