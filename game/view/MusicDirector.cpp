/*
 * Turns the state of the game into a cue, meaning a music track, its loop flag and an ambience
 * track, and asks the mixer for a change only when the cue differs from the last. momentOf()
 * reduces the model to a Moment, cue() picks tracks for it from the score, and start() or update()
 * passes them to AudioManager and keeps them in last_. cue() also moves the boss fight along from
 * one call to the next, so its answer depends on the moments before as well as on the present one.
 */
#include "game/view/MusicDirector.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameObjectType.h"
#include "game/model/GameStateModel.h"

MusicDirector::Cue MusicDirector::cue(const Moment& now) {
    Cue cue;
    cue.ambience = score_.ambienceOf(now.room);
    if (now.dungeonComplete) {
        cue.music = score_.victory;
        cue.loop = false;
        return cue;
    }
    // fight_ and fightRank_ survive a death, so a player back in the same room with the boss
    // standing hears the boss theme again at once.
    if (!now.playerAlive) {
        // The room starts again as the player found it, its boss with it.
        won_.erase(now.room);
        victory_ = false;
        cue.music = score_.death;
        cue.loop = false;
        return cue;
    }
    if (fight_ != now.room && score_.isBossRoom(now.room) && !won_.count(now.room) &&
        now.highestRank >= 0) {
        fight_ = now.room;
        fightRank_ = now.highestRank;
    }
    // With a captain of rank 3 and a guard of rank 1, fightRank_ is 3. Killing the guard leaves
    // the highest rank at 3 and the fight goes on; killing the captain first leaves 1, which ends
    // it though the guard lives. An emptied room gives -1 and ends it too.
    if (fight_ == now.room && now.highestRank >= fightRank_) {
        victory_ = false;
        cue.music = score_.bossThemeOf(now.room);
        return cue;
    }
    if (fight_ == now.room) {
        // The boss has fallen.
        won_.insert(fight_);
        fight_.clear();
        victory_ = true;
        victoryRoom_ = now.room;
    } else if (!fight_.empty()) {
        fight_.clear();  // the fight left before its end starts again on coming back
    }
    // The piece plays out unless the player goes on into another room first.
    if (victory_ && !now.pieceFinished && now.room == victoryRoom_) {
        cue.music = score_.victory;
        cue.loop = false;
        return cue;
    }
    victory_ = false;
    cue.music = score_.themeOf(now.room);
    return cue;
}

MusicDirector::Moment MusicDirector::momentOf(const GameStateModel& model, bool dungeonComplete,
                                              bool pieceFinished) {
    Moment now;
    now.pieceFinished = pieceFinished;
    now.playerAlive = model.player != nullptr;
    now.dungeonComplete = dungeonComplete;
    if (const DungeonRoomStateModel* room = model.currentRoomState) {
        now.room = room->name.c_str();
        for (size_t i = 0; i < room->objectCount(); ++i) {
            const GameObjectModel* object = room->objectAtIndex(i);
            if (object->type == GAME_OBJECT_TYPE_ENEMY) {
                now.highestRank =
                    std::max(now.highestRank, static_cast<const EnemyModel*>(object)->rank);
            }
        }
    }
    return now;
}

void MusicDirector::start(const GameStateModel& model, bool dungeonComplete, double fadeSeconds) {
    // Passes false for pieceFinished, since the end of whatever played before says nothing about
    // this game's pieces.
    const Cue next = cue(momentOf(model, dungeonComplete, false));
    if (next.music.empty()) {
        AudioManager::fadeOutMusic(fadeSeconds);
    } else {
        AudioManager::crossfadeMusic(next.music, fadeSeconds, next.loop, true);
    }
    AudioManager::playAmbience(next.ambience, fadeSeconds, true);
    last_ = next;
}

void MusicDirector::update(const GameStateModel& model, bool dungeonComplete) {
    const Cue next = cue(momentOf(model, dungeonComplete, AudioManager::musicFinished()));
    if (next == last_) {
        return;
    }
    // The loop flag counts as well: a score may name one track as both theme and victory piece,
    // and then only the flag differs.
    if (next.music != last_.music || next.loop != last_.loop) {
        if (next.music.empty()) {
            AudioManager::fadeOutMusic();
        } else {
            AudioManager::crossfadeMusic(next.music, AudioManager::MUSIC_CROSSFADE_SECONDS,
                                         next.loop);
        }
    }
    if (next.ambience != last_.ambience) {
        AudioManager::playAmbience(next.ambience);
    }
    last_ = next;
}

void playMenuMusic(const MusicScore& score) {
    const std::string now = AudioManager::currentMusic();
    // Without the check for empty, a score with no victory piece would match a silent mixer and
    // the menu theme would never start.
    if (score.menu.empty() || now == score.menu || (now == score.victory && !now.empty())) {
        return;
    }
    AudioManager::crossfadeMusic(score.menu);
}
