#pragma once

#include <string>
#include <vector>

class ChatWindow;
class Instance;

// The pictures of a minimised chat window that comes forward: the user has
// read the conversation with the peer and minimised every chat window with
// the window manager; the peer writes, and the desktop shows the tray's
// unread mark and the notification alone (come-forward-before); the user
// clicks the notification, and that chat window is back where it was, in
// front and active, with the message (come-forward). Each picture is taken
// only once the desktop shows what it says; false, with the reason on
// standard error, when it does not.
bool SaveComeForward(Instance& user, const std::vector<ChatWindow*>& userChats, Instance& peer,
                     const std::string& output, const std::string& suffix);
