#include "ui/StartFailure.h"

#include "net/DescriptorReserve.h"

namespace {

// The port may well be free: what is missing is room for the listening
// socket beside the descriptors the program holds of its own.
QString TooFewDescriptorsText() {
    return QStringLiteral(
               "Failed to create server: too few file descriptors. Kestrova may have %1 open at "
               "once and holds %2 of its own; raise the limit of open files (ulimit -n).")
        .arg(DescriptorReserve::Limit())
        .arg(DescriptorReserve::OpenDescriptors());
}

}  // namespace

std::optional<StartFailure> StartFailure::Of(std::optional<ContactList::ListenFailure> failure) {
    using Failure = ContactList::ListenFailure;
    if (!failure) return std::nullopt;
    if (failure == Failure::TooFewDescriptors) return StartFailure{TooFewDescriptorsText()};
    if (failure == Failure::PortTaken || failure == Failure::NotBound) {
        return StartFailure{QStringLiteral("Failed to create server. Port in use alrdy?"),
                            failure == Failure::PortTaken};
    }
    return StartFailure{QStringLiteral("Failed to listen(). Port in use alrdy?")};
}
