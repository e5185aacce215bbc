#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Keeps what the user types for another window out of a chat window that a
// message opened. The window asks to be shown without the keyboard, but some
// window managers activate every new window all the same (Wayland
// compositors always do: xdg-shell cannot map a window without activating
// it), and the user's next keys would go to the wrong peer. A window that the
// window manager activated by itself refuses every key until the user turns
// to it: a click in the window, or leaving it and coming back to it. Where
// the window manager keeps the keyboard where the user types, nothing is ever
// refused.
class KeyboardGuard : public QObject {
    Q_OBJECT

  public:
    // How to tell an activation that the window manager made by itself from
    // the user's, on this platform.
    enum class SelfActivation {
        Never,            // the window manager honours the wish (X11)
        FirstActivation,  // every new window is activated (native Wayland)
        SoonAfterShow,    // some do, right as they map it (XWayland)
    };

    // Time from the show within which an activation is the window
    // manager's; no one turns to a new window faster.
    static constexpr int kSelfActivationMilliseconds = 1500;

    // Watches the window and every widget in it.
    KeyboardGuard(QWidget& window, SelfActivation selfActivation,
                  int selfActivationMilliseconds = kSelfActivationMilliseconds);

    // The self-activation of the platform the program runs on.
    static SelfActivation ForThisPlatform();

    // The window is being shown, opened by a message and not by the user.
    void OpeningByMessage();
    // Shows the window without asking for the keyboard.
    void ShowWithoutActivating();
    // The user turned to the window another way (the notification of its
    // messages): it takes keys, and the activation that follows is theirs.
    void UserTurnedTo();
    bool RefusesKeys() const {
        return m_state == State::Refusing || m_state == State::LeftWhileRefusing;
    }

  signals:
    void RefusingChanged(bool refusing);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class State { Open, Opening, Refusing, LeftWhileRefusing };

    void OnActivated();
    bool IsSelfActivation() const;
    void SetState(State state);

    QWidget& m_window;
    SelfActivation m_selfActivation;
    int m_selfActivationMilliseconds;
    State m_state = State::Open;
    QElapsedTimer m_sinceShow;
};
