#pragma once

#include <QString>

class QWidget;

// Shows the text in a warning box, window-modal over owner when there is
// one, and returns when the user has closed it. The box opens centred over
// the owner while that is shown, else on the screen. Other windows, sockets
// and timers go on meanwhile.
void ShowWarning(QWidget* owner, const QString& text);

// Asks, in a box placed as the warning's, whether to end the program while
// messages wait unread in that many conversations; true to end it. Keeping
// it running is the default, and Escape's answer. Called again while the
// box asks, it brings the box forward and answers false at once.
bool ConfirmEndingWithUnread(QWidget* owner, int conversations);
