#pragma once

#include <cstdint>
#include <string>

// The rows of the reliability table in docs/reliability.md come from the
// tests that tried something: each writes what it tried and what it saw into
// the directory named by KESTROVA_REPORT_DIR, one file per test (./test.sh
// empties it first).
// A row written after a failed check says so first. Without that variable
// nothing is written.
void ReportReliability(const std::string& kind, const std::string& tried, const std::string& seen);

// 1234567 as "1,234,567", as the table shows figures.
std::string WithThousands(std::uint64_t number);
