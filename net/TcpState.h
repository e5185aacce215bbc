#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>

// What the kernel knows of a TCP connection that the toolkit does not say:
// whether the peer is still there, and how much of what was sent it has
// acknowledged.
namespace TcpState {

// A peer that stops answering is given up after kGiveUpAfter without an
// answer. An idle connection is probed every second once quiet for
// kQuietBeforeProbes, and ends when none of the seven probes that fit into
// the time is answered; a probe is an empty segment that any TCP stack
// answers, so the peer's program needs to know nothing of it. Sent bytes
// that wait that long for any answer end the connection too (its owner looks
// at SinceLastAnswer). A peer whose program stops reading keeps answering:
// its computer acknowledges the probes of its full window, so it is kept
// however long it does not read. A connect is given up after the same time.
inline constexpr std::chrono::seconds kQuietBeforeProbes{5};
inline constexpr std::chrono::seconds kProbeInterval{1};
inline constexpr std::chrono::seconds kGiveUpAfter{12};

// Gives up the connect of the socket after kGiveUpAfter.
void LimitConnectTime(qintptr descriptor);
// Turns the probes on for the connected socket, and the connect's time
// limit off: the kernel would apply it to the probes of a full window too.
void WatchPeer(qintptr descriptor);
// How long ago the peer last acknowledged anything; none when it cannot be
// read.
std::optional<std::chrono::milliseconds> SinceLastAnswer(qintptr descriptor);
// Whether the connection is still established both ways; false once the
// peer has closed or reset its end, or for a socket that is not open.
bool IsEstablished(qintptr descriptor);
// The bytes the socket holds that the peer has not acknowledged yet, sent
// or not; none when it cannot be read.
std::optional<qint64> UnacknowledgedBytes(qintptr descriptor);

}  // namespace TcpState
