#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

// The program's icon in the notification area. A double-click on it asks for
// the contact window (on StatusNotifierItem hosts, which report no
// double-click, their one activation does).
class Tray : public QObject {
    Q_OBJECT

  public:
    // The icon is made when it is first shown.
    explicit Tray(const QIcon& icon) : m_image(icon) {}

    void SetIconVisible(bool visible);
    bool IsIconVisible() const { return m_icon != nullptr && m_icon->isVisible(); }

    // Whether an activation is the request to come back.
    static bool IsComeBack(QSystemTrayIcon::ActivationReason reason, bool statusNotifierHost);
    static bool IsTrayAvailable();
    // Test seams: a desktop with or without a tray (none: the real one), and
    // an activation as the icon reports it.
    static void SetTrayAvailableForTesting(std::optional<bool> available);
    void ActivateForTesting(QSystemTrayIcon::ActivationReason reason);

  signals:
    void ComeBackRequested();

  private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    QIcon m_image;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
