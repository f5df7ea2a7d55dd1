#include "game/view/MusicDirector.h"

#include "audio/AudioManager.h"
#include "game/model/DungeonRoomStateModel.h"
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
    if (!now.playerAlive) {
        victory_ = false;
        cue.music = score_.death;
        cue.loop = false;
        return cue;
    }
    if (score_.isBossRoom(now.room) && now.enemiesLeft) {
        fight_ = now.room;
        victory_ = false;
        cue.music = score_.bossThemeOf(now.room);
        return cue;
    }
    if (!fight_.empty() && fight_ == now.room) {
        // The boss has fallen.
        fight_.clear();
        victory_ = true;
    }
    if (victory_ && !now.pieceFinished) {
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
            if (room->objectAtIndex(i)->type == GAME_OBJECT_TYPE_ENEMY) {
                now.enemiesLeft = true;
                break;
            }
        }
    }
    return now;
}

void MusicDirector::update(const GameStateModel& model, bool dungeonComplete) {
    const Cue next = cue(momentOf(model, dungeonComplete, AudioManager::musicFinished()));
    if (started_ && next == last_) {
        return;
    }
    if (!started_ || next.music != last_.music || next.loop != last_.loop) {
        if (next.music.empty()) {
            AudioManager::fadeOutMusic();
        } else {
            AudioManager::crossfadeMusic(next.music, AudioManager::MUSIC_CROSSFADE_SECONDS,
                                         next.loop);
        }
    }
    if (!started_ || next.ambience != last_.ambience) {
        AudioManager::playAmbience(next.ambience);
    }
    last_ = next;
    started_ = true;
}

void playMenuMusic(const MusicScore& score) {
    const std::string now = AudioManager::currentMusic();
    if (score.menu.empty() || now == score.menu || (now == score.victory && !now.empty())) {
        return;
    }
    AudioManager::crossfadeMusic(score.menu);
}
