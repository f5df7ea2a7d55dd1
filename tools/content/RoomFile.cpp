/*
 * Turns the text of a room file into a RoomFile and a list of problems with line numbers. parse
 * walks the lines once, takes map rows and the look itself and hands enemy, door, key, exit and
 * sign lines to a Reader, which checks them and appends them to the room. The Reader remembers
 * which markers the lines used, and once the last line is read checkMap compares them with the
 * map, because a line may stand before or after the map it refers to. A faulty line is reported
 * and left out while reading goes on, so one run can report several mistakes.
 */
#include "tools/content/RoomFile.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "framework/StringUtilities.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/SignText.h"
#include "tools/content/RoomText.h"

namespace {

// The tile sets the content generator paints, by the name a room's "look" line gives.
const std::vector<std::pair<std::string, std::string>> kLooks = {
    {"keep", "tiles/keep.json"},   {"cavern", "tiles/cavern.json"},   {"crypt", "tiles/crypt.json"},
    {"forge", "tiles/forge.json"}, {"sanctum", "tiles/sanctum.json"},
};

// Upper case, because readEnemy passes the word through RoomText::upper before looking it up and
// then stores that upper-case form.
const std::set<std::string> kFacings = {"NORTH", "NORTHEAST", "EAST", "SOUTHEAST",
                                        "SOUTH", "SOUTHWEST", "WEST", "NORTHWEST"};
// The number goes into CarriedItem::value, the same field that holds the colour of a carried key.
const std::map<std::string, int> kAppleNames = {{"small", 0}, {"medium", 1}, {"large", 2}};

bool isEnemyKind(const std::string& name) {
    for (const EnemyKind& kind : EnemyCatalog::kinds()) {
        if (name == kind.fileName) {
            return true;
        }
    }
    return false;
}

std::string enemyKindList() {
    std::string list;
    for (const EnemyKind& kind : EnemyCatalog::kinds()) {
        list += (list.empty() ? "" : ", ") + std::string(kind.fileName);
    }
    return list;
}

// Characters with a fixed meaning in every map: tiles, loose items and the digits of arrival
// points. No line may claim them, and checkMap accepts them without a line that explains them.
bool isLegend(char c) {
    return c == '#' || c == '.' || c == kSmallApple || c == kMediumApple || c == kLargeApple ||
           c == kRankUpGem || (c >= '0' && c <= '9');
}

// A marker a line can claim: one visible character that the shared legend doesn't use.
bool isMarker(const std::string& token) {
    // The range also shuts out bytes above 126, whether char is signed (they are negative and fail
    // the first test) or unsigned (they fail the second).
    return token.size() == 1 && token[0] > ' ' && token[0] < 127 && !isLegend(token[0]);
}

// Makes a character fit for a problem message: a visible one in quotes, others, such as a space,
// as a hex code.
std::string quoted(char c) {
    if (c > ' ' && c < 127) {
        return std::string("'") + c + "'";
    }
    char code[16];
    // Without the cast a negative char would be widened with its sign, and byte E9 would print as
    // 0xFFFFFFE9. With it the text is "byte 0xE9", which fits the buffer.
    std::snprintf(code, sizeof code, "byte 0x%02X", static_cast<unsigned char>(c));
    return code;
}

// Checks the lines of one room and collects them in the room it was given. Each read method
// appends its entry as its last step, so the room holds no half-checked entries. It keeps
// references to the room and the problem list, so both must outlive it.
class Reader {
  public:
    Reader(RoomFile& room, std::vector<RoomProblem>& problems) : room_(room), problems_(problems) {}

    // Every problem has to go through here, since this also sets the flag that decides the result
    // of parse.
    void problem(int line, const std::string& message) {
        problems_.push_back({room_.file, line, message});
        failed_ = true;
    }
    bool failed() const { return failed_; }

    // The one marker a line claims; false (with a problem) when it is no marker or taken.
    bool claim(int line, const std::string& token, char& marker) {
        if (!isMarker(token)) {
            problem(line, "\"" + token +
                              "\" is not a marker: one character other than # . + * @ $ "
                              "and the digits");
            return false;
        }
        marker = token[0];
        // emplace leaves an existing entry alone, so known->second is the line that claimed the
        // marker first. Enemies, objects, exits and signs share this one map. A line that fails
        // after this point keeps its claim, which saves its marker on the map from being reported
        // as unknown too.
        auto [known, added] = claimed_.emplace(marker, line);
        if (!added) {
            problem(line, "marker " + quoted(marker) + " is already used on line " +
                              std::to_string(known->second));
            return false;
        }
        return true;
    }

    void readEnemy(int line, const std::vector<std::string>& words) {
        // Five words are the fixed part; the optional parts are read from word 5 on.
        if (words.size() < 5) {
            problem(line,
                    "an enemy line needs: enemy MARKER KIND RANK FACING [route WAYPOINTS] "
                    "[carries ITEMS]");
            return;
        }
        EnemyLine enemy;
        enemy.line = line;
        if (!claim(line, words[1], enemy.marker)) {
            return;
        }
        enemy.kind = words[2];
        if (!isEnemyKind(enemy.kind)) {
            problem(line, "unknown enemy kind \"" + enemy.kind + "\" (" + enemyKindList() + ")");
            return;
        }
        if (!RoomText::readNumber(words[3], 0, 2, enemy.rank)) {
            problem(line, "rank \"" + words[3] + "\" is not 0, 1 or 2");
            return;
        }
        enemy.facing = RoomText::upper(words[4]);
        if (!kFacings.count(enemy.facing)) {
            problem(line, "facing \"" + words[4] + "\" is not a compass direction");
            return;
        }
        for (size_t i = 5; i < words.size(); ++i) {
            // Taken once and only with a word after it. A second route, or one that ends the line,
            // falls through to the "unexpected" problem below.
            if (words[i] == "route" && i + 1 < words.size() && enemy.route.empty()) {
                enemy.route = words[++i];
                for (char c : enemy.route) {
                    if (!isMarker(std::string(1, c))) {
                        problem(line, "waypoint " + quoted(c) + " is not a marker");
                        return;
                    }
                    // Waypoints are noted but not claimed, so several enemies can walk through the
                    // same one and a route can name its enemy's own start.
                    waypoints_.insert(c);
                }
            } else if (words[i] == "carries") {
                // Reads pairs up to the end of the line, so a route must stand before carries.
                // With "carries" as word 5 of 10, i goes 6, 8, 10 and two items are read. With 9
                // words it stops at 8, and the leftover word is reported below.
                for (++i; i + 1 < words.size(); i += 2) {
                    CarriedItem item;
                    if (!readItem(line, words[i], words[i + 1], item)) {
                        return;
                    }
                    enemy.inventory.push_back(item);
                }
                if (i < words.size()) {
                    problem(line, "\"" + words[i] + "\" after carries needs a colour or size");
                    return;
                }
            } else {
                problem(line, "unexpected \"" + words[i] + "\" (route WAYPOINTS or carries ITEMS)");
                return;
            }
        }
        room_.enemies.push_back(enemy);
    }

    // Fills `item` from one pair of words: for a key the value is the colour's number, for an
    // apple its size from 0 to 2. On false the problem is already reported and the caller just
    // gives up the line.
    bool readItem(int line, const std::string& what, const std::string& which, CarriedItem& item) {
        if (what == "key") {
            item.key = true;
            if (!RoomText::readKeyColour(which, item.value)) {
                problem(line, "\"" + which + "\" is not a key colour (" +
                                  RoomText::keyColourList() + ")");
                return false;
            }
            return true;
        }
        if (what == "apple") {
            auto size = kAppleNames.find(which);
            if (size == kAppleNames.end()) {
                problem(line, "\"" + which + "\" is not an apple size (small, medium, large)");
                return false;
            }
            item.value = size->second;
            return true;
        }
        problem(line, "an enemy carries \"key COLOUR\" or \"apple SIZE\", not \"" + what + "\"");
        return false;
    }

    // Doors and keys share one form and one list; the `door` flag tells them apart, and both store
    // the number of their colour in keyId.
    void readObject(int line, const std::vector<std::string>& words) {
        if (words.size() != 3) {
            problem(line, "a " + words[0] + " line needs: " + words[0] + " MARKER COLOUR");
            return;
        }
        ObjectLine object;
        object.line = line;
        object.door = words[0] == "door";
        if (!claim(line, words[1], object.marker)) {
            return;
        }
        if (!RoomText::readKeyColour(words[2], object.keyId)) {
            problem(line,
                    "\"" + words[2] + "\" is not a key colour (" + RoomText::keyColourList() + ")");
            return;
        }
        room_.objects.push_back(object);
    }

    void readExit(int line, const std::vector<std::string>& words) {
        ExitLine exit;
        exit.line = line;
        // The short form ends the game path instead of leading to a room, so target, arrival and
        // staircase keep their initial values. Only the count of four words makes "end" special:
        // in a longer line it is read as a room name.
        bool completes = words.size() == 4 && words[3] == "end";
        if (!completes && words.size() != 5 && words.size() != 6) {
            problem(line,
                    "an exit line needs: exit MARKER NAME ROOM ARRIVAL [up|down], or exit "
                    "MARKER NAME end");
            return;
        }
        if (!claim(line, words[1], exit.marker)) {
            return;
        }
        exit.name = words[2];
        if (!RoomText::isName(exit.name)) {
            problem(line, "exit name \"" + exit.name + "\" is not letters, digits and _");
            return;
        }
        if (!completes) {
            exit.target = words[3];
            if (!RoomText::isName(exit.target)) {
                problem(line, "room name \"" + exit.target + "\" is not letters, digits and _");
                return;
            }
            // The arrival stays a character, as digits mark arrival points on the maps. Only its
            // form is checked here, not whether the target room exists or has that digit.
            if (words[4].size() != 1 || words[4][0] < '0' || words[4][0] > '9') {
                problem(line, "arrival \"" + words[4] + "\" is not a digit");
                return;
            }
            exit.arrival = words[4][0];
            if (words.size() == 6) {
                exit.staircase = RoomText::upper(words[5]);
                if (exit.staircase != "UP" && exit.staircase != "DOWN") {
                    problem(line, "\"" + words[5] + "\" is not up or down");
                    return;
                }
            }
        }
        room_.exits.push_back(exit);
    }

    // sign MARKER TEXT: the text is the rest of the line after the marker.
    void readSign(int line, const std::string& text, const std::vector<std::string>& words) {
        if (words.size() < 3) {
            problem(line, "a sign line needs: sign MARKER TEXT");
            return;
        }
        SignLine sign;
        sign.line = line;
        if (!claim(line, words[1], sign.marker)) {
            return;
        }
        // The text is cut from the raw line to keep the spacing between its words. The search
        // starts behind the keyword, or the marker in "sign s Hello" would be found at 0 inside
        // "sign" instead of at 5.
        const size_t markerAt = text.find(words[1], text.find("sign") + 4);
        const size_t start = text.find_first_not_of(" \t", markerAt + 1);
        const size_t end = text.find_last_not_of(" \t");
        // For "sign s Hello" start is 7 and end is 11, which gives 5 characters. Blanks at the end
        // of the line are dropped.
        sign.text = text.substr(start, end + 1 - start);
        for (char c : sign.text) {
            if (c < ' ' || c > '~') {
                problem(line, "a sign's text is printable ASCII, not " + quoted(c));
                return;
            }
        }
        // Counts the text as written, with placeholders such as {left} in their braces.
        if (sign.text.size() > RoomSign::MAX_TEXT) {
            problem(line, "a sign's text is at most " + std::to_string(RoomSign::MAX_TEXT) +
                              " characters, not " + std::to_string(sign.text.size()));
            return;
        }
        std::string unknown;
        // The filled text is thrown away; the call is made only to learn the name of a placeholder
        // that is no action.
        SignText::fill(
            sign.text, [](std::string_view) { return std::string(); }, &unknown);
        if (!unknown.empty()) {
            problem(line, "\"{" + unknown +
                              "}\" names no action (left, right, down, up, attack, special, "
                              "pause)");
            return;
        }
        // Equality is enough, as signs are added one at a time and only after this test.
        if (room_.signs.size() == RoomSign::MAX_PER_ROOM) {
            problem(line,
                    "a room has at most " + std::to_string(RoomSign::MAX_PER_ROOM) + " signs");
            return;
        }
        room_.signs.push_back(sign);
    }

    // Once the whole file is read: the map against the lines.
    void checkMap(int lastLine) {
        // Problems with the map's shape end the check at once, because the steps below treat the
        // rows as one rectangle.
        if (room_.rows.empty()) {
            problem(lastLine, "the room has no map (a line \"map\" and then its rows)");
            return;
        }
        for (size_t row = 0; row < room_.rows.size(); ++row) {
            if (room_.rows[row].size() != room_.rows[0].size()) {
                problem(room_.mapLine + static_cast<int>(row),
                        "this row is " + std::to_string(room_.rows[row].size()) +
                            " tiles wide, the first " + std::to_string(room_.rows[0].size()));
                return;
            }
        }
        if (room_.width() * room_.height() > kMaxRoomTiles) {
            problem(room_.mapLine, "the map has " + std::to_string(room_.width() * room_.height()) +
                                       " tiles, more than a room can hold (" +
                                       std::to_string(kMaxRoomTiles) + ")");
            return;
        }
        std::set<char> reported;
        std::map<char, int> digits;
        for (size_t row = 0; row < room_.rows.size(); ++row) {
            int line = room_.mapLine + static_cast<int>(row);
            for (size_t column = 0; column < room_.rows[row].size(); ++column) {
                char c = room_.rows[row][column];
                // The count before the increment is 1 only at the second sighting, so a digit that
                // stands on three tiles is reported once.
                if (c >= '0' && c <= '9' && digits[c]++ == 1) {
                    problem(line, "arrival point " + quoted(c) + " appears more than once");
                }
                // The insert comes last, so it is reached only by characters nothing explains, and
                // each of those is reported at its first tile only.
                if (isLegend(c) || claimed_.count(c) || waypoints_.count(c) ||
                    !reported.insert(c).second) {
                    continue;
                }
                problem(line,
                        "unknown marker " + quoted(c) + " in column " + std::to_string(column + 1));
            }
        }
        // Reports against the line that uses the marker, not a map row, since a missing marker has
        // no row to point to.
        auto single = [&](int line, char marker, const std::string& what) {
            size_t count = room_.tilesOf(marker).size();
            if (count != 1) {
                problem(line, what + " " + quoted(marker) + " is on " + std::to_string(count) +
                                  " tiles of the map, not on one");
                return false;
            }
            return true;
        };
        for (const EnemyLine& enemy : room_.enemies) {
            bool placed = single(enemy.line, enemy.marker, "enemy");
            for (char waypoint : enemy.route) {
                // single is called before `placed` is looked at, so every bad waypoint is reported
                // and not just the first.
                placed = single(enemy.line, waypoint, "waypoint") && placed;
            }
            // checkRoute takes the first tile of each marker without looking, so it may only run
            // when the enemy and all its waypoints are on the map.
            if (placed) {
                checkRoute(enemy);
            }
        }
        for (const ObjectLine& object : room_.objects) {
            // A door may cover several tiles and only has to appear, while a key needs exactly
            // one. For a key, single has already reported the problem, hence the second test for a
            // door below.
            if (object.door ? room_.tilesOf(object.marker).empty()
                            : !single(object.line, object.marker, "key")) {
                if (object.door) {
                    problem(object.line, "door " + quoted(object.marker) + " is not on the map");
                }
            }
        }
        for (const SignLine& sign : room_.signs) {
            single(sign.line, sign.marker, "sign");
        }
        for (const ExitLine& exit : room_.exits) {
            // Like a door, an exit may be several tiles wide.
            if (room_.tilesOf(exit.marker).empty()) {
                problem(exit.line, "exit " + quoted(exit.marker) + " is not on the map");
            }
        }
    }

    // Every waypoint lies in the floor region of the enemy's start: enemies walk around walls,
    // closed doors and exits but never through them.
    void checkRoute(const EnemyLine& enemy) {
        // Fills the region around the start once and then looks up each waypoint in it. Steps work
        // in both directions, so tiles in the same region can all reach each other and the legs of
        // the route need no search of their own. Doors of every colour block.
        std::set<char> blocking;
        for (const ObjectLine& object : room_.objects) {
            if (object.door) {
                blocking.insert(object.marker);
            }
        }
        for (const ExitLine& exit : room_.exits) {
            blocking.insert(exit.marker);
        }
        int width = room_.width();
        std::vector<bool> seen(static_cast<size_t>(width * room_.height()), false);
        auto [startX, startY] = room_.tilesOf(enemy.marker)[0];
        std::vector<std::pair<int, int>> stack = {{startX, startY}};
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            // Neighbours are pushed without a bounds test, so wallAt has to come first and must
            // answer true outside the map; at and `seen` are then read only for tiles within it.
            // Tiles can be on the stack more than once, and `seen` ends the repeats.
            if (room_.wallAt(x, y) || blocking.count(room_.at(x, y)) ||
                seen[static_cast<size_t>(y * width + x)]) {
                continue;
            }
            seen[static_cast<size_t>(y * width + x)] = true;
            // Four directions only, so two floor areas that touch just at a corner count as
            // separate.
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                stack.emplace_back(x + dx, y + dy);
            }
        }
        for (char waypoint : enemy.route) {
            auto [x, y] = room_.tilesOf(waypoint)[0];
            if (!seen[static_cast<size_t>(y * width + x)]) {
                problem(enemy.line, "the route of enemy " + quoted(enemy.marker) +
                                        " goes through a wall to waypoint " + quoted(waypoint));
            }
        }
    }

  private:
    RoomFile& room_;
    std::vector<RoomProblem>& problems_;
    std::map<char, int> claimed_;  // markers of the lines, and the line claiming each
    std::set<char> waypoints_;
    // Kept apart from problems_, which may already hold entries when this room's reading starts.
    bool failed_ = false;
};

}  // namespace

std::string RoomProblem::text() const {
    // Messages quote words straight from the room file, so the finished line is escaped as a whole
    // before it is shown.
    return escapeControlBytes(file + ":" + std::to_string(line) + ": " + message);
}

const std::vector<std::string>& RoomFile::lookNames() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The names are in the order of kLooks.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, canvas] : kLooks) {
            list.push_back(name);
        }
        return list;
    }();
    return names;
}

std::string RoomFile::canvasOf(const std::string& look) {
    for (const auto& [name, canvas] : kLooks) {
        if (name == look) {
            return canvas;
        }
    }
    // An empty result means the look is unknown; parse relies on this to refuse it.
    return {};
}

// Goes row by row from the top, so the first entry is the topmost, then leftmost tile. The result
// is empty when the marker is not on the map.
std::vector<std::pair<int, int>> RoomFile::tilesOf(char marker) const {
    std::vector<std::pair<int, int>> tiles;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            if (at(x, y) == marker) {
                tiles.emplace_back(x, y);
            }
        }
    }
    return tiles;
}

// The centre in tile units: a marker on tile (3, 2) gives 3.5 and 2.5. When the marker is missing
// or on several tiles, x and y are left as they were.
bool RoomFile::centreOf(char marker, float& x, float& y) const {
    auto tiles = tilesOf(marker);
    if (tiles.size() != 1) {
        return false;
    }
    x = static_cast<float>(tiles[0].first) + 0.5f;
    y = static_cast<float>(tiles[0].second) + 0.5f;
    return true;
}

bool RoomFile::parse(const std::string& file, std::string_view text, RoomFile& room,
                     std::vector<RoomProblem>& problems) {
    // The room starts afresh, but `problems` is only added to, so one list can gather the problems
    // of many files. After a false result the room holds just the parts that passed.
    room = RoomFile{};
    room.file = file;
    room.name = RoomText::roomNameOf(file);
    Reader reader(room, problems);
    if (!RoomText::isName(room.name)) {
        reader.problem(1, "the file's name \"" + room.name +
                              "\" must be letters, digits and _ before \".room\"");
    }
    enum { BEFORE_MAP, IN_MAP, AFTER_MAP } part = BEFORE_MAP;
    int number = 0;
    for (const std::string& line : RoomText::lines(text)) {
        ++number;
        // Map rows are handled before words and comments, because a row that starts with # is a
        // piece of the map and not a comment.
        if (part == IN_MAP) {
            if (line.empty()) {
                part = AFTER_MAP;
            } else if (line.find_first_of(" \t") != std::string::npos) {
                // The map ends here, so the lines that follow are read as keyword lines again.
                reader.problem(number,
                               "a map row holds no spaces (end the map with an empty line)");
                part = AFTER_MAP;
            } else {
                room.rows.push_back(line);
            }
            continue;
        }
        std::vector<std::string> words = RoomText::words(line);
        if (words.empty() || words[0][0] == '#') {
            continue;
        }
        const std::string& keyword = words[0];
        if (keyword == "map" && words.size() == 1) {
            if (part != BEFORE_MAP) {
                reader.problem(number, "a room has one map");
            } else {
                part = IN_MAP;
                // The line after "map" is row 0, which lets checkMap turn row indexes into line
                // numbers.
                room.mapLine = number + 1;
            }
        } else if (keyword == "look" && words.size() == 2) {
            if (!room.look.empty()) {
                reader.problem(number, "a room has one look");
            } else if (canvasOf(words[1]).empty()) {
                std::string names;
                for (const std::string& name : lookNames()) {
                    names += (names.empty() ? "" : ", ") + name;
                }
                reader.problem(number, "unknown look \"" + words[1] + "\" (" + names + ")");
            } else {
                room.look = words[1];
            }
        } else if (keyword == "enemy") {
            reader.readEnemy(number, words);
        } else if (keyword == "door" || keyword == "key") {
            reader.readObject(number, words);
        } else if (keyword == "exit") {
            reader.readExit(number, words);
        } else if (keyword == "sign") {
            // The raw line goes along because splitting it into words loses the spacing of the
            // sign's text.
            reader.readSign(number, line, words);
        } else {
            reader.problem(number,
                           "unknown line \"" + keyword +
                               "\" (look, map, enemy, door, key, exit, sign or # for a comment)");
        }
    }
    if (room.look.empty()) {
        reader.problem(1, "the room has no look line");
    }
    // Has to wait for the last line, since markers may be claimed after the map. The max keeps the
    // line number at 1 or more when the text gave no lines.
    reader.checkMap(std::max(number, 1));
    return !reader.failed();
}
