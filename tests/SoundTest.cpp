#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "tests/support/Instances.h"

namespace {

TEST(SoundTest, HookGetsTheFileNamesInsteadOfPlaying) {
    std::vector<CString> played;
    AfxSetSoundHook([&](const CString& file) { played.push_back(file); });
    EXPECT_TRUE(sndPlaySoundA("newClient.wav", SND_ASYNC));
    EXPECT_TRUE(sndPlaySoundA("missing.wav", SND_ASYNC));
    AfxSetSoundHook(nullptr);
    EXPECT_EQ(played, (std::vector<CString>{"newClient.wav", "missing.wav"}));
}

// Files are named relative to the working directory; what cannot be read
// as a file plays the bell.
TEST(SoundTest, ReadableFilesPlayAndEverythingElseRingsTheBell) {
    const SettingsDirectory directory("");
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directories(here / "folder.wav");
    std::ofstream(here / "newMsg.wav") << "RIFF";

    const std::string absolute = (here / "newMsg.wav").string();
    struct SoundCase {
        const char* file;
        bool isFile;
        std::string name;
    };
    const SoundCase cases[] = {
        {"newMsg.wav", true, absolute},
        {absolute.c_str(), true, absolute},
        {"lostClient.wav", false, "bell"},
        {"folder.wav", false, "bell"},
        {"", false, "bell"},
        {nullptr, false, "bell"},
    };
    for (const SoundCase& c : cases) {
        const SoundChoice choice = ChooseSound(c.file);
        const char* label = c.file == nullptr ? "(null)" : c.file;
        EXPECT_EQ(choice.isFile, c.isFile) << label;
        EXPECT_EQ(choice.name, c.name) << label;
    }
    // Without a sound service the call still returns at once and reports nothing.
    EXPECT_TRUE(sndPlaySoundA("lostClient.wav", SND_ASYNC));
}

}  // namespace
