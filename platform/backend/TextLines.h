#pragma once

#include <vector>

class LineIndex;
class QTextDocument;

// Lays the document out to its end and returns the number of laid-out lines
// of each block from firstBlock on.
std::vector<int> LaidOutLineCounts(const QTextDocument& document, int firstBlock);

// The first line whose bottom lies below the vertical offset y.
int LineAtOffset(const QTextDocument& document, const LineIndex& lines, int y);

// The vertical offset of the top of the line, rounded up to whole pixels.
int LineOffset(const QTextDocument& document, const LineIndex& lines, int line);
