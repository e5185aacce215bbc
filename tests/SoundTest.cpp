#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/Sound.h"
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

// Files are named relative to the working directory; a name that is not
// there is looked up in the data folder; what cannot be read as a file in
// either plays the bell.
TEST(SoundTest, FilesComeFromTheWorkingDirectoryThenTheDataFolderElseTheBell) {
    const SettingsDirectory directory("");
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path data = here / "data";
    std::filesystem::create_directories(here / "folder.wav");
    std::filesystem::create_directories(data / "dataFolder.wav");
    std::ofstream(here / "newMsg.wav") << "RIFF";
    std::ofstream(data / "newMsg.wav") << "RIFF";
    std::ofstream(data / "newClient.wav") << "RIFF";

    const std::string inWorkingDirectory = (here / "newMsg.wav").string();
    const std::string inDataFolder = (data / "newClient.wav").string();
    struct SoundCase {
        const char* file;
        bool isFile;
        std::string name;
    };
    const SoundCase cases[] = {
        {"newMsg.wav", true, inWorkingDirectory},
        {inWorkingDirectory.c_str(), true, inWorkingDirectory},
        {"newClient.wav", true, inDataFolder},
        {"lostClient.wav", false, "bell"},
        {"folder.wav", false, "bell"},
        {"dataFolder.wav", false, "bell"},
        {"", false, "bell"},
        {nullptr, false, "bell"},
    };
    for (const SoundCase& c : cases) {
        const SoundChoice choice = ChooseSound(c.file, data.string());
        const char* label = c.file == nullptr ? "(null)" : c.file;
        EXPECT_EQ(choice.isFile, c.isFile) << label;
        EXPECT_EQ(choice.name, c.name) << label;
    }
    // Without a sound service the call still returns at once and reports nothing.
    EXPECT_TRUE(sndPlaySoundA("lostClient.wav", SND_ASYNC));
}

}  // namespace
