/*
 * Screens and the named moves between them are registered first; setScreen and transition then
 * both go through switchTo, which changes the current screen and stores the outcome.
 */
#include "framework/ScreenManager.h"

#include <algorithm>
#include <utility>

std::unique_ptr<ScreenManager> ScreenManager::create() {
    return std::make_unique<ScreenManager>();
}

bool ScreenManager::contains(const Screen* screen) const {
    return std::find(screens_.begin(), screens_.end(), screen) != screens_.end();
}

void ScreenManager::addScreen(Screen* screen) {
    if (screen == nullptr || contains(screen)) {
        return;
    }
    screens_.push_back(screen);
    screen->screenManager_ = this;
}

void ScreenManager::addTransition(Screen* from, Screen* to, std::string_view name) {
    // Both ends must have been added already, which also rules out null, as addScreen refuses it.
    if (from == to || !contains(from) || !contains(to)) {
        return;
    }
    for (const Transition& transition : transitions_) {
        if (transition.from == from && transition.name == name) {
            return;
        }
    }
    transitions_.push_back({from, to, std::string(name)});
}

void ScreenManager::switchTo(Screen* screen, std::any outcome) {
    if (currentScreen_ != nullptr) {
        currentScreen_->deactivate();
    }
    currentScreen_ = screen;
    // Stored before activate runs, so the outcome is in place when the new screen starts.
    handedOn_ = std::move(outcome);
    currentScreen_->activate();
}

void ScreenManager::setScreen(Screen* screen, std::any outcome) {
    if (contains(screen)) {
        switchTo(screen, std::move(outcome));
    }
}

void ScreenManager::transition(std::string_view name, std::any outcome) {
    for (const Transition& transition : transitions_) {
        if (transition.from == currentScreen_ && transition.name == name) {
            switchTo(transition.to, std::move(outcome));
            // Stops the search, since currentScreen_ has changed: with "next" from A to B and then
            // from B to C, going on would end at C.
            return;
        }
    }
}
