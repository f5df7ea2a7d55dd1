// Every file behind a resource missing or corrupt in turn, loaded through the game session's
// resource manager from a copy of the shipped resources: each failure gives no resource and an
// error message, and a fresh session loads the repaired file again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/VorbisAudioStream.h"
#include "game/screens/GameSession.h"

namespace {

class ResourceFaultTest : public testing::Test {
  protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        previousHome_ = home ? home : "";
        previousFolder_ = std::filesystem::current_path();
        root_ = std::filesystem::temp_directory_path() /
                ("resource-faults-" + std::to_string(getpid()));
        std::filesystem::create_directories(root_ / "home" / ".config");
        std::filesystem::copy(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources",
                              root_ / "Resources", std::filesystem::copy_options::recursive);
        setenv("HOME", (root_ / "home").c_str(), 1);
        std::filesystem::current_path(root_ / "Resources");
    }
    void TearDown() override {
        std::filesystem::current_path(previousFolder_);
        setenv("HOME", previousHome_.c_str(), 1);
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path root_;
    std::filesystem::path previousFolder_;
    std::string previousHome_;
};

std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeWhole(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// Music is not a resource: the mixer streams it straight from its file.
bool loads(GameSession& session, const std::string& type, const char* name) {
    if (type == "music") {
        return VorbisAudioStream::createWithFile(name) != nullptr;
    }
    return session.resourceManager->referenceResource(type, name) != nullptr;
}

}  // namespace

TEST_F(ResourceFaultTest, EachMissingOrCorruptFileFailsItsResourceWithAMessage) {
    // The resource referenced, one file it is made from, and whether the message names that file.
    const struct {
        const char* type;
        const char* name;
        const char* file;
        bool namedOnCorruption;
    } cases[] = {
        {"bitmapfont", "font.json", "font.json", true},
        {"bitmapfont", "font.json", "fonts/font_atlas.json", true},
        {"bitmapfont", "font.json", "fonts/font_texture.json", true},
        {"bitmapfont", "font.json", "fonts/font.png", true},
        {"texture_atlas", "tiles/keep.json", "tiles/keep_texture.json", true},
        {"texture", "textures/gem.json", "textures/gem.png", true},
        {"dungeon", "dungeons/dungeon0/dungeon0.json", "dungeons/dungeon0/dungeon0.json", true},
        {"dungeonRoom", "dungeons/dungeon0/armory.json", "dungeons/dungeon0/armory.json", true},
        {"dungeonRoom", "dungeons/dungeon0/armory.json", "dungeons/dungeon0/armory.png", true},
        {"dungeonRoom", "dungeons/dungeon0/armory.json", "dungeons/dungeon0/tiles.json", true},
        {"vorbis", "sounds/plunk.ogg", "sounds/plunk.ogg", true},
        {"music", "music/keep.ogg", "music/keep.ogg", true},
    };
    for (const auto& fault : cases) {
        std::string original = readWhole(fault.file);
        ASSERT_GT(original.size(), 24u) << fault.file;
        for (bool missing : {true, false}) {
            SCOPED_TRACE(std::string(fault.file) + (missing ? " missing" : " corrupt"));
            if (missing) {
                std::filesystem::remove(fault.file);
            } else {
                // Cut short inside its header: no format reads anything whole from it.
                writeWhole(fault.file, original.substr(0, 24));
            }
            auto session = GameSession::create();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(loads(*session, fault.type, fault.name));
            std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_NE(errors.find("Error: "), std::string::npos) << errors;
            if (missing || fault.namedOnCorruption) {
                EXPECT_NE(errors.find(fault.file), std::string::npos) << errors;
            }
            writeWhole(fault.file, original);
        }
    }
    // With every file back, what needs no drawing context loads again.
    auto session = GameSession::create();
    for (const char* room : {"dungeons/dungeon0/dungeon0.json"}) {
        EXPECT_NE(session->resourceManager->referenceResource("dungeon", room), nullptr);
        session->resourceManager->releaseResource("dungeon", room);
    }
}
