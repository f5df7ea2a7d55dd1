/*
 * Keeps two flat lists, type handlers and loaded records, and searches both from the front by text
 * comparison. A reference either raises the count of an existing record or runs the type's loader
 * and appends a new record; a release lowers the count and, at zero, removes the record and then
 * runs the unloader. Loaders and unloaders may call back into the manager, so the order of list
 * changes around those calls matters.
 */
#include "framework/ResourceManager.h"

namespace {

// The largest size_t, which no index into resources_ can reach.
constexpr size_t NOT_FOUND = SIZE_MAX;

}  // namespace

std::unique_ptr<ResourceManager> ResourceManager::create() {
    return std::make_unique<ResourceManager>();
}

// The result points into typeHandlers_, so it may dangle once another handler is appended.
const ResourceManager::TypeHandler* ResourceManager::findHandler(std::string_view typeName) const {
    for (const TypeHandler& handler : typeHandlers_) {
        if (handler.typeName == typeName) {
            return &handler;
        }
    }
    return nullptr;
}

size_t ResourceManager::findRecord(std::string_view typeName, std::string_view resourceName) const {
    for (size_t index = 0; index < resources_.size(); index++) {
        if (resources_[index].typeName == typeName &&
            resources_[index].resourceName == resourceName) {
            return index;
        }
    }
    return NOT_FOUND;
}

void ResourceManager::addTypeHandler(std::string_view typeName, LoadFunction load,
                                     UnloadFunction unload, void* context) {
    if (findHandler(typeName) == nullptr) {
        typeHandlers_.push_back({std::string(typeName), load, unload, context});
    }
}

void ResourceManager::addResource(std::string_view typeName, std::string_view resourceName,
                                  void* resource) {
    if (findHandler(typeName) == nullptr || findRecord(typeName, resourceName) != NOT_FOUND) {
        return;
    }
    // The count of 1 belongs to the caller: one matching releaseResource with no other references
    // outstanding passes the resource to the type's unloader.
    resources_.push_back({std::string(typeName), std::string(resourceName), resource, 1});
}

void* ResourceManager::referenceResource(std::string_view typeName, std::string_view resourceName) {
    size_t index = findRecord(typeName, resourceName);
    if (index != NOT_FOUND) {
        resources_[index].referenceCount++;
        return resources_[index].resource;
    }
    const TypeHandler* handler = findHandler(typeName);
    if (handler == nullptr || handler->load == nullptr) {
        return nullptr;
    }
    // The loader may reference its dependencies, which appends records (and could register
    // handlers): keep nothing that points into the lists across the call.
    LoadFunction load = handler->load;
    void* context = handler->context;
    // A string_view need not end in a zero, while the loader takes a C string. The copy supplies
    // the terminator and later becomes the record's name.
    std::string name(resourceName);
    void* resource = load(name.c_str(), context);
    if (resource == nullptr) {
        return nullptr;
    }
    // The record is appended only after the loader returns, so dependencies loaded by it for the
    // first time stand earlier in the list.
    resources_.push_back({std::string(typeName), std::move(name), resource, 1});
    return resource;
}

void ResourceManager::releaseResource(std::string_view typeName, std::string_view resourceName) {
    size_t index = findRecord(typeName, resourceName);
    if (index == NOT_FOUND) {
        return;
    }
    // A count of 2 drops to 1 and the resource stays; a count of 1 drops to 0 and the code goes on
    // to unload.
    if (--resources_[index].referenceCount > 0) {
        return;
    }
    // The record leaves the list before the unloader runs: an unloader releases the resource's
    // dependencies, which may remove records in front of this one.
    void* resource = resources_[index].resource;
    resources_.erase(resources_.begin() + static_cast<ptrdiff_t>(index));
    const TypeHandler* handler = findHandler(typeName);
    // Without an unloader the record is still gone, and the resource itself is left untouched.
    if (handler != nullptr && handler->unload != nullptr) {
        UnloadFunction unload = handler->unload;
        unload(resource, handler->context);
    }
}

uint32_t ResourceManager::referenceCount(std::string_view typeName,
                                         std::string_view resourceName) const {
    size_t index = findRecord(typeName, resourceName);
    return index != NOT_FOUND ? resources_[index].referenceCount : 0;
}
