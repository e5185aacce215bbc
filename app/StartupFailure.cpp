#include "app/StartupFailure.h"

#include <cstdio>

void FatalStartupFailure(const CString& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    AfxMessageBox(text, MB_OK);
    AfxAbort();
}
