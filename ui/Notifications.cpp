#include "ui/Notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

#include "chat/ShownText.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// A call that the service leaves unanswered for this long has failed, so
// that a service that hangs holds back the next notification no longer.
constexpr int kCallTimeoutMs = 5000;
constexpr QChar kWordJoiner(0x2060);
// Four bytes a character at most, and one more character to tell that the
// text was cut: the rest of a long message is never read.
constexpr qsizetype kBodyBytes = static_cast<qsizetype>(Notifications::kBodyCharacters) * 4 + 4;

QDBusMessage ServiceCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

QVariantMap Hints() {
    QVariantMap hints{{QStringLiteral("category"), QStringLiteral("im.received")}};
    QString entry = QGuiApplication::desktopFileName();
    if (entry.endsWith(QLatin1String(".desktop"))) entry.chop(8);
    if (!entry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), entry);
    return hints;
}

// Inserts the word joiner into the forms that services make links of.
QString WithoutLinkForms(QString text) {
    static const QRegularExpression www(QStringLiteral("(w)(ww\\.)"),
                                        QRegularExpression::CaseInsensitiveOption);
    text.replace(QLatin1String("://"), QStringLiteral(":") + kWordJoiner + QStringLiteral("//"));
    return text.replace(www, QStringLiteral("\\1") + kWordJoiner + QStringLiteral("\\2"));
}

}  // namespace

Notifications::Notifications(const QDBusConnection& bus)
    : m_bus(std::make_unique<QDBusConnection>(bus)) {
    m_pace.setSingleShot(true);
    m_pace.setTimerType(Qt::PreciseTimer);
    m_pace.setInterval(kPace);
    connect(&m_pace, &QTimer::timeout, this, &Notifications::SendNext);
    if (!m_bus->isConnected()) return;
    // Signals from any sender on the service's path: naming the service would
    // make the bus library ask for its owner, a call that blocks.
    m_bus->connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(OnActionInvoked(uint, QString)));
    m_bus->connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(OnClosed(uint, uint)));
}

Notifications::~Notifications() = default;

QString Notifications::Body(QByteArrayView text, bool markup) {
    const QByteArrayView kept = text.first(std::min(text.size(), kBodyBytes));
    // One line: a line break of the text reads as a space.
    QString body = ShownText(kept).replace(QChar::LineSeparator, QLatin1Char(' '));
    const bool cut = body.size() > kBodyCharacters;
    if (cut)
        body.truncate(body.at(kBodyCharacters - 1).isHighSurrogate() ? kBodyCharacters - 1
                                                                     : kBodyCharacters);
    if (markup) body = body.toHtmlEscaped();
    body = WithoutLinkForms(body);
    return cut ? body + QChar(0x2026) : body;
}

void Notifications::Show(const QString& peerAddress, const QByteArray& text) {
    if (!m_bus->isConnected()) return;
    if (m_waiting.find(peerAddress) == m_waiting.end()) m_turns.push_back(peerAddress);
    // What the body can show of it is all that is kept.
    m_waiting[peerAddress] = text.first(std::min(text.size(), kBodyBytes));
    SendNext();
}

void Notifications::Withdraw(const QString& peerAddress) {
    if (m_waiting.erase(peerAddress) > 0) {
        m_turns.erase(std::find(m_turns.begin(), m_turns.end(), peerAddress));
    }
    if (m_callUnderWay && m_calling == peerAddress) m_callWithdrawn = true;
    const auto shown = m_shown.find(peerAddress);
    if (shown == m_shown.end()) return;
    Close(shown->second);
    m_shown.erase(shown);
}

void Notifications::SendNext() {
    if (m_callUnderWay || m_pace.isActive() || m_turns.empty()) return;
    if (!m_capabilitiesAsked) {
        AskCapabilities();
        return;
    }
    m_pace.start();
    const QString peerAddress = m_turns.front();
    m_turns.pop_front();
    const auto waiting = m_waiting.find(peerAddress);
    Notify(peerAddress, waiting->second);
    m_waiting.erase(waiting);
}

// Markup is escaped unless the service says that it reads none, where the
// escapes would show.
void Notifications::AskCapabilities() {
    m_capabilitiesAsked = true;
    m_callUnderWay = true;
    m_calling.clear();
    auto* call = new QDBusPendingCallWatcher(
        m_bus->asyncCall(ServiceCall(QStringLiteral("GetCapabilities")), kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        const QDBusPendingReply<QStringList> reply = *call;
        if (reply.isValid()) m_markup = reply.value().contains(QLatin1String("body-markup"));
        call->deleteLater();
        m_callUnderWay = false;
        SendNext();
    });
}

void Notifications::Notify(const QString& peerAddress, const QByteArray& text) {
    const auto shown = m_shown.find(peerAddress);
    const uint replaces = shown == m_shown.end() ? 0 : shown->second;
    QDBusMessage message = ServiceCall(QStringLiteral("Notify"));
    message << QStringLiteral("Kestrova") << replaces
            << QStringLiteral("io.github.kestrova.Kestrova") << peerAddress << Body(text, m_markup)
            << QStringList{kDefaultAction, QStringLiteral("Show")} << Hints() << -1;
    m_callUnderWay = true;
    m_calling = peerAddress;
    m_callWithdrawn = false;
    auto* call = new QDBusPendingCallWatcher(m_bus->asyncCall(message, kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        OnNotifyReply(*call);
        call->deleteLater();
    });
}

void Notifications::OnNotifyReply(QDBusPendingCallWatcher& call) {
    m_callUnderWay = false;
    const QDBusPendingReply<uint> reply = call;
    if (reply.isValid() && m_callWithdrawn) {
        Close(reply.value());
    } else if (reply.isValid()) {
        m_shown[m_calling] = reply.value();
    }
    SendNext();
}

void Notifications::Close(uint id) {
    QDBusMessage message = ServiceCall(QStringLiteral("CloseNotification"));
    message << id;
    m_bus->send(message);
}

void Notifications::OnActionInvoked(uint id, const QString& action) {
    if (action != kDefaultAction) return;
    for (const auto& [peerAddress, shown] : m_shown) {
        if (shown == id) {
            // A copy: the conversation read withdraws its entry.
            const QString activated = peerAddress;
            emit Activated(activated);
            return;
        }
    }
}

void Notifications::OnClosed(uint id, uint /*reason*/) {
    for (auto shown = m_shown.begin(); shown != m_shown.end(); ++shown) {
        if (shown->second == id) {
            m_shown.erase(shown);
            return;
        }
    }
}
