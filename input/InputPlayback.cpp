/*
 * Replays a session's toggle records into a controller by counting steps. A record falls due once
 * its delta has passed since the record before it, and actionStates, one flag per session action,
 * decides whether it presses or releases. step and skipSteps share these counters, so normal
 * stepping can go on after a skip.
 */
#include "input/InputPlayback.h"

InputPlayback::InputPlayback(InputController* controller, const InputSession* session)
    : controller(controller), session(session) {
    if (session != nullptr) {
        actionStates.assign(session->actions.size(), false);
    }
}

void InputPlayback::step() {
    if (session != nullptr) {
        if (session->events.empty() && !completionDispatched_) {
            completionDispatched_ = true;
            eventDispatcher.dispatchEvent(INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE);
        }
        while (eventIndex < session->events.size() &&
               stepIndex - lastEventStep >= session->events[eventIndex].stepDelta) {
            uint32_t actionIndex = session->events[eventIndex].actionIndex;
            Atom action = session->actions[actionIndex];
            if (actionStates[actionIndex]) {
                actionStates[actionIndex] = false;
                controller->releaseAction(action);
            } else {
                actionStates[actionIndex] = true;
                controller->triggerAction(action);
            }
            eventIndex++;
            // A following record with delta 0 is applied in this same step; after a record at step
            // 5, a delta of 3 falls due at step 8.
            lastEventStep = stepIndex;
            if (eventIndex == session->events.size()) {
                eventDispatcher.dispatchEvent(INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE);
            }
        }
    }
    stepIndex++;
}

// This forgets which actions are held, so releaseHeldActions can release them only when it is
// called first.
void InputPlayback::rewind() {
    stepIndex = 0;
    lastEventStep = 0;
    eventIndex = 0;
    completionDispatched_ = false;
    actionStates.assign(actionStates.size(), false);
}

void InputPlayback::releaseHeldActions() {
    if (session == nullptr) {
        return;
    }
    for (size_t index = 0; index < actionStates.size(); index++) {
        if (actionStates[index]) {
            actionStates[index] = false;
            controller->releaseAction(session->actions[index]);
        }
    }
}

void InputPlayback::skipSteps(uint32_t steps) {
    if (session == nullptr) {
        stepIndex += steps;
        return;
    }
    // Records due before end are applied and one due at end is left for step: from step 0,
    // skipping 10 covers steps 0 to 9. The loop's last test stops at a sum that wraps past 32
    // bits.
    const uint32_t end = stepIndex + steps;
    while (eventIndex < session->events.size() &&
           lastEventStep + session->events[eventIndex].stepDelta < end &&
           lastEventStep + session->events[eventIndex].stepDelta >= lastEventStep) {
        lastEventStep += session->events[eventIndex].stepDelta;
        const uint32_t actionIndex = session->events[eventIndex].actionIndex;
        actionStates[actionIndex] = !actionStates[actionIndex];
        eventIndex++;
    }
    stepIndex = end;
    // A session without records would have announced completion in its first step, so skipping at
    // least one step counts as having done so.
    if (steps > 0 && eventIndex == session->events.size()) {
        completionDispatched_ = true;
    }
    for (size_t index = 0; index < actionStates.size(); index++) {
        // The lookup goes by action because the controller may order its actions differently from
        // the session; one it lacks is passed over.
        const int controllerIndex = controller->actionIndex(session->actions[index]);
        if (controllerIndex >= 0) {
            controller->actions[static_cast<size_t>(controllerIndex)].triggered =
                actionStates[index];
        }
    }
}
