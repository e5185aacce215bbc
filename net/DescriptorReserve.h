#pragma once

// Descriptors are shared by everything in the process: sockets, the
// toolkit's threads (each needs one for its event loop's wake-up), the sound
// service and the display. Peers must never take the last of them, or the
// next thread the toolkit starts finds none and the process is ended. So a
// socket is only kept while a reserve of descriptors stays free above it,
// and work done on a peer's behalf is skipped while that reserve is in use.
//
// A spare descriptor is also kept open for one purpose: when an accept fails
// because the process has no descriptors left at all, the waiting connection
// stays queued and the listening socket stays readable. Giving the spare back
// for a moment lets the listener take that connection and drop it instead of
// being woken for it again and again.
namespace DescriptorReserve {

// How many descriptors stay free for the program's own needs: 64 and two
// for each processor, and at most a quarter of the limit.
int Reserved();
// The descriptors the process may have open; -1 without a limit.
int Limit();
// Raises the soft descriptor limit to the hard one, so that peers from many
// hosts find room, and sizes the reserve for it; returns the limit, as Limit.
int RaiseLimit();
// Readies the process for sockets: raises the limit and opens the spare.
// False when the system gives no IPv4 TCP socket or no spare.
bool PrepareForSockets();
// Opens the spare unless it is open already; false when it cannot be opened.
bool HoldSpare();
// Whether the reserve is still free with every descriptor now open.
bool IsFree();
// Descriptors the process has open; -1 when they cannot be counted.
int OpenDescriptors();

// The sockets count themselves, so that the descriptors in use are known
// without asking the system on every accept while far from the limit.
void SocketOpened();
void SocketClosed();

// Accepts and closes the connection waiting on listeningSocket with the help
// of the spare. False when the spare could not make room for it.
bool DropPendingConnection(int listeningSocket);

}  // namespace DescriptorReserve
