#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "chat/KeyboardGuard.h"

namespace {

using SelfActivation = KeyboardGuard::SelfActivation;

// A box with the keyboard and a default button that Return presses, as in a
// chat window.
class GuardedDialog {
  public:
    GuardedDialog(SelfActivation selfActivation, int selfActivationMilliseconds)
        : m_box(new QLineEdit), m_button(new QPushButton(QStringLiteral("Send"))) {
        auto* layout = new QVBoxLayout(&m_dialog);
        layout->addWidget(m_box);
        layout->addWidget(m_button);
        m_button->setDefault(true);
        m_box->setFocus();
        m_guard = new KeyboardGuard(m_dialog, selfActivation, selfActivationMilliseconds);
        QObject::connect(m_button, &QPushButton::clicked, [this] { ++m_presses; });
    }

    void Open() {
        m_guard->OpeningByMessage();
        m_dialog.show();
    }
    void ShowByUser() { m_dialog.show(); }
    void Activate() { Send(QEvent::WindowActivate); }
    void Deactivate() { Send(QEvent::WindowDeactivate); }
    void Click() { QTest::mouseClick(m_box, Qt::LeftButton); }
    // Letters, then Return: what reached the box and how often Send was pressed.
    std::pair<QString, int> Type(const QString& text) {
        m_box->clear();
        m_presses = 0;
        QTest::keyClicks(m_box, text);
        QTest::keyClick(m_box, Qt::Key_Return);
        return {m_box->text(), m_presses};
    }
    KeyboardGuard& Guard() const { return *m_guard; }

  private:
    void Send(QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(&m_dialog, &event);
    }

    QDialog m_dialog;
    QLineEdit* m_box;
    QPushButton* m_button;
    KeyboardGuard* m_guard;
    int m_presses = 0;
};

const std::pair<QString, int> kTaken{QStringLiteral("abc"), 1};
const std::pair<QString, int> kRefused{QString(), 0};

// Activated by the compositor as it maps the window: keys are refused, Return
// included, until a click in the window.
TEST(KeyboardGuardTest, WaylandActivationRefusesKeysUntilAClick) {
    GuardedDialog dialog(SelfActivation::FirstActivation, 0);
    QSignalSpy refusing(&dialog.Guard(), &KeyboardGuard::RefusingChanged);
    dialog.Open();
    EXPECT_EQ(dialog.Type("abc"), kTaken) << "before any activation nothing is refused";
    dialog.Activate();
    EXPECT_TRUE(dialog.Guard().RefusesKeys());
    EXPECT_EQ(dialog.Type("abc"), kRefused);
    dialog.Click();
    EXPECT_FALSE(dialog.Guard().RefusesKeys());
    EXPECT_EQ(dialog.Type("abc"), kTaken);
    EXPECT_EQ(refusing.count(), 2);
}

// Leaving the window and coming back to it is turning to it; a second
// activation without leaving (the compositor's again) is not.
TEST(KeyboardGuardTest, LeavingAndComingBackTakesKeysAgain) {
    GuardedDialog dialog(SelfActivation::FirstActivation, 0);
    dialog.Open();
    dialog.Activate();
    dialog.Activate();
    EXPECT_EQ(dialog.Type("abc"), kRefused);
    dialog.Deactivate();
    EXPECT_EQ(dialog.Type("abc"), kRefused) << "refused while away";
    dialog.Activate();
    EXPECT_EQ(dialog.Type("abc"), kTaken);
    dialog.Deactivate();
    dialog.Activate();
    EXPECT_EQ(dialog.Type("abc"), kTaken) << "the guard does not come back";
}

// A window the user turned to another way (the notification of its
// messages) takes keys, also when the compositor's activation comes after.
TEST(KeyboardGuardTest, TurningToTheWindowAnotherWayTakesKeys) {
    GuardedDialog refusing(SelfActivation::FirstActivation, 0);
    refusing.Open();
    refusing.Activate();
    ASSERT_EQ(refusing.Type("abc"), kRefused);
    refusing.Guard().UserTurnedTo();
    EXPECT_FALSE(refusing.Guard().RefusesKeys());
    EXPECT_EQ(refusing.Type("abc"), kTaken);

    GuardedDialog opening(SelfActivation::FirstActivation, 0);
    opening.Open();
    opening.Guard().UserTurnedTo();
    opening.Activate();
    EXPECT_FALSE(opening.Guard().RefusesKeys()) << "the activation that follows is the user's";
    EXPECT_EQ(opening.Type("abc"), kTaken);
}

// On XWayland an activation counts as the window manager's when it comes
// soon after the show; a later one is the user's.
TEST(KeyboardGuardTest, XWaylandRefusesOnlyAnActivationSoonAfterTheShow) {
    struct ActivationCase {
        const char* what;
        int selfActivationMilliseconds;
        bool refuses;
    };
    const ActivationCase cases[] = {
        {"within the time after the show", 60000, true},
        {"after the time", 0, false},
    };
    for (const ActivationCase& c : cases) {
        GuardedDialog dialog(SelfActivation::SoonAfterShow, c.selfActivationMilliseconds);
        dialog.Open();
        dialog.Activate();
        EXPECT_EQ(dialog.Guard().RefusesKeys(), c.refuses) << c.what;
        EXPECT_EQ(dialog.Type("abc"), c.refuses ? kRefused : kTaken) << c.what;
    }
}

// Where the window manager keeps the keyboard where the user types, and for a
// window the user opened, nothing is ever refused.
TEST(KeyboardGuardTest, NothingIsRefusedOnX11OrForAWindowTheUserOpened) {
    GuardedDialog x11(SelfActivation::Never, 60000);
    x11.Open();
    x11.Activate();
    EXPECT_FALSE(x11.Guard().RefusesKeys());
    EXPECT_EQ(x11.Type("abc"), kTaken);

    GuardedDialog opened(SelfActivation::FirstActivation, 60000);
    opened.ShowByUser();
    opened.Activate();
    EXPECT_FALSE(opened.Guard().RefusesKeys());
    EXPECT_EQ(opened.Type("abc"), kTaken);
}

}  // namespace
