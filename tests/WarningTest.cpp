#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/StartupFailure.h"
#include "tests/support/EventLoop.h"
#include "tests/support/IPv4Address.h"
#include "tests/support/Instances.h"
#include "tests/support/MessageBoxes.h"
#include "ui/Sounds.h"
#include "ui/Warning.h"

namespace {

// The real box: a warning with OK, captioned "Kestrova" as the windows are
// titled (not with the application's name, which the test's main gives as the
// program's executable is named), modal over the contact window; timers run
// and contacts come while it waits.
TEST(WarningTest, IsAWarningOverTheContactWindowWhileEventsGoOn) {
    SendSoundsTo([](const QString&) {});
    const SettingsDirectory settings(std::to_string(FreeLoopbackPort()) + " 2 1 127.0.0.\n");
    Instance instance("127.0.0.2");
    ASSERT_FALSE(instance.StartFailure().has_value());
    ContactWindow& window = instance.Window();

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(peer, 0);
    const sockaddr_in from = IPv4Address("127.0.0.3", 0);
    ASSERT_EQ(bind(peer, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
    bool connectStarted = false;

    QPointer<QMessageBox> seen;
    bool answeredWhileEventsWent = false;
    const BoxWatcher watcher(
        [&] {
            if (!connectStarted) {
                connectStarted = true;
                const sockaddr_in address = IPv4Address("127.0.0.2", window.ListeningPort());
                connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            }
            return ticks >= 3 && window.Contacts().Count() == 1;
        },
        [&](QMessageBox& box) {
            seen = &box;
            answeredWhileEventsWent = ticks >= 3 && window.Contacts().Count() == 1;
            EXPECT_EQ(box.text(), "Failed to create a client socket, will not ping the rest");
            EXPECT_EQ(box.windowTitle(), "Kestrova");
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
            EXPECT_EQ(box.parentWidget(), &window);
            EXPECT_EQ(box.windowModality(), Qt::WindowModal);
            box.button(QMessageBox::Ok)->click();
        });
    ShowWarning(&window,
                QStringLiteral("Failed to create a client socket, will not ping the rest"));
    EXPECT_TRUE(answeredWhileEventsWent);
    EXPECT_TRUE(seen == nullptr) << "the box is gone once answered";
    EXPECT_EQ(instance.ContactLines(), std::vector<std::string>{"127.0.0.3"});
    close(peer);
    SendSoundsTo(nullptr);
}

// A box without an owner is a window of its own; one whose owner goes while
// it waits goes with it, and the call returns.
TEST(WarningTest, ReturnsWhenTheOwnerGoesWhileTheBoxWaits) {
    auto owner = std::make_unique<QWidget>();
    owner->show();
    QPointer<QMessageBox> seen;
    const BoxWatcher watcher([] { return true; },
                             [&](QMessageBox& box) {
                                 seen = &box;
                                 EXPECT_EQ(box.parentWidget(), owner.get());
                                 owner.reset();
                             });
    ShowWarning(owner.get(), QStringLiteral("Failed to init connect for certain client socket"));
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(seen == nullptr);

    const BoxWatcher ownerless([] { return true; },
                               [&](QMessageBox& box) {
                                   seen = &box;
                                   EXPECT_EQ(box.parentWidget(), nullptr);
                                   EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
                                   box.button(QMessageBox::Ok)->click();
                               });
    ShowWarning(nullptr, QStringLiteral("setting.Kestrova is missing"));
    EXPECT_TRUE(seen == nullptr);
}

struct EndingAnswer {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    bool ending;
};

class EndingQuestionTest : public testing::TestWithParam<EndingAnswer> {};

QAbstractButton* ButtonTitled(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// The question before the program ends with messages unread: captioned
// "Kestrova", modal over the shown contact window, saying so to a screen
// reader too, with Quit and Keep running, which has the keyboard and is the
// default. Only Quit ends; Enter, Escape and the close box keep running.
TEST_P(EndingQuestionTest, OnlyQuitEnds) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(RunEventsUntil([&] { return owner.isVisible(); }));
    QPointer<QMessageBox> seen;
    bool asked = false;
    const BoxWatcher watcher(
        [] { return true; },
        [&](QMessageBox& box) {
            seen = &box;
            asked = true;
            EXPECT_EQ(box.windowTitle(), "Kestrova");
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            EXPECT_EQ(box.parentWidget(), &owner);
            EXPECT_EQ(box.windowModality(), Qt::WindowModal);
            const QString text = QStringLiteral(
                "Messages wait unread in one conversation. Quitting Kestrova closes every "
                "conversation. Quit anyway?");
            EXPECT_EQ(box.text(), text);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
            EXPECT_EQ(accessible->text(QAccessible::Name), "Kestrova");
            EXPECT_EQ(accessible->text(QAccessible::Description), text);
            ASSERT_EQ(box.buttons().size(), 2);
            QAbstractButton* keep = ButtonTitled(box, QStringLiteral("&Keep running"));
            ASSERT_NE(ButtonTitled(box, QStringLiteral("&Quit")), nullptr);
            ASSERT_NE(keep, nullptr);
            EXPECT_EQ(box.defaultButton(), keep);
            EXPECT_EQ(box.escapeButton(), keep);
            EXPECT_TRUE(RunEventsUntil([&] { return QApplication::focusWidget() == keep; }));
            GetParam().answer(box);
        });
    EXPECT_EQ(ConfirmEndingWithUnread(&owner, 1), GetParam().ending);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(seen == nullptr) << "the box is gone once answered";
}

// A key as the user presses it: to the widget that has the keyboard.
std::function<void(QMessageBox&)> Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    return [key, modifiers](QMessageBox&) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
}

const EndingAnswer kEndingAnswers[] = {
    {"Enter", Press(Qt::Key_Return), false},
    {"KeypadEnter", Press(Qt::Key_Enter, Qt::KeypadModifier), false},
    {"Escape", Press(Qt::Key_Escape), false},
    {"AltK", Press(Qt::Key_K, Qt::AltModifier), false},
    {"CloseBox", [](QMessageBox& box) { box.close(); }, false},
    {"AltQ", Press(Qt::Key_Q, Qt::AltModifier), true},
    {"QuitClicked", [](QMessageBox& box) { ButtonTitled(box, QStringLiteral("&Quit"))->click(); },
     true},
    {"TabToQuitAndSpace",
     [](QMessageBox& box) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         ASSERT_EQ(QApplication::focusWidget(), ButtonTitled(box, QStringLiteral("&Quit")));
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Answers, EndingQuestionTest, testing::ValuesIn(kEndingAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// The count of conversations is told in words for one; asked again while
// the box asks (from the tray's menu), no second box opens and the second
// call answers at once, the first one as the user chooses.
TEST(EndingQuestionTest, SaysHowManyConversationsAndAsksOnceAtATime) {
    int boxes = 0;
    bool askedAgain = true;
    const BoxWatcher watcher(
        [] { return true; },
        [&](QMessageBox& box) {
            EXPECT_EQ(box.parentWidget(), nullptr);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            EXPECT_TRUE(box.text().startsWith("Messages wait unread in 3 conversations."))
                << box.text().toStdString();
            askedAgain = ConfirmEndingWithUnread(nullptr, 3);
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox*>(widget) != nullptr) ++boxes;
            }
            ButtonTitled(box, QStringLiteral("&Quit"))->click();
        });
    EXPECT_TRUE(ConfirmEndingWithUnread(nullptr, 3));
    EXPECT_FALSE(askedAgain);
    EXPECT_EQ(boxes, 1);
}

// Within two pixels: the placement keeps a pixel free for a window manager's
// border, and halves round.
bool IsNear(const QPoint& a, const QPoint& b) {
    return (a - b).manhattanLength() <= 2;
}

std::string Shown(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

enum class Owner { Shown, Hidden, None };

void PrintTo(Owner owner, std::ostream* out) {
    *out << (owner == Owner::Shown ? "Shown" : owner == Owner::Hidden ? "Hidden" : "None");
}

class WarningPlacementTest : public testing::TestWithParam<Owner> {};

// The box opens centred over its owner while that is shown, and in the middle
// of the screen when the owner is hidden (as the contact window is in the
// tray) or there is none, with the size it takes as it shows.
TEST_P(WarningPlacementTest, OpensCentredOverTheShownOwnerElseOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // An owner off the middle of the screen, with room around it for the box.
    QWidget owner;
    QRect ownerRect(QPoint(), area.size() / 3);
    ownerRect.moveCenter(area.center() + QPoint(area.width(), area.height()) / 10);
    owner.setGeometry(ownerRect);
    if (GetParam() == Owner::Shown) owner.show();
    ASSERT_TRUE(RunEventsUntil([&] { return owner.isVisible() == (GetParam() == Owner::Shown); }));
    const QPoint centre =
        GetParam() == Owner::Shown ? owner.frameGeometry().center() : area.center();
    QRect frame;
    const BoxWatcher watcher(
        [&] {
            QMessageBox* box = ShownMessageBox();
            return box != nullptr && IsNear(box->frameGeometry().center(), centre);
        },
        [&](QMessageBox& box) {
            frame = box.frameGeometry();
            box.button(QMessageBox::Ok)->click();
        });
    ShowWarning(GetParam() == Owner::None ? nullptr : &owner,
                QStringLiteral("Failed to init connect for certain client socket"));
    EXPECT_TRUE(IsNear(frame.center(), centre))
        << Shown(frame) << " centred on " << centre.x() << "," << centre.y();
    EXPECT_TRUE(area.contains(frame)) << Shown(frame);
}

INSTANTIATE_TEST_SUITE_P(Owners, WarningPlacementTest,
                         testing::Values(Owner::Shown, Owner::Hidden, Owner::None),
                         testing::PrintToStringParamName());

// The text on standard error and in the box, then the process ends with
// status 3 at once: exit handlers do not run, but what the program wrote
// through standard files is not lost.
TEST(StartupFailureTest, EndsWithStatus3WithoutExitHandlers) {
    const std::string written = testing::TempDir() + "kestrova-startup-failure-written";
    std::filesystem::remove(written);
    // The child starts afresh instead of forking this process and its threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const BoxWatcher answer([] { return true; },
                                    [](QMessageBox& box) {
                                        std::fprintf(stderr, "box: %s\n",
                                                     box.text().toUtf8().constData());
                                        box.button(QMessageBox::Ok)->click();
                                    });
            std::atexit([] { std::fprintf(stderr, "exit handler ran\n"); });
            std::FILE* file = std::fopen(written.c_str(), "w");
            std::fputs("buffered", file);
            FatalStartupFailure(QStringLiteral("setting.Kestrova is missing"));
        },
        testing::ExitedWithCode(3),
        "^setting\\.Kestrova is missing\nbox: setting\\.Kestrova is missing\n$");
    std::ifstream file(written);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "buffered");
    std::filesystem::remove(written);
}

}  // namespace
