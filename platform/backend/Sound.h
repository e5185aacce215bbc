#pragma once

#include "platform/Afx.h"

// What the desktop's sound service is asked to play for a sound file: the
// file itself when it can be read, else the desktop's "bell" event sound.
// The service reports a missing file and a missing sound device alike, so the
// file is checked here.
struct SoundChoice {
    bool isFile;
    CString name;  // an absolute path, or an event sound id
};

// A name is looked up in the working directory first, then in the data
// folder, where an installed Kestrova keeps its sounds.
SoundChoice ChooseSound(const char* soundFile, const CString& dataFolder);
SoundChoice ChooseSound(const char* soundFile);
