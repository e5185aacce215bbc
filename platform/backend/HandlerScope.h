#pragma once

class QObject;

// Marks the time during which the layer runs one of the program's handlers.
// A handler may destroy the window (or tray icon) whose event it handles; the
// layer then disposes of the toolkit object only once the event is over.
class HandlerScope {
  public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

    static bool Active();
};

// Deletes the object now when no handler and no event loop is running, else
// as soon as control is back in the event loop. A widget is hidden at once.
void DisposeWhenSafe(QObject* object);
