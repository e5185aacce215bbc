#pragma once

class QTextDocument;

// Resident memory and the bytes of the heap in use (small blocks and mapped
// ones).
struct Memory {
    double heapBytes = 0;
    long residentKilobytes = 0;
};

// Measures after the heap has given back what it can.
Memory MeasureMemory();

// The heap a copy of the document takes: its text, blocks and formats
// without a view's layout, which a copy does not have until it is drawn.
double DocumentCopyBytes(const QTextDocument& document);
