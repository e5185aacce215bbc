#include "net/Readiness.h"

#include <QCoreApplication>
#include <QTimer>

#include "net/CallThroughCopy.h"

namespace {

// The notifier may be emitting right now (its handler closed the socket), so
// it is only cut off here and deleted once the event loop is back.
void Retire(QSocketNotifier* notifier) {
    if (notifier == nullptr) return;
    notifier->setEnabled(false);
    QObject::disconnect(notifier, nullptr, nullptr, nullptr);
    notifier->deleteLater();
}

}  // namespace

Readiness::Readiness(int descriptor, std::function<void()> readable, std::function<void()> writable)
    : m_descriptor(descriptor), m_readable(std::move(readable)), m_writable(std::move(writable)) {}

Readiness::~Readiness() {
    Retire(m_read);
    Retire(m_write);
}

void Readiness::EnableRead(bool enable) {
    Enable(m_read, enable, QSocketNotifier::Read);
}

void Readiness::EnableWrite(bool enable) {
    Enable(m_write, enable, QSocketNotifier::Write);
}

void Readiness::Later(std::chrono::milliseconds delay, std::function<void()> fn) {
    QTimer::singleShot(delay, this, std::move(fn));
}

void Readiness::Enable(QPointer<QSocketNotifier>& notifier, bool enable,
                       QSocketNotifier::Type type) {
    if (notifier.isNull()) {
        if (!enable) return;
        // A child of the application object, which deletes it if it goes first.
        notifier = new QSocketNotifier(type, QCoreApplication::instance());
        notifier->setSocket(m_descriptor);
        QSocketNotifier* const made = notifier;
        QObject::connect(made, &QSocketNotifier::activated, made, [this, made, type] {
            made->setEnabled(false);
            CallThroughCopy(type == QSocketNotifier::Read ? m_readable : m_writable);
        });
    }
    notifier->setEnabled(enable);
}
