#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "input/InputController.h"
#include "input/InputSession.h"

// The playback applied its session's last record (or, for a session without records, took its
// first step); no data.
inline const Atom INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE =
    Atom::fromString("INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE");

// Feeds a recorded session back into a controller step by step. The owner calls step at the start
// of every simulation step; a record written while the recorder counted step F is applied at
// the start of step F. INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE is dispatched once, in the step that
// applies the last record (or the first step when there are none).
class InputPlayback : public BurlObject {
  public:
    // Neither the controller nor the session is owned.
    InputPlayback(InputController* controller, const InputSession* session);

    void step();
    // Back to the start; no action is released.
    void rewind();
    // Releases in the controller every action the playback holds down. A session cut short, or
    // one whose player left the game with a key held, would otherwise leave that action held
    // for whoever plays next, and its next press would do nothing.
    void releaseHeldActions();

    // Moves over the first `steps` steps as step() would, without telling the controller: the
    // actions the records leave held are marked held in the playback and, silently, in the
    // controller. For a game restored at that step, which goes on from there.
    void skipSteps(uint32_t steps);

    bool isComplete() const { return session == nullptr || eventIndex >= session->events.size(); }

    EventDispatcher eventDispatcher;
    InputController* controller;
    const InputSession* session;
    uint32_t stepIndex = 0;
    uint32_t lastEventStep = 0;
    uint32_t eventIndex = 0;
    std::vector<bool> actionStates;

  private:
    bool completionDispatched_ = false;
};
