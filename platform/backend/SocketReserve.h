#pragma once

// A spare descriptor kept open for one purpose: when an accept fails because
// the process has no descriptors left, the waiting connection stays queued and
// the listening socket stays readable. Giving the spare back for a moment lets
// the layer take that connection and drop it instead of being woken for it
// again and again.

// Opens the spare unless it is open already. False when it cannot be opened.
bool EnsureReserveDescriptor();
void ReleaseReserveDescriptor();
// Accepts and closes the connection waiting on listeningSocket with the help
// of the spare. False when the spare could not make room for it.
bool DropPendingConnection(int listeningSocket);
