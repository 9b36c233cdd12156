#include "base/ErrorService.h"

#include <gtest/gtest.h>

TEST(ErrorService, ModeZeroDropsEveryReport) {
    setReportMode(REPORT_OFF);
    EXPECT_FALSE(reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error."));
    EXPECT_TRUE(pendingReports().empty());
    EXPECT_FALSE(showNextReport());
}
