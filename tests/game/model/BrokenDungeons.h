/*
 * Builds the texts and pictures of a playable two-room dungeon and lists edits that each spoil it
 * in one way. A Files value starts out intact, a case's breakIt changes its texts or switches, and
 * write() then puts the result on disk for the check to read. The edits are text replacements that
 * look for exact fragments of the default texts, so wording, spacing and order in those texts
 * matter to the cases. Pictures are drawn from sizes and wall positions, or replaced by a bare PNG
 * header where only the size counts.
 */
#pragma once

// A small dungeon written into a folder, and the ways a modder can break it: one case per fault
// the dungeon check must find, each with the line it must report. The game screen's, the tools'
// and the check's own tests all run over the same cases.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"

namespace BrokenDungeons {

// The files of the dungeon "dungeons/dungeon0/dungeon0.json" as texts, before they are written.
// The hall (10 x 5) is walled all round, with a wall column at x = 7 that seals off a pocket at
// x = 8; the vault (6 x 5) is walled all round.
struct Files {
    // The start position and the arrival position use different x values, 2.5 and 1.5, so that a
    // replacement can pick out either one by its numbers. The room value "__DUNGEON_COMPLETE__"
    // marks the dungeon's end and takes no position.
    std::string dungeon = R"({"format_version": 1,
  "start": {"room": "hall", "position": {"x": 2.5, "y": 2.5}, "facing": "EAST"},
  "rooms": ["dungeons/dungeon0/hall.json", "dungeons/dungeon0/vault.json"],
  "exits": {"hall_east": {"room": "vault", "position": {"x": 1.5, "y": 2.5}},
            "vault_end": {"room": "__DUNGEON_COMPLETE__"}}})";
    // The enemy carries key 1, which fits the door in the vault. Its patrol points lie on the same
    // side of the wall column as its start, and the exit covers the last floor tile before that
    // column.
    std::string hall = R"({"format_version": 5, "name": "hall",
  "tile_map": {"file": "dungeons/dungeon0/hall.png", "color_map": "dungeons/dungeon0/tiles.json",
               "canvas": "tiles/keep.json"},
  "enemies": [{"type": "berserker", "rank": 0,
               "start": {"position": {"x": 4.5, "y": 2.5}, "facing": "WEST"},
               "inventory": [{"type": "key", "key_id": 1}],
               "patrol_route": [{"x": 3.5, "y": 1.5}, {"x": 5.5, "y": 3.5}]}],
  "objects": [{"type": "heal_powerup", "rank": 1, "position": {"x": 1.5, "y": 3.5}}],
  "exits": {"hall_east": {"bounds": {"left": 6, "right": 7, "bottom": 2, "top": 3}}}})";
    // The door fills the floor's full height at x 3 to 4, so the exit at x 4 to 5 lies behind it.
    // The door is objects[0] and the key objects[1], and expected lines quote those indices, so
    // the order must stay.
    std::string vault = R"({"format_version": 5, "name": "vault",
  "tile_map": {"file": "dungeons/dungeon0/vault.png", "color_map": "dungeons/dungeon0/tiles.json",
               "canvas": "tiles/keep.json"},
  "enemies": [],
  "objects": [{"type": "door", "key_id": 1,
               "bounds": {"left": 3, "right": 4, "bottom": 1, "top": 4}},
              {"type": "key", "key_id": 2, "position": {"x": 1.5, "y": 1.5}}],
  "exits": {"vault_end": {"bounds": {"left": 4, "right": 5, "bottom": 2, "top": 3}}}})";
    // Black and white here must match the pixel values 0 and 255 that writeTileMap uses for wall
    // and floor.
    std::string tiles = R"({"format_version": 0,
  "colors": {"0x000000": {"type": "wall", "tile": "wall"},
             "0xFFFFFF": {"type": "floor", "tile": "floor"}}})";
    // Written instead of the vault's tile map when set.
    std::string vaultPicture;
    // When false, the vault has no picture at all, and vaultPicture and vaultGaps have no effect.
    bool writeVaultPicture = true;
    // Floor tiles (x, y) on the vault's outer wall.
    std::vector<std::pair<uint32_t, uint32_t>> vaultGaps;
    // A third room, "dungeons/dungeon0/cellar.json" (6 x 5, walled all round), written when set;
    // the dungeon lists it only where a case adds it.
    std::string cellar;
};

// Its single exit, "cellar_up", has to be given a target in the dungeon's text by the case that
// lists this room.
inline const char* const CELLAR = R"({"format_version": 5, "name": "cellar",
  "tile_map": {"file": "dungeons/dungeon0/cellar.png", "color_map": "dungeons/dungeon0/tiles.json",
               "canvas": "tiles/keep.json"},
  "enemies": [], "objects": [],
  "exits": {"cellar_up": {"bounds": {"left": 2, "right": 3, "bottom": 2, "top": 3}}}})";

// Changes the first match and no later one, so a fragment must be long enough to meet the intended
// place first. If the fragment is absent the text stays as it was, without any report, so a change
// to the default texts has to be carried over to the fragments in cases().
inline void replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
}

// A walled tile map of `width` x `height`, floor inside, walls at the columns in `walls`.
inline void writeTileMap(const std::filesystem::path& path, uint32_t width, uint32_t height,
                         const std::vector<uint32_t>& walls = {},
                         const std::vector<std::pair<uint32_t, uint32_t>>& gaps = {}) {
    // Rows are width * 3 bytes with no padding, and the pixel offset below relies on that.
    std::unique_ptr<BitmapImage> image =
        BitmapImage::create(PIXEL_FORMAT_RGB, width, height, width * 3);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            bool wall = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            for (uint32_t column : walls) {
                wall = wall || x == column;
            }
            // Gaps come after the border and the wall columns, so a gap turns either of them into
            // floor.
            for (auto [gapX, gapY] : gaps) {
                wall = wall && !(x == gapX && y == gapY);
            }
            // The cast makes the row offset a size_t product, so it does not wrap at 32 bits for a
            // large picture.
            uint8_t* pixel = image->pixels + static_cast<size_t>(y) * width * 3 + x * 3;
            pixel[0] = pixel[1] = pixel[2] = wall ? 0 : 255;
        }
    }
    PNGImageIO::writePNGFile(*image, path.string(), PIXEL_FORMAT_RGB, true);
}

// Writes the dungeon's files under `folder`/dungeons/dungeon0.
inline void write(const std::filesystem::path& folder, const Files& files) {
    const std::filesystem::path dungeon = folder / "dungeons" / "dungeon0";
    std::filesystem::create_directories(dungeon);
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // before anything reads it. An existing file is overwritten.
    std::ofstream(dungeon / "dungeon0.json") << files.dungeon;
    std::ofstream(dungeon / "hall.json") << files.hall;
    std::ofstream(dungeon / "vault.json") << files.vault;
    std::ofstream(dungeon / "tiles.json") << files.tiles;
    // The column at x = 7 gives two cases their faults: (7.5, 2.5) lies in wall tile (7, 2), while
    // (8.5, 3.5) is floor but cannot be reached from the enemy's side.
    writeTileMap(dungeon / "hall.png", 10, 5, {7});
    if (!files.writeVaultPicture) {
        // The folder may still hold a picture from an earlier write. Removing a file that does not
        // exist is not an error.
        std::filesystem::remove(dungeon / "vault.png");
    } else if (!files.vaultPicture.empty()) {
        // Binary mode keeps the line-end bytes in the PNG signature from being translated on
        // Windows.
        std::ofstream(dungeon / "vault.png", std::ios::binary) << files.vaultPicture;
    } else {
        writeTileMap(dungeon / "vault.png", 6, 5, {}, files.vaultGaps);
    }
    if (!files.cellar.empty()) {
        std::ofstream(dungeon / "cellar.json") << files.cellar;
        writeTileMap(dungeon / "cellar.png", 6, 5);
    }
}

// A PNG file's first 33 bytes (signature and header chunk) for a picture of `width` x `height`,
// followed by nothing a decoder could use.
inline std::string pictureHeader(uint32_t width, uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the text starts with zero bytes, at which a plain
    // literal would end. The four length bytes say 13, the size of the header data that follows
    // the chunk's name.
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t value : {width, height}) {
        // PNG stores numbers with the highest byte first: 200 becomes 00 00 00 C8, and 20000
        // becomes 00 00 4E 20.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // Eight bits per channel, RGB, and zeros for the three remaining settings; the last four zeros
    // stand in the checksum's place. With 8 bytes of signature, 8 of chunk start and 8 of size,
    // this makes 33.
    bytes += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
    return bytes;
}

// breakIt works on the texts in memory, so it has to run before write(). It is a std::function
// because one of the cases captures data.
struct Case {
    const char* name;
    std::function<void(Files&)> breakIt;
    // The first error line the check reports.
    std::string expected;
};

inline std::vector<Case> cases() {
    // An expected line opens with the file the fault is reported in, which need not be the one
    // edited: the case of two rooms leading to each other changes the dungeon and the hall but is
    // reported for the vault.
    const std::string D = "dungeons/dungeon0/dungeon0.json: ";
    const std::string H = "dungeons/dungeon0/hall.json: ";
    const std::string V = "dungeons/dungeon0/vault.json: ";
    std::string manyEnemies;
    // Each enemy is valid by itself, so that their number is the fault. At roughly 160 bytes
    // apiece they come to about 0.8 MB, which keeps the file under the 1 MiB limit that another
    // case tests.
    for (int i = 0; i < 5000; i++) {
        manyEnemies +=
            std::string(i ? ", " : "") +
            R"({"type": "berserker", "rank": 0, "start": {"position": {"x": 2.5, "y": 2.5},
                        "facing": "WEST"}, "inventory": [], "patrol_route": []})";
    }
    // The first case's text is 21 characters long, so its end is met at column 22.
    return {
        {"room that is not JSON", [](Files& f) { f.vault = "{\"format_version\": 5,"; },
         "dungeons/dungeon0/vault.json: Unexpected end of file when seeking object key at line 1, "
         "column 22"},
        {"unknown enemy type in the start room",
         [](Files& f) { replace(f.hall, "\"berserker\"", "\"dragon\""); },
         H + "unknown value \"dragon\" for \"type\" in enemies[0]"},
        {"missing tile map", [](Files& f) { f.writeVaultPicture = false; },
         V + "tile_map.file: dungeons/dungeon0/vault.png: the file is missing or cannot be read"},
        {"key id out of range",
         [](Files& f) { replace(f.vault, "\"key_id\": 2", "\"key_id\": 40000"); },
         V + "\"key_id\" is 40000, outside -32768 to 32767 in objects[1]"},
        {"no rooms",
         [](Files& f) {
             // Both entries go but the brackets stay, leaving an empty list that is still valid
             // JSON.
             replace(f.dungeon, R"("dungeons/dungeon0/hall.json", "dungeons/dungeon0/vault.json")",
                     "");
         },
         D + "rooms: the dungeon lists no rooms"},
        {"exit to an unknown room",
         [](Files& f) { replace(f.dungeon, "\"room\": \"vault\"", "\"room\": \"cellar\""); },
         D + "exits.hall_east.room: no room is named \"cellar\""},
        {"exit arrival outside the map",
         [](Files& f) { replace(f.dungeon, "\"x\": 1.5, \"y\": 2.5", "\"x\": 50, \"y\": 2.5"); },
         D + "exits.hall_east.position: (50, 2.5) lies outside the 6 x 5 map of room \"vault\""},
        {"start outside the map",
         [](Files& f) { replace(f.dungeon, "\"x\": 2.5, \"y\": 2.5", "\"x\": -3, \"y\": 2.5"); },
         D + "start.position: (-3, 2.5) lies outside the 10 x 5 map of room \"hall\""},
        {"start inside a wall",
         [](Files& f) { replace(f.dungeon, "\"x\": 2.5, \"y\": 2.5", "\"x\": 7.5, \"y\": 2.5"); },
         D + "start.position: (7.5, 2.5) lies inside the wall at tile (7, 2) of room \"hall\""},
        {"enemy rank 7", [](Files& f) { replace(f.hall, "\"rank\": 0", "\"rank\": 7"); },
         H + "enemies[0].rank is 7; it counts as 2"},
        {"door outside the map",
         [](Files& f) {
             // Left stays 3 and right becomes 9, so the bounds are well formed and merely too wide
             // for the 6 tiles of the map.
             replace(f.vault, "\"right\": 4, \"bottom\": 1", "\"right\": 9, \"bottom\": 1");
         },
         V + "objects[0].bounds: left 3, right 9, bottom 1, top 4 reaches outside the 6 x 5 map"},
        {"inverted door",
         [](Files& f) {
             // Swapping the two sides keeps both inside the map, so the inversion is the fault
             // that shows.
             replace(f.vault, "\"left\": 3, \"right\": 4", "\"left\": 4, \"right\": 3");
         },
         V + "objects[0].bounds: left 4, right 3, bottom 1, top 4 is empty or inverted"},
        {"exit bounds outside the map",
         [](Files& f) {
             replace(f.hall, "\"bottom\": 2, \"top\": 3", "\"bottom\": 2, \"top\": 30");
         },
         H + "exits.hall_east.bounds: left 6, right 7, bottom 2, top 30 reaches outside the 10 x 5 "
             "map"},
        {"patrol route through a wall",
         [](Files& f) { replace(f.hall, "{\"x\": 5.5, \"y\": 3.5}", "{\"x\": 8.5, \"y\": 3.5}"); },
         H + "enemies[0].patrol_route[1]: (8.5, 3.5) cannot be reached from the enemy's start "
             "(4.5, 2.5) without going through a wall"},
        {"enemy inside a wall",
         [](Files& f) { replace(f.hall, "\"x\": 4.5, \"y\": 2.5", "\"x\": 0.5, \"y\": 2.5"); },
         H + "enemies[0].start.position: (0.5, 2.5) lies inside the wall at tile (0, 2)"},
        {"enemy at 1e30",
         [](Files& f) { replace(f.hall, "\"x\": 4.5, \"y\": 2.5", "\"x\": 4.5, \"y\": 1e30"); },
         H + "enemies[0].start.position: (4.5, 1e+30) lies outside the 10 x 5 map"},
        {"tile map too large for a room",
         [](Files& f) { f.vaultPicture = pictureHeader(200, 200); },
         V + "tile_map.file: dungeons/dungeon0/vault.png: 200 x 200 tiles; a room holds 1 to "
             "10922"},
        {"tile map of 20000 x 20000",
         [](Files& f) { f.vaultPicture = pictureHeader(20000, 20000); },
         V + "tile_map.file: dungeons/dungeon0/vault.png: 20000 x 20000 tiles; a room holds 1 to "
             "10922"},
        {"room listed twice",
         [](Files& f) {
             // Including the closing bracket ties the match to the end of the room list. The hall
             // then stands third, hence rooms[2].
             replace(f.dungeon, R"("dungeons/dungeon0/vault.json"])",
                     R"("dungeons/dungeon0/vault.json", "dungeons/dungeon0/hall.json"])");
         },
         D + "rooms[2]: \"dungeons/dungeon0/hall.json\" is listed twice"},
        {"room of 5000 enemies",
         [manyEnemies](Files& f) {
             // The lambda holds its own copy of manyEnemies because it is called after cases() has
             // returned.
             replace(f.vault, "\"enemies\": []", "\"enemies\": [" + manyEnemies + "]");
         },
         V + "enemies: 5000 enemies, more than the 200 a room may hold"},
        {"room exit the dungeon does not lead anywhere",
         [](Files& f) {
             // The exit is renamed in the hall alone; the dungeon still speaks of "hall_east", so
             // "hall_west" has no target.
             replace(f.hall, "\"hall_east\": {\"bounds\"", "\"hall_west\": {\"bounds\"");
         },
         H + "exits.hall_west: the dungeon dungeons/dungeon0/dungeon0.json does not say where exit "
             "\"hall_west\" leads"},
        {"room file over 1 MiB", [](Files& f) { f.vault += std::string((1 << 20) + 1, ' '); },
         V + "the file is larger than 1 MiB, the most it may hold"},
        // Dungeons that load but cannot be played.
        {"two rooms that lead only to each other",
         [](Files& f) {
             // The vault leads down into the cellar and the cellar back up: the end is reached
             // only by a second exit of the hall.
             f.cellar = CELLAR;
             replace(f.dungeon, R"("dungeons/dungeon0/vault.json"])",
                     R"("dungeons/dungeon0/vault.json", "dungeons/dungeon0/cellar.json"])");
             // The vault now leads to the cellar and the cellar to the vault, while "hall_out"
             // takes over the dungeon's end. A player who enters the vault can never finish,
             // although the end can be reached from the hall. Both new arrival points lie on
             // floor, so they add no fault of their own.
             replace(f.dungeon, R"("vault_end": {"room": "__DUNGEON_COMPLETE__"})",
                     R"("vault_end": {"room": "cellar", "position": {"x": 1.5, "y": 1.5}},
                        "cellar_up": {"room": "vault", "position": {"x": 1.5, "y": 2.5}},
                        "hall_out": {"room": "__DUNGEON_COMPLETE__"})");
             // The hall needs bounds for "hall_out" to match the dungeon's new entry; they cover
             // floor tile (1, 1).
             replace(f.hall,
                     R"("hall_east": {"bounds": {"left": 6, "right": 7, "bottom": 2, "top": 3}})",
                     R"("hall_east": {"bounds": {"left": 6, "right": 7, "bottom": 2, "top": 3}},
                        "hall_out": {"bounds": {"left": 1, "right": 2, "bottom": 1, "top": 2}})");
         },
         V + "exits: no way leads from room \"vault\" to the dungeon's end, whichever exits the "
             "player takes"},
        {"the start room's only exit leads back into it",
         [](Files& f) {
             // The arrival position (1.5, 2.5) is on the hall's floor too, so the target room is
             // at fault and not the position.
             replace(f.dungeon, R"("hall_east": {"room": "vault")",
                     R"("hall_east": {"room": "hall")");
         },
         D + "exits.hall_east.room: the start room's exit \"hall_east\" leads back into the start "
             "room"},
    };
}

}  // namespace BrokenDungeons
