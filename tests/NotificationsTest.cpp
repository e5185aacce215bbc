#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/EventLoop.h"
#include "ui/Notifications.h"

namespace {

struct BodyCase {
    const char* name;
    std::string text;
    bool markup;
    QString body;
};

// A peer's text is shown as it reads and never read as markup or as a link:
// markup characters escaped where the service reads markup, link forms
// broken with a word joiner, line breaks read as spaces, bytes that are not UTF-8
// replaced, and no more than the first 120 characters, with an ellipsis.
TEST(NotificationsTest, BodyShowsTheStartOfTheTextAsPlainText) {
    const QString joiner(QChar(0x2060));
    const QString ellipsis(QChar(0x2026));
    const std::string longText = std::string(118, 'a') + "bcdef";
    const std::string longEmoji = std::string(119, 'a') + "\xF0\x9F\x98\x80" + "z";
    const BodyCase cases[] = {
        {"plain", "hello", true, QStringLiteral("hello")},
        {"markup", "<b>bold</b> & <a href=\"x\">y</a>", true,
         QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;")},
        {"markupToAServiceThatReadsNone", "<b>a</b> & b", false, QStringLiteral("<b>a</b> & b")},
        {"links", "see https://example.org or WWW.example.org", true,
         "see https:" + joiner + "//example.org or W" + joiner + "WW.example.org"},
        {"lineBreaks", "one\r\ntwo\nthree\rfour", true, QStringLiteral("one two three four")},
        {"invalidUtf8",
         "a\xFF"
         "b",
         true, QStringLiteral("a\uFFFDb")},
        {"exactly120", std::string(120, 'x'), true, QString(120, QLatin1Char('x'))},
        {"cut", longText, true, QString(118, QLatin1Char('a')) + "bc" + ellipsis},
        {"cutBeforeAPairItWouldSplit", longEmoji, true, QString(119, QLatin1Char('a')) + ellipsis},
        {"cutThenEscaped", std::string(119, 'a') + "<>", true,
         QString(119, QLatin1Char('a')) + "&lt;" + ellipsis},
        {"largest", std::string(4095, '<'), true, QStringLiteral("&lt;").repeated(120) + ellipsis},
    };
    for (const BodyCase& c : cases) {
        EXPECT_EQ(Notifications::Body(c.text, c.markup), c.body) << c.name;
    }
}

}  // namespace

namespace {

// The notification service on a bus of the test's own: it records the calls
// and holds its answers to Notify while asked to.
class FakeService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Call {
        uint replaces;
        QString summary;
        QString body;
    };

    std::vector<Call> notified;
    std::vector<uint> closed;
    bool holdAnswers = false;
    std::vector<QDBusMessage> heldAnswers;

    void Emit(const QString& name, const QVariantList& arguments) {
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        connection().send(signal);
    }
    void ReleaseAnswers() {
        for (const QDBusMessage& answer : std::exchange(heldAnswers, {})) connection().send(answer);
    }
    QDBusConnection connection() const { return QDBusConnection(QStringLiteral("service")); }

  public slots:
    QStringList GetCapabilities() {
        return {QStringLiteral("body"), QStringLiteral("body-markup")};
    }
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        notified.push_back({replaces, summary, body});
        const uint id = replaces != 0 ? replaces : static_cast<uint>(notified.size()) + 100;
        if (holdAnswers) {
            setDelayedReply(true);
            heldAnswers.push_back(message().createReply(QVariant::fromValue(id)));
        }
        return id;
    }
    void CloseNotification(uint id) { closed.push_back(id); }
};

// A private dbus-daemon with the fake service on it, and the program's
// notifications on their own connection to it.
class NotificationServiceTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_directory.isValid());
        QFile config(m_directory.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                    "<allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                    "</policy></busconfig>")
                         .arg(m_directory.filePath(QStringLiteral("bus")))
                         .toUtf8());
        config.close();
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(RunEventsUntil([&] { return m_daemon.canReadLine(); }));
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                           &m_service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        m_notifications = std::make_unique<Notifications>(
            QDBusConnection::connectToBus(address, QStringLiteral("program")));
        QObject::connect(m_notifications.get(), &Notifications::Activated,
                         [this](const QString& peer) { m_activated.push_back(peer); });
    }
    void TearDown() override {
        m_notifications.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    QTemporaryDir m_directory;
    QProcess m_daemon;
    FakeService m_service;
    std::unique_ptr<Notifications> m_notifications;
    std::vector<QString> m_activated;
};

// A hung service holds back every further call: messages that arrive
// meanwhile wait, each conversation with its newest text only, and go in
// turn once it answers, the conversation's next replacing its first.
TEST_F(NotificationServiceTest, OneCallAtATimeWithTheNewestTextOfEachConversation) {
    m_service.holdAnswers = true;
    m_notifications->Show(QStringLiteral("10.0.0.1"), "one");
    ASSERT_TRUE(RunEventsUntil([&] { return m_service.notified.size() == 1; }));
    for (const char* text : {"two", "three"})
        m_notifications->Show(QStringLiteral("10.0.0.1"), text);
    m_notifications->Show(QStringLiteral("10.0.0.2"), "other");
    RunEventsFor(Notifications::kPace * 3);
    ASSERT_EQ(m_service.notified.size(), 1u) << "a second call while the first is unanswered";
    m_service.holdAnswers = false;
    m_service.ReleaseAnswers();
    ASSERT_TRUE(RunEventsUntil([&] { return m_service.notified.size() == 3; }));
    EXPECT_EQ(m_service.notified[1].summary, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(m_service.notified[1].body, QStringLiteral("three"));
    EXPECT_EQ(m_service.notified[1].replaces, 101u);
    EXPECT_EQ(m_service.notified[2].summary, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(m_service.notified[2].replaces, 0u);
}

// Activating a notification asks for its conversation; one that the service
// closed (dismissed, expired) is forgotten, and a read conversation's
// notification is closed, also when it was read while being asked for.
TEST_F(NotificationServiceTest, ActivatedClosedAndWithdrawnNotifications) {
    m_notifications->Show(QStringLiteral("10.0.0.1"), "one");
    ASSERT_TRUE(RunEventsUntil([&] { return m_service.notified.size() == 1; }));
    m_notifications->Show(QStringLiteral("10.0.0.2"), "two");
    ASSERT_TRUE(RunEventsUntil([&] { return m_service.notified.size() == 2; }));
    // The service's signals come after its answers, in the order it sent them.
    m_service.Emit(QStringLiteral("ActionInvoked"), {101u, QStringLiteral("other")});
    m_service.Emit(QStringLiteral("ActionInvoked"), {101u, QStringLiteral("default")});
    m_service.Emit(QStringLiteral("NotificationClosed"), {101u, 2u});
    m_service.Emit(QStringLiteral("ActionInvoked"), {101u, QStringLiteral("default")});
    m_service.Emit(QStringLiteral("ActionInvoked"), {102u, QStringLiteral("default")});
    ASSERT_TRUE(RunEventsUntil([&] { return m_activated.size() == 2; }));
    EXPECT_EQ(m_activated,
              (std::vector<QString>{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));

    m_notifications->Withdraw(QStringLiteral("10.0.0.1"));
    m_notifications->Withdraw(QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(RunEventsUntil([&] { return m_service.closed.size() == 1; }));
    EXPECT_EQ(m_service.closed, std::vector<uint>{102u}) << "the dismissed one is not closed again";

    m_service.holdAnswers = true;
    m_notifications->Show(QStringLiteral("10.0.0.3"), "three");
    ASSERT_TRUE(RunEventsUntil([&] { return m_service.heldAnswers.size() == 1; }));
    m_notifications->Withdraw(QStringLiteral("10.0.0.3"));
    m_service.ReleaseAnswers();
    ASSERT_TRUE(RunEventsUntil([&] { return m_service.closed.size() == 2; }));
    EXPECT_EQ(m_service.closed.back(), 103u);
}

}  // namespace

#include "NotificationsTest.moc"
