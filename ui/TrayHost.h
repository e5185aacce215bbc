#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

struct xcb_connection_t;

// The host of the notification area on an X display: the owner of the
// screen's _NET_SYSTEM_TRAY_S<n> selection. A host that starts announces
// itself with a MANAGER message to the root window, and one that ends takes
// its window with it; the program hears both as events on its display
// connection, so following them wakes it for nothing else. Where the program
// does not run on X (Wayland, offscreen) it reports nothing.
class TrayHost : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

  public:
    TrayHost();
    ~TrayHost() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    // Reported once the toolkit has seen the same event, so that its own
    // look for the tray finds the new host, or none.
    void Started();
    void Ended();

  private:
    void Follow(std::uint32_t owner);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_selection = 0;
    std::uint32_t m_manager = 0;
    std::uint32_t m_owner = 0;
};
