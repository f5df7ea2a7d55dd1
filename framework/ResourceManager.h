#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BurlObject.h"

// A reference-counted cache of loaded resources (images, textures, atlases, fonts, dungeons,
// rooms, sounds), keyed by a type name and a resource name, both compared as texts. Loading
// and unloading are left to one handler per type. Every user references a resource when it
// starts to need it and releases it when it stops: the first reference loads it, later ones
// share it, the last release unloads it. Loaders may reference the resources they depend on,
// and unloaders release them again.
class ResourceManager : public BurlObject {
  public:
    // Turns a resource name (normally a path relative to the resource folder) into a resource,
    // or null when it cannot; loaders report their own failures.
    using LoadFunction = void* (*)(const char* resourceName, void* context);
    using UnloadFunction = void (*)(void* resource, void* context);

    static std::unique_ptr<ResourceManager> create();

    ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    // Forgets handlers and records; resources still loaded are not unloaded.
    ~ResourceManager() override = default;

    // Registers the handler of a type; the first registration of a type name wins. `unload`
    // may be null.
    virtual void addTypeHandler(std::string_view typeName, LoadFunction load, UnloadFunction unload,
                                void* context);

    // Registers a resource made elsewhere with one reference, when its type has a handler and
    // the names are not taken yet.
    virtual void addResource(std::string_view typeName, std::string_view resourceName,
                             void* resource);

    // The resource, loaded on its first reference; null when its type has no handler (or no
    // load function) or the load failed. A failed load is not remembered: the next reference
    // tries again.
    virtual void* referenceResource(std::string_view typeName, std::string_view resourceName);

    // Gives one reference back; the last one unloads the resource. Releasing a resource that
    // is not loaded does nothing.
    virtual void releaseResource(std::string_view typeName, std::string_view resourceName);

    // Typed reference: referenceResource<GLTexture>("texture", "textures/gem.json").
    template <class Resource>
    Resource* referenceResource(std::string_view typeName, std::string_view resourceName) {
        return static_cast<Resource*>(referenceResource(typeName, resourceName));
    }

    // The current reference count of a resource; 0 when it is not loaded.
    uint32_t referenceCount(std::string_view typeName, std::string_view resourceName) const;
    size_t resourceCount() const { return resources_.size(); }

  private:
    struct TypeHandler {
        std::string typeName;
        LoadFunction load;
        UnloadFunction unload;
        void* context;
    };
    struct ResourceRecord {
        std::string typeName;
        std::string resourceName;
        void* resource;
        uint32_t referenceCount;
    };

    const TypeHandler* findHandler(std::string_view typeName) const;
    size_t findRecord(std::string_view typeName, std::string_view resourceName) const;

    std::vector<TypeHandler> typeHandlers_;
    std::vector<ResourceRecord> resources_;
};
