#pragma once

// The program's start and its whole life: the sockets readied, the settings
// read, the contact window listening and shown, then the event loop until
// the contact window ends. Start-up failures end the process with status 3.
int RunKestrova();

// Answers --help and --version on standard output, before anything of the
// program starts (no display is needed). True when it answered, and the
// process should end with status 0. Every other argument is ignored.
bool AnswerInformationRequest(int argc, char** argv);

// Raises the descriptor limit as far as it goes; false, having said why on
// standard error, when it is too small for the program to run.
bool DescriptorLimitLetsKestrovaRun();
