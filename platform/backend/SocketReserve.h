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
// stays queued and the listening socket stays readable. Giving the spare
// back for a moment lets the layer take that connection and drop it instead
// of being woken for it again and again.

// How many descriptors stay free for the program's own needs.
int ReservedDescriptors();
// Raises the process's descriptor limit to the most the system allows it.
void RaiseDescriptorLimit();
// The layer counts the sockets it holds, so that the descriptors in use are
// known without asking the system on every accept while far from the limit.
void SocketOpened();
void SocketClosed();
// Whether the reserve is still free with every descriptor now open, the
// socket just made included.
bool ReserveIsFree();
// Descriptors the process has open; -1 when they cannot be counted (none is
// left to count them with).
int OpenDescriptors();

// Opens the spare unless it is open already. False when it cannot be opened.
bool EnsureReserveDescriptor();
void ReleaseReserveDescriptor();
// Accepts and closes the connection waiting on listeningSocket with the help
// of the spare. False when the spare could not make room for it.
bool DropPendingConnection(int listeningSocket);
