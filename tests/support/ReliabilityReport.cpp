/*
 * Appends one tab-separated row to the running test's own file, with line breaks and tabs in the
 * fields turned into spaces so that the row stays whole. A variable that is unset or empty turns
 * reporting off.
 */
#include "tests/support/ReliabilityReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

std::string ReportFile(const char* directory) {
    // Null outside a running test; such rows go to report.tsv.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string file = test == nullptr ? std::string("report")
                                       : std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names.
    for (char& c : file) {
        if (c == '/') c = '-';
    }
    return std::string(directory) + "/" + file + ".tsv";
}

// A field of the table holds no tab and no line break.
std::string OneField(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n') c = ' ';
    }
    return text;
}

}  // namespace

void ReportReliability(const std::string& kind, const std::string& tried, const std::string& seen) {
    const char* directory = std::getenv("KESTROVA_REPORT_DIR");
    if (directory == nullptr || *directory == '\0') return;
    const std::string file = ReportFile(directory);
    // Appending keeps the earlier rows when a test reports several times.
    std::ofstream out(file, std::ios::app);
    const std::string verdict = testing::Test::HasFailure() ? "FAILED: " : "";
    out << OneField(kind) << '\t' << OneField(tried) << '\t' << verdict << OneField(seen) << '\n';
    EXPECT_TRUE(out.good()) << "cannot write " << file;
}

std::string WithThousands(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t at = 0; at < digits.size(); ++at) {
        // A comma goes where a multiple of three digits remains: in 1234567 before the 2, with six
        // left, and before the 5, with three left. The first test keeps 123456 from starting with
        // one.
        if (at > 0 && (digits.size() - at) % 3 == 0) grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}
