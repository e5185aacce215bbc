/*
 * Cuts after the last slash, then at the last dot unless that comes first: "/opt/app.bin" gives
 * "app", ".app" stays.
 */
#include "platform/backend/AppName.h"

CString AppNameFromPath(const CString& executablePath) {
    const size_t slash = executablePath.find_last_of('/');
    CString name = slash == CString::npos ? executablePath : executablePath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != CString::npos && dot > 0) name.resize(dot);
    return name;
}
