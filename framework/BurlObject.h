#pragma once

// The root of every class in the game.
//
// Classes are ordinary C++ classes with virtual member functions declared in the order of their
// operation slots. Construction replaces the init/create pairs (a factory `create` returns nullptr
// where initialisation can fail), destruction replaces dispose (members and base classes are
// released in the right order by the language), and copies are made through a virtual `copy`
// that never carries the source's listeners: each copy starts with an empty event dispatcher.
class BurlObject {
  public:
    BurlObject() = default;
    BurlObject(const BurlObject&) = default;
    BurlObject& operator=(const BurlObject&) = default;
    virtual ~BurlObject() = default;
};
