/*
 * Checks the print channel and the error reports through the text that arrives at a callback or on
 * stderr. The callbacks are process-wide and the error location is kept per thread, so state set
 * by one test reaches the next; tests that set a location or an error callback put it back at
 * their end.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/base/PPrint.h"
#include "testing/PrintCapture.h"

using namespace VRDX;
using VRDX::Testing::PrintCapture;

TEST(PPrint, DefaultCallbackExistsBeforeAnyIsSet) {
    PPrintfCallback* callback = PPrintfCallback::getCallback();
    ASSERT_NE(callback, nullptr);
    testing::internal::CaptureStderr();
    print("unchanged text");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unchanged text");
}

TEST(PPrint, SetAndResetCallback) {
    PPrintfCallback* initial = PPrintfCallback::getCallback();
    {
        PrintCapture capture;
        VRDX::printf("%d-%s", 42, "x");
        EXPECT_EQ(capture.output, "42-x");
    }
    EXPECT_EQ(PPrintfCallback::getCallback(), initial);
    PrintCapture capture;
    // The capture object is still alive here, but the default callback is current again, so the
    // text goes to stderr and the capture stays empty.
    PPrintfCallback::resetCallback();
    print("lost");
    EXPECT_EQ(capture.output, "");
}

TEST(PPrint, LongOutputIsCutAt16383Characters) {
    PrintCapture capture;
    std::string text(20000, 'a');
    VRDX::printf("%s", text.c_str());
    // The 16384-byte print buffer gives one byte to the terminator.
    EXPECT_EQ(capture.output.size(), 16383u);
}

TEST(PPrint, PrintfArgsTakesFourArguments) {
    PrintCapture capture;
    printfArgs("%s %s %s %s", "a", "b", "c", "d");
    EXPECT_EQ(capture.output, "a b c d");
}

TEST(PPrint, AssertionHeaderAndFatalError) {
    PrintCapture capture;
    printAssertionHeader("file.cpp", 7);
    EXPECT_EQ(capture.output, "file.cpp(7) : Assertion failed : ");
    capture.clear();
    EXPECT_EQ(fatalError("broken %d", 3), 1);
    EXPECT_EQ(capture.output, "broken 3\n");
}

namespace {

// The members are static because PErrorCallback is a plain function pointer with no context
// argument. The result 77 matches no PResult code, so a caller that sees it knows it came from
// this callback.
struct ReportSink {
    static inline std::string report;
    static inline int line = -1;
    static PResult callback(const char* text, const char* file, int l, const char* function) {
        report = text;
        line = l;
        return (PResult)77;
    }
};

} // namespace

TEST(PPrint, ReportErrorWithoutCallbackPrintsNothing) {
    PrintCapture capture;
    setErrorLocation(nullptr, 0, nullptr);
    // Holds only while no earlier test has made a report on this thread.
    EXPECT_STREQ(getLastErrorReport(), "");
    EXPECT_EQ(reportError("nothing %d", 1), 0);
    EXPECT_EQ(capture.output, "");
    // The report is stored even when there is no callback to receive it.
    EXPECT_STREQ(getLastErrorReport(), "nothing 1");
}

TEST(PPrint, ReportErrorPrefixesTheStoredLocation) {
    setErrorCallback(&ReportSink::callback);
    // A line other than 0 is enough to produce the prefix; the null file and function each become
    // "unknown".
    setErrorLocation(nullptr, 12, nullptr);
    EXPECT_EQ(reportError("bad %s", "thing"), 77);
    EXPECT_EQ(ReportSink::report, "unknown(12): unknown: bad thing");
    EXPECT_EQ(ReportSink::line, 12);

    setErrorLocation("db.cpp", 3, "load");
    (void)reportError("x");
    EXPECT_EQ(ReportSink::report, "db.cpp(3): load: x");

    setErrorLocation(nullptr, 0, nullptr);
    (void)reportError("plain");
    EXPECT_EQ(ReportSink::report, "plain");

    std::string longText(5000, 'z');
    (void)reportError("%s", longText.c_str());
    // The 2048-byte report buffer holds 2047 characters and the terminator.
    EXPECT_EQ(ReportSink::report.size(), 2047u);
    setErrorCallback(nullptr);
}

TEST(PPrint, EachThreadKeepsItsOwnReport) {
    setErrorLocation("main.cpp", 1, "main");
    (void)reportError("from main");
    std::string fromWorker;
    std::thread worker([&] {
        EXPECT_STREQ(getLastErrorReport(), "");
        (void)reportError("from worker");
        // Copied into a string because the worker's buffer ends with its thread.
        fromWorker = getLastErrorReport();
    });
    worker.join();
    EXPECT_EQ(fromWorker, "from worker");
    EXPECT_STREQ(getLastErrorReport(), "main.cpp(1): main: from main");
    setErrorLocation(nullptr, 0, nullptr);
}
