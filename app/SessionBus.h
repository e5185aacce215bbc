#pragma once

// Without a session bus address in the environment and without the bus of
// the user's runtime directory, the toolkit would have one started for it
// (an autolaunch), which blocks the user-interface thread for seconds when
// instances start together. The address is then set to one that fails at
// once, before the application object is made.
void AvoidSessionBusAutolaunch();
