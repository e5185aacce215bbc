#pragma once

#include <string>

// The messages of the flood: "flood 000000", "flood 000001" and so on.
std::string FloodText(int number);
// The first count messages as they go on the wire, each ended by a NUL.
std::string FloodBytes(int count);
// The number of a flood message's text, or -1 when the text is none.
int FloodNumber(const std::string& text);
