#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/DescriptorReserve.h"
#include "tests/support/DescriptorLimit.h"
#include "tests/support/Instances.h"
#include "ui/Sounds.h"

namespace {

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
        QString file;
        bool isFile;
        std::string name;
    };
    const SoundCase cases[] = {
        {"newMsg.wav", true, inWorkingDirectory},
        {QString::fromStdString(inWorkingDirectory), true, inWorkingDirectory},
        {"newClient.wav", true, inDataFolder},
        {"lostClient.wav", false, "bell"},
        {"folder.wav", false, "bell"},
        {"dataFolder.wav", false, "bell"},
        {"", false, "bell"},
        {QString(), false, "bell"},
    };
    for (const SoundCase& c : cases) {
        const Sounds::Choice choice = Sounds::Choose(c.file, QString::fromStdString(data.string()));
        const std::string label = c.file.isNull() ? "(null)" : c.file.toStdString();
        EXPECT_EQ(choice.isFile, c.isFile) << label;
        EXPECT_EQ(choice.name.toStdString(), c.name) << label;
    }
}

// Each sound at most once per interval, counted from the last time it was
// let through; other sounds are not held back by it.
TEST(SoundTest, GateLetsEachSoundThroughOncePerInterval) {
    using Clock = Sounds::Gate::Clock;
    const Clock::time_point start{};
    constexpr auto kInterval = Sounds::Gate::kInterval;
    struct GateCase {
        const char* sound;
        Clock::duration at;
        bool admitted;
    };
    const GateCase cases[] = {
        {"newMsg.wav", Clock::duration::zero(), true},
        {"newMsg.wav", Clock::duration::zero(), false},
        {"newClient.wav", std::chrono::milliseconds(1), true},
        {"newMsg.wav", kInterval - std::chrono::milliseconds(1), false},
        {"newMsg.wav", kInterval, true},
        {"newMsg.wav", kInterval + kInterval / 2, false},
        {"newClient.wav", kInterval, false},
        {"newClient.wav", kInterval + std::chrono::milliseconds(1), true},
        {"newMsg.wav", 2 * kInterval, true},
    };
    Sounds::Gate gate;
    for (const GateCase& c : cases) {
        EXPECT_EQ(gate.Admit(c.sound, start + c.at), c.admitted)
            << c.sound << " at "
            << std::chrono::duration_cast<std::chrono::milliseconds>(c.at).count() << " ms";
    }
}

// A storm of requests plays once; a sound asked for while the process is
// inside its descriptor reserve is not played at all.
TEST(SoundTest, StormsPlayOnceAndNothingPlaysInsideTheDescriptorReserve) {
    std::vector<QString> played;
    Sounds::Player player([&](const Sounds::Choice& choice) { played.push_back(choice.name); });
    for (int i = 0; i < 500; ++i) player.Play(QStringLiteral("storm.wav"));
    EXPECT_EQ(played, std::vector<QString>{"bell"});
    {
        DescriptorLimit limit(DescriptorReserve::Reserved() / 2);
        player.Play(QStringLiteral("atTheLimit.wav"));
    }
    EXPECT_EQ(played.size(), 1u) << "a sound played inside the descriptor reserve";
    player.Play(QStringLiteral("afterTheLimit.wav"));
    EXPECT_EQ(played.size(), 2u);
}

}  // namespace
