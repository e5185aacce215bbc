#pragma once

#include <QString>
#include <functional>

class QWidget;

// What the contact window reaches of the desktop beyond its own windows:
// whether there is a notification area to go to, the sounds, and the
// warning boxes. Real() is the user's desktop; whoever makes a contact
// window may give it another.
struct Desktop {
    // Whether the desktop has a notification area now.
    std::function<bool()> hasTray;
    // Asks for a sound file to be played; the real one plays it at most once
    // per interval, and not at all while the descriptor reserve is in use.
    std::function<void(const QString& soundFile)> playSound;
    // Shows the text in a warning box over the owner and returns once it is
    // answered.
    std::function<void(QWidget* owner, const QString& text)> warn;

    static Desktop Real();
};
