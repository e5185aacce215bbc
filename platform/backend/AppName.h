#pragma once

#include "platform/Afx.h"

// The application name for an executable path: its file name without
// directory and without its last extension.
CString AppNameFromPath(const CString& executablePath);
