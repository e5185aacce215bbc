#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class QMenu;

// The program's icon with the unread mark: a red dot in its top right
// corner, painted onto every size of the icon.
QIcon WithUnreadMark(const QIcon& icon);

// The program's icon in the notification area. A double-click on it asks for
// the contact window (on StatusNotifierItem hosts, which report no
// double-click, their one activation does); its menu offers "Show Kestrova"
// and "Quit". The icon is shown while the contact window is away and while
// any conversation waits unread, with the unread mark then.
class Tray : public QObject {
    Q_OBJECT

  public:
    // The icon is made when it is first shown.
    explicit Tray(const QIcon& icon);
    ~Tray() override;

    // Whether the contact window is away behind the icon.
    void SetIconVisible(bool visible);
    bool IsIconVisible() const { return m_icon != nullptr && m_icon->isVisible(); }
    // How many conversations wait unread: the mark and the tooltip say so.
    void SetUnreadConversations(int conversations);
    bool IsMarked() const { return m_unreadConversations > 0; }
    QIcon ShownIcon() const { return IsMarked() ? m_marked : m_image; }
    QString ToolTip() const;
    QMenu& Menu() const { return *m_menu; }
    // The program ends: the icon goes, marked or not.
    void Remove();

    // Whether an activation is the request to come back.
    static bool IsComeBack(QSystemTrayIcon::ActivationReason reason, bool statusNotifierHost);

  signals:
    void ComeBackRequested();
    void QuitRequested();

  private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void Update();

    QIcon m_image;
    QIcon m_marked;
    std::unique_ptr<QMenu> m_menu;
    // A child, so that what it reports can be observed and driven through
    // its signals; it goes before the menu it shows.
    std::unique_ptr<QSystemTrayIcon> m_icon;
    bool m_wanted = false;
    int m_unreadConversations = 0;
};
