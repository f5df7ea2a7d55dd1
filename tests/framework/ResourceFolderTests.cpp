#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/ResourceFolder.h"

namespace {

constexpr const char* DUNGEON = "dungeons/dungeon0/dungeon0.json";

// A scratch tree: <root>/work (the working directory), <root>/custom, <root>/prefix/bin/game and
// <root>/prefix/share/driftmoor/Resources. Only the folders named in `withContent` hold the
// dungeon; the others exist but are empty.
class ResourceFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("resource_folder_" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        for (const char* folder :
             {"work/Resources", "custom", "prefix/bin", "prefix/share/driftmoor/Resources"}) {
            std::filesystem::create_directories(root_ / folder);
        }
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void addContent(const std::string& folder) {
        std::filesystem::path file = root_ / folder / DUNGEON;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "{}";
    }

    ResourceFolder::Lookup find(const char* environmentValue) {
        return ResourceFolder::find(DUNGEON, environmentValue, root_ / "work",
                                    root_ / "prefix/bin/game");
    }

    std::filesystem::path root_;
};

// The first place that holds the dungeon wins: $DRIFTMOOR_DATA, then ./Resources, then the data
// folder of the install the program sits in.
TEST_F(ResourceFolderTest, TakesTheFirstPlaceThatHoldsTheDungeon) {
    const std::string custom = (root_ / "custom").string();
    struct Case {
        std::vector<std::string> withContent;
        const char* environmentValue;
        std::string expected;
        bool warns;
    };
    const Case cases[] = {
        {{"custom", "work/Resources", "prefix/share/driftmoor/Resources"},
         custom.c_str(),
         "custom",
         false},
        {{"custom", "work/Resources"}, "../custom", "custom", false},
        {{"work/Resources", "prefix/share/driftmoor/Resources"}, nullptr, "work/Resources", false},
        {{"work/Resources"}, "", "work/Resources", false},
        {{"prefix/share/driftmoor/Resources"}, nullptr, "prefix/share/driftmoor/Resources", false},
        // A folder named in the environment that holds no dungeon is passed over, with a warning.
        {{"prefix/share/driftmoor/Resources"},
         custom.c_str(),
         "prefix/share/driftmoor/Resources",
         true},
    };
    for (const Case& testCase : cases) {
        TearDown();
        SetUp();
        for (const std::string& folder : testCase.withContent) {
            addContent(folder);
        }
        ResourceFolder::Lookup lookup = find(testCase.environmentValue);
        ASSERT_TRUE(lookup.found()) << testCase.expected;
        EXPECT_EQ(lookup.folder, root_ / testCase.expected);
        EXPECT_EQ(!lookup.warning.empty(), testCase.warns) << lookup.warning;
        if (testCase.warns) {
            EXPECT_EQ(lookup.warning, "Warning: $DRIFTMOOR_DATA (" + custom + ") holds no " +
                                          DUNGEON + "; using " + lookup.folder.string());
        }
    }
}

TEST_F(ResourceFolderTest, WithoutTheDungeonAnywhereOneLineNamesEveryPlace) {
    // A file of the dungeon's name that is a folder does not count.
    std::filesystem::create_directories(root_ / "work/Resources" / DUNGEON);
    const std::string work = (root_ / "work/Resources").string();
    const std::string installed = (root_ / "prefix/share/driftmoor/Resources").string();

    ResourceFolder::Lookup lookup = find(nullptr);
    EXPECT_FALSE(lookup.found());
    EXPECT_EQ(lookup.notFoundMessage(),
              "Error: Couldn't find the game's content (" + std::string(DUNGEON) +
                  ") in $DRIFTMOOR_DATA (not set), " + work + " or " + installed);

    lookup = find("../custom");
    EXPECT_FALSE(lookup.found());
    EXPECT_EQ(lookup.lookedIn,
              (std::vector<std::string>{"$DRIFTMOOR_DATA (" + (root_ / "custom").string() + ")",
                                        work, installed}));
    EXPECT_EQ(lookup.notFoundMessage().find('\n'), std::string::npos);

    // Without the program's own location there is no installed folder to look in.
    lookup = ResourceFolder::find(DUNGEON, nullptr, root_ / "work", {});
    EXPECT_EQ(lookup.lookedIn.size(), 2u);
}

TEST(ResourceFolder, InstalledFolderIsBesideTheProgramsFolder) {
    EXPECT_EQ(ResourceFolder::installedFolder("/usr/bin/driftmoor"),
              "/usr/share/driftmoor/Resources");
    EXPECT_EQ(ResourceFolder::installedFolder("/tmp/root/opt/game/bin/driftmoor-replay"),
              "/tmp/root/opt/game/share/driftmoor/Resources");
}

}  // namespace
