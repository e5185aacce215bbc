#pragma once

#include <QString>

class Transcript;

// The median cost of the steps of one transcript entry, in microseconds,
// measured on a given transcript without the event loop in between, as the
// entries of one read are made. Every sample of a step that inserts adds an
// entry to the transcript.
struct EntrySteps {
    double shownText;  // the message's bytes made the text that is shown
    double addEntry;   // the sender line and the text inserted as two paragraphs
    double append;     // the whole entry: inserting it, then scrolling to the end
    // The entries the measurement added to the transcript.
    int added;
};

EntrySteps MeasureEntrySteps(Transcript& transcript, const QString& sender);
