#pragma once

// The program's start and its whole life: the sockets readied, the settings
// read, the contact window listening and shown, then the event loop until
// the contact window ends. Start-up failures end the process with status 3.
int RunKestrova();
