/*
 * Counts the handlers now running, so that an object disposed of from inside its own event is
 * deleted after that event.
 */
#include "platform/backend/HandlerScope.h"

#include <QThread>
#include <QWidget>

namespace {

// A count and not a flag, since handlers can nest: when an inner scope ends, 2 drops to 1 and
// Active() stays true.
int g_depth = 0;

}  // namespace

HandlerScope::HandlerScope() {
    ++g_depth;
}

HandlerScope::~HandlerScope() {
    --g_depth;
}

bool HandlerScope::Active() {
    return g_depth > 0;
}

void DisposeWhenSafe(QObject* object) {
    if (object == nullptr) return;
    if (auto* widget = qobject_cast<QWidget*>(object)) widget->hide();
    if (HandlerScope::Active() || QThread::currentThread()->loopLevel() > 0) {
        object->deleteLater();
    } else {
        delete object;
    }
}
