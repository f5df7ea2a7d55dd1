#pragma once

// The common base of the tree's classes of objects (models, views, screens, audio, resources): it
// gives them a virtual destructor, so an object owned through a base-class pointer is destroyed
// whole. Classes are otherwise plain C++: constructors set an object up, a static `create`
// returns null where setting up can fail, and destructors release what it owns. A class that
// can be duplicated (the room objects) does so through a virtual `copy`; a copy never carries
// the source's event listeners but starts with an empty dispatcher.
class BurlObject {
  public:
    BurlObject() = default;
    BurlObject(const BurlObject&) = default;
    BurlObject& operator=(const BurlObject&) = default;
    virtual ~BurlObject() = default;
};
