#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>

// What the kernel knows of a TCP connection that the toolkit does not say:
// whether the peer is still there, and how much of what was sent it has
// acknowledged.
namespace TcpState {

// A peer that stops answering, whether or not anything waits for it, is
// given up after kGiveUpAfter without an answer: idle connections are
// probed every second once quiet for kQuietBeforeProbes, and sent bytes
// that stay unacknowledged that long end the connection too. A probe is an
// empty segment that any TCP stack answers, so the peer's program needs to
// know nothing of it. Eleven probes or retransmissions fit into the time,
// so a live peer on a link that loses one segment in five is kept.
inline constexpr std::chrono::seconds kQuietBeforeProbes{5};
inline constexpr std::chrono::seconds kProbeInterval{1};
inline constexpr std::chrono::seconds kGiveUpAfter{12};

// Turns the probes and the time limit on for the socket.
void WatchPeer(qintptr descriptor);
// Whether the connection is still established both ways; false once the
// peer has closed or reset its end, or for a socket that is not open.
bool IsEstablished(qintptr descriptor);
// The bytes the socket holds that the peer has not acknowledged yet, sent
// or not; none when it cannot be read.
std::optional<qint64> UnacknowledgedBytes(qintptr descriptor);

}  // namespace TcpState
