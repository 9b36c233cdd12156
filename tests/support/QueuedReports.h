#pragma once
// Queues error-service reports for the duration of a test so that a test can assert exactly
// what an operation filed.

#include <zt/base/ErrorService.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class QueuedReports : public ::testing::Test {
protected:
    void SetUp() override {
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
    }

    // Asserts that exactly one report with this origin and message is queued, then drops it.
    static void expectOnlyReport(const std::string& className, const std::string& method, int code,
                                 const std::string& message) {
        ASSERT_EQ(pendingReports().size(), 1u);
        const zt_Report& report = pendingReports().front();
        EXPECT_TRUE(report.hasOrigin);
        EXPECT_EQ(report.className, className);
        EXPECT_EQ(report.methodName, method);
        EXPECT_EQ(report.code, code);
        EXPECT_EQ(report.message, message);
        clearReports();
    }

    // The messages of the queued message-only reports, oldest first; drops them.
    static std::vector<std::string> takeMessages() {
        std::vector<std::string> messages;
        for (const zt_Report& report : pendingReports()) {
            EXPECT_FALSE(report.hasOrigin);
            messages.push_back(report.message);
        }
        clearReports();
        return messages;
    }
};
