/*
 * Reports the text and leaves through _exit, which runs no destructors or exit handlers and
 * flushes no streams, hence the explicit flushes.
 */
#include "app/StartupFailure.h"

#include <unistd.h>

#include <cstdio>

#include "ui/Warning.h"

void FatalStartupFailure(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    ShowWarning(nullptr, text);
    std::fflush(nullptr);
    _exit(3);
}
