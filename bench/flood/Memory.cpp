/*
 * Reads heap use from the allocator's own counters, adding mapped blocks to the ordinary ones, and
 * sizes a document by cloning it between two readings.
 */
#include "bench/flood/Memory.h"

#include <malloc.h>

#include <QTextDocument>
#include <memory>

#include "bench/net/Measure.h"

Memory MeasureMemory() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<double>(info.uordblks + info.hblkhd), ResidentKilobytes()};
}

double DocumentCopyBytes(const QTextDocument& document) {
    const Memory before = MeasureMemory();
    const std::unique_ptr<QTextDocument> copy(document.clone());
    // The copy is still alive during this second reading and is freed only afterwards.
    return MeasureMemory().heapBytes - before.heapBytes;
}
