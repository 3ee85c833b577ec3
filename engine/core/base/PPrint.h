#pragma once

#include <cstdarg>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PPrintfCallback

    The engine's one text-output channel. Every engine print ends in print()
    of the current callback. The default callback writes the text to stderr
    unchanged; an application installs its own object with setCallback and
    keeps it alive while it is current. print() takes no lock: a callback
    that worker or loading threads can reach must be safe to call from them.

===============================================================================
*/
class PPrintfCallback {
public:
    virtual ~PPrintfCallback() = default;
    virtual void print(const char* text);

    static void setCallback(PPrintfCallback* callback);
    static void resetCallback();
    static PPrintfCallback* getCallback();      // the current callback, the default one until set
};

// Engine error callback: (report text, file, line, function); its result is reportError's result.
typedef PResult (*PErrorCallback)(const char* report, const char* file, int line, const char* function);

const int PRINT_BUFFER_SIZE = 16384;            // printf output beyond 16383 characters is cut
const int ERROR_REPORT_SIZE = 2048;

void print(const char* text);
void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vprintf(const char* format, va_list args);
// The four-argument variant the type registry's attribute check uses.
void printfArgs(const char* format, const void* a, const void* b, const void* c, const void* d);
// Prints "%s(%d) : Assertion failed : "; the asserting code prints the condition after it.
void printAssertionHeader(const char* file, int line);
// Prints the message with a newline, breaks into an attached debugger, returns 1.
int fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Error reports: "%s(%d): %s: " from the stored location (when its line is not 0), then the message,
// handed to the error callback. The location and the last report are kept per thread.
PResult reportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setErrorCallback(PErrorCallback callback);
PErrorCallback getErrorCallback();
void setErrorLocation(const char* file, int line, const char* function);
const char* getLastErrorReport();               // this thread's last report; empty before the first

namespace Extra {
// printf for the engine's extra helpers (procedural textures, scene binding); their headers declare it too.
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace Extra

} // namespace VRDX

// Checked in debug builds: prints the assertion header and the condition, then carries on.
#ifdef NDEBUG
#define VRDX_ASSERT(condition) ((void)0)
#else
#define VRDX_ASSERT(condition)                                                                               \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::VRDX::printAssertionHeader(__FILE__, __LINE__);                                                \
            ::VRDX::printf("%s\n", #condition);                                                              \
        }                                                                                                    \
    } while (0)
#endif
