#include "app/RunningInstance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <filesystem>
#include <system_error>

namespace {

const QString kPath = QStringLiteral("/io/github/kestrova/Kestrova");
const QString kInterface = QStringLiteral("org.freedesktop.Application");
// How long a second start waits for the running instance's answer.
constexpr int kAnswerTimeoutMs = 5000;

// Instances in network namespaces of their own, as scripts/two-instances.sh
// starts them, share one session bus: each network has a name of its own.
QString ServiceName() {
    std::error_code error;
    const std::string network = std::filesystem::read_symlink("/proc/self/ns/net", error).string();
    QString name = QStringLiteral("io.github.kestrova.Kestrova");
    const auto start = network.find('['), end = network.find(']');
    if (!error && start != std::string::npos && end > start) {
        name += QStringLiteral(".net") +
                QString::fromStdString(network.substr(start + 1, end - start - 1));
    }
    return name;
}

}  // namespace

RunningInstance::RunningInstance(QObject* parent) : QObject(parent) {}

void RunningInstance::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.registerService(ServiceName())) {
        bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots);
    }
}

bool RunningInstance::AskToComeForward() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceName(), kPath, kInterface,
                                                       QStringLiteral("Activate"));
    call << QVariantMap();
    return bus.call(call, QDBus::Block, kAnswerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void RunningInstance::Activate(const QVariantMap&) {
    emit ComeForwardAsked();
}
