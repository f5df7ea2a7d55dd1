/*
 * Checks the reference counting of ResourceManager with fake loaders that need no real files. A
 * handler is registered per type with a load function, an unload function and a context pointer;
 * the manager passes that context back, so the fakes keep their counters in it. The tests
 * reference, add and release resources, then compare those counters with the manager's own counts.
 * The atlas functions call back into the manager while it is loading or unloading, which covers
 * nested calls.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/ResourceManager.h"

namespace {

// A resource type whose loads and unloads are counted per name; names listed in `failing`
// cannot be loaded.
struct FakeType {
    // Reading a missing name with [] inserts a zero, so an unload that did not happen compares
    // equal to 0.
    std::map<std::string, int> loads, unloads;
    // Owns the loaded strings. A std::map keeps its elements in place when others are inserted, so
    // the pointers handed out by load stay valid.
    std::map<std::string, std::string> resources;
    std::string failing;

    static void* load(const char* name, void* context) {
        auto* type = static_cast<FakeType*>(context);
        // Counted before the failure check, so failed attempts show up too.
        type->loads[name]++;
        if (type->failing == name) {
            return nullptr;
        }
        return &(type->resources[name] = name);
    }

    static void unload(void* resource, void* context) {
        auto* type = static_cast<FakeType*>(context);
        // The resource is a string holding its own name, which tells unload which counter to
        // raise.
        type->unloads[*static_cast<std::string*>(resource)]++;
    }
};

// An atlas that references its texture while loading and releases it when unloaded.
ResourceManager* atlasManager = nullptr;

void* loadAtlas(const char* name, void* context) {
    // One static string stands for the atlas, so a second atlas loaded at the same time would
    // overwrite the first.
    static std::string atlas;
    // Without its texture the atlas fails before it is counted, so there is nothing to undo.
    if (atlasManager->referenceResource("texture", "atlas.png") == nullptr) {
        return nullptr;
    }
    ++*static_cast<int*>(context);
    atlas = name;
    return &atlas;
}

void unloadAtlas(void*, void* context) {
    --*static_cast<int*>(context);
    // Gives back the one reference taken in loadAtlas, from inside the manager's own release of
    // the atlas.
    atlasManager->releaseResource("texture", "atlas.png");
}

}  // namespace

TEST(ResourceManager, ReferencesShareOneLoadAndTheLastReleaseUnloads) {
    ResourceManager manager;
    FakeType textures, ignored;
    manager.addTypeHandler("texture", FakeType::load, FakeType::unload, &textures);
    // The first handler of a type stays in force, so the counters of this second one must remain
    // empty.
    manager.addTypeHandler("texture", FakeType::load, FakeType::unload, &ignored);

    void* first = manager.referenceResource("texture", "textures/gem.json");
    void* second = manager.referenceResource("texture", "textures/gem.json");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(textures.loads["textures/gem.json"], 1);
    EXPECT_TRUE(ignored.loads.empty());
    EXPECT_EQ(manager.referenceCount("texture", "textures/gem.json"), 2u);

    manager.releaseResource("texture", "textures/gem.json");
    EXPECT_EQ(textures.unloads["textures/gem.json"], 0);
    manager.releaseResource("texture", "textures/gem.json");
    EXPECT_EQ(textures.unloads["textures/gem.json"], 1);
    EXPECT_EQ(manager.resourceCount(), 0u);
    // Releasing a resource that is already unloaded, or was not referenced at all, must not call
    // unload again.
    manager.releaseResource("texture", "textures/gem.json");
    manager.releaseResource("texture", "never/referenced");
    EXPECT_EQ(textures.unloads["textures/gem.json"], 1);

    // Loaded again after the unload.
    EXPECT_NE(manager.referenceResource("texture", "textures/gem.json"), nullptr);
    EXPECT_EQ(textures.loads["textures/gem.json"], 2);
}

TEST(ResourceManager, AFailedLoadIsRetriedOnTheNextReference) {
    ResourceManager manager;
    FakeType sounds;
    sounds.failing = "missing.ogg";
    manager.addTypeHandler("vorbis", FakeType::load, FakeType::unload, &sounds);
    EXPECT_EQ(manager.referenceResource("vorbis", "missing.ogg"), nullptr);
    // A failed load leaves no entry behind, which is why the next reference calls load again.
    EXPECT_EQ(manager.resourceCount(), 0u);
    sounds.failing.clear();
    EXPECT_NE(manager.referenceResource("vorbis", "missing.ogg"), nullptr);
    EXPECT_EQ(sounds.loads["missing.ogg"], 2);

    // Types without a handler or without a load function give nothing.
    EXPECT_EQ(manager.referenceResource("font", "font.json"), nullptr);
    manager.addTypeHandler("no_loader", nullptr, nullptr, nullptr);
    EXPECT_EQ(manager.referenceResource("no_loader", "x"), nullptr);
}

TEST(ResourceManager, AddedResourcesNeedAHandlerAndKeepTheFirst) {
    ResourceManager manager;
    FakeType images;
    std::string made = "made", other = "other";
    manager.addResource("png_flip", "a.png", &made);  // no handler yet: ignored
    EXPECT_EQ(manager.resourceCount(), 0u);
    manager.addTypeHandler("png_flip", FakeType::load, nullptr, &images);
    manager.addResource("png_flip", "a.png", &made);
    // The first add counts as one reference; this repeated add changes neither the pointer nor the
    // count. With the reference taken below, the count is 1 + 1 = 2.
    manager.addResource("png_flip", "a.png", &other);
    EXPECT_EQ(manager.referenceResource("png_flip", "a.png"), &made);
    EXPECT_EQ(manager.referenceCount("png_flip", "a.png"), 2u);
    EXPECT_TRUE(images.loads.empty());
    // Without an unload function the last release just forgets the resource.
    manager.releaseResource("png_flip", "a.png");
    manager.releaseResource("png_flip", "a.png");
    EXPECT_EQ(manager.resourceCount(), 0u);
}

TEST(ResourceManager, LoadersReferenceAndUnloadersReleaseTheirDependencies) {
    ResourceManager manager;
    atlasManager = &manager;
    FakeType textures, rooms;
    int atlasesLoaded = 0;
    manager.addTypeHandler("texture", FakeType::load, FakeType::unload, &textures);
    manager.addTypeHandler("texture_atlas", loadAtlas, unloadAtlas, &atlasesLoaded);
    manager.addTypeHandler("dungeonRoom", FakeType::load, FakeType::unload, &rooms);

    ASSERT_NE(manager.referenceResource("texture_atlas", "atlas.json"), nullptr);
    ASSERT_NE(manager.referenceResource("dungeonRoom", "room0.json"), nullptr);
    EXPECT_EQ(manager.referenceCount("texture", "atlas.png"), 1u);
    // The atlas, the texture it pulled in and the room.
    EXPECT_EQ(manager.resourceCount(), 3u);

    // Unloading the atlas releases the texture, which was recorded in front of the atlas; the
    // room recorded after both must stay untouched.
    manager.releaseResource("texture_atlas", "atlas.json");
    EXPECT_EQ(atlasesLoaded, 0);
    EXPECT_EQ(textures.unloads["atlas.png"], 1);
    EXPECT_EQ(manager.resourceCount(), 1u);
    EXPECT_EQ(manager.referenceCount("dungeonRoom", "room0.json"), 1u);
    EXPECT_EQ(rooms.unloads["room0.json"], 0);
    atlasManager = nullptr;
}
