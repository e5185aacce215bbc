#pragma once

#include <QString>

// Ends a start-up that cannot go on: the text as one line on standard error
// (for whoever started the program from a terminal), then in a message box,
// then the process ends at once with exit status 3.
[[noreturn]] void FatalStartupFailure(const QString& text);
