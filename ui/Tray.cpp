#include "ui/Tray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "chat/WindowSystem.h"

namespace {

// Tray icons live on a StatusNotifierItem host when a StatusNotifierWatcher
// is registered on the session bus. Asked once per process.
bool IsStatusNotifierHostPresent() {
    // The first answer is kept, so a watcher that registers later goes unnoticed.
    static const bool present = [] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const QDBusConnectionInterface* busInterface =
            bus.isConnected() ? bus.interface() : nullptr;
        return busInterface != nullptr &&
               busInterface->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"))
                   .value();
    }();
    return present;
}

// Only the X11 icon waits for a notification area to appear; on Wayland an
// icon needs a StatusNotifierItem host, and the toolkit warns when it is
// shown without one.
bool CanHaveIcon() {
    return CurrentWindowSystem() != WindowSystem::Wayland || IsStatusNotifierHostPresent();
}

// A dot of half the icon's width, with a light ring that sets it off
// from the icon's own colours and from a dark panel.
QPixmap MarkedPixmap(QPixmap pixmap) {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = pixmap.deviceIndependentSize();
    const qreal diameter = size.width() * 0.5;
    const qreal ring = std::max<qreal>(1.0, size.width() / 16.0);
    const QRectF dot(size.width() - diameter, 0, diameter, diameter);
    painter.setPen(QPen(Qt::white, ring));
    painter.setBrush(QColor(0xe0, 0x1b, 0x24));
    painter.drawEllipse(dot.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    return pixmap;
}

}  // namespace

QIcon WithUnreadMark(const QIcon& icon) {
    QIcon marked;
    for (const QSize& size : icon.availableSizes()) {
        marked.addPixmap(MarkedPixmap(icon.pixmap(size, 1.0)));
    }
    return marked;
}

Tray::Tray(const QIcon& icon)
    : m_image(icon), m_marked(WithUnreadMark(icon)), m_menu(std::make_unique<QMenu>()) {
    connect(m_menu->addAction(QStringLiteral("Show Kestrova")), &QAction::triggered, this,
            &Tray::ComeBackRequested);
    connect(m_menu->addAction(QStringLiteral("Quit")), &QAction::triggered, this,
            &Tray::QuitRequested);
}

Tray::~Tray() = default;

void Tray::SetIconVisible(bool visible) {
    m_wanted = visible;
    Update();
}

void Tray::SetUnreadConversations(int conversations) {
    m_unreadConversations = conversations;
    Update();
}

void Tray::Remove() {
    m_wanted = false;
    m_unreadConversations = 0;
    Update();
}

QString Tray::ToolTip() const {
    if (m_unreadConversations == 0) return QStringLiteral("Kestrova");
    if (m_unreadConversations == 1)
        return QStringLiteral("Kestrova: 1 conversation with unread messages");
    return QStringLiteral("Kestrova: %1 conversations with unread messages")
        .arg(m_unreadConversations);
}

void Tray::Update() {
    const bool visible = m_wanted || IsMarked();
    if (m_icon == nullptr) {
        if (!visible || !CanHaveIcon()) return;
        m_icon = std::make_unique<QSystemTrayIcon>(m_image, this);
        m_icon->setContextMenu(m_menu.get());
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &Tray::OnActivated);
    }
    m_icon->setIcon(ShownIcon());
    m_icon->setToolTip(ToolTip());
    m_icon->setVisible(visible);
}

// A double-click counts everywhere, a Trigger only with a host: Trigger with false gives false,
// with true gives true.
bool Tray::IsComeBack(QSystemTrayIcon::ActivationReason reason, bool statusNotifierHost) {
    return reason == QSystemTrayIcon::DoubleClick ||
           (reason == QSystemTrayIcon::Trigger && statusNotifierHost);
}

void Tray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // The bus is asked only for a Trigger, as no other reason depends on the host.
    const bool host = reason == QSystemTrayIcon::Trigger && IsStatusNotifierHostPresent();
    if (IsComeBack(reason, host)) emit ComeBackRequested();
}
