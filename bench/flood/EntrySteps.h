#pragma once

#include "platform/RichEditCtrl.h"

// The median cost of the steps of one transcript entry, in microseconds,
// measured on a given transcript without the event loop in between, as the
// entries of one read are made. Every sample of a step that inserts adds an
// entry to the transcript.
struct EntrySteps {
    double compose;     // the entry's RTF text
    double readRtf;     // reading the RTF into formatted paragraphs
    double replaceSel;  // reading, inserting and counting the new lines
    double append;      // the whole entry: composing, inserting, scrolling to the end
    // The entries the measurement added to the transcript.
    int added;
};

EntrySteps MeasureEntrySteps(CRichEditCtrl& transcript, const CString& sender);
