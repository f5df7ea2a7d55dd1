#pragma once

#include <set>
#include <string>

#include "game/view/MusicScore.h"

class GameStateModel;

// Chooses the music of a game from the dungeon's score as the game goes: the floor's theme on
// its floor (or a room's own track), the boss theme from the moment a boss room is entered until
// its boss falls (the room's enemies of the highest rank there when the fight began: the keep's
// captain, not the guard beside it), then the victory piece (until the player goes on into
// another room), then the floor's theme again; the
// death sting when the player dies (the theme held, to go on where it was); the victory piece at
// the win. The floor's ambient layer plays under all of it. Each change is a crossfade of about a
// second.
//
// It only looks at the game; what it chooses never reaches the simulation.
class MusicDirector {
  public:
    // What should be heard: the music (played once when not `loop`) and the ambient layer.
    struct Cue {
        std::string music;
        bool loop = true;
        std::string ambience;
        bool operator==(const Cue&) const = default;
    };
    // The game as the music sees it.
    struct Moment {
        std::string room;
        bool playerAlive = true;
        int highestRank = -1;  // of the enemies in the room; -1 when none is left
        bool dungeonComplete = false;
        bool pieceFinished = false;  // the piece played once has come to its end
    };

    explicit MusicDirector(const MusicScore& score) : score_(score) {}

    Cue cue(const Moment& now);
    static Moment momentOf(const GameStateModel& model, bool dungeonComplete, bool pieceFinished);

    // Starts the music of a game beginning: its tracks from their starts, crossfading over
    // `fadeSeconds` from whatever played (0: at once, as an export does, so that what it writes
    // doesn't hang on what played before).
    void start(const GameStateModel& model, bool dungeonComplete, double fadeSeconds);
    // Asks the mixer for the cue of `model` when it differs from the last one.
    void update(const GameStateModel& model, bool dungeonComplete);

  private:
    const MusicScore& score_;
    // The boss room whose fight is on and the rank of its boss, the boss rooms won (until a death
    // sets their rooms back), and whether the victory piece after a fight is playing.
    std::string fight_;
    int fightRank_ = 0;
    std::set<std::string> won_;
    bool victory_ = false;
    std::string victoryRoom_;
    Cue last_;
};

// The menus' music: the menu theme, once the victory piece (after a win) has played out.
void playMenuMusic(const MusicScore& score);
