#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/backend/RtfReader.h"

class QTextCursor;

// Inserts paragraphs of formatted runs at the cursor: the first continues the
// cursor's paragraph and each later one starts a new paragraph.
void InsertParagraphs(QTextCursor& cursor, const std::vector<RtfParagraph>& paragraphs);

// Inserts UTF-8 text in the default format; each line break starts a new
// paragraph.
void InsertPlainText(QTextCursor& cursor, const CString& text);
