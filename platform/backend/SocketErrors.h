#pragma once

// The socket layer's error codes: the system's errno values translated into
// the codes of AsyncSocket.h, and the last error of the calling thread.

int WsaErrorFromErrno(int errnoValue);
void SetLastSocketError(int wsaError);
int LastSocketError();
// Translates errnoValue, records it as the thread's last error and returns it.
int RecordSocketErrno(int errnoValue);
