/*
 * Sends formatted text to one process-wide callback and builds error reports in a per-thread
 * buffer. The printf-style functions format into a fixed stack buffer and pass it to print, which
 * looks up the current callback on every call. Error reports bypass that channel: reportError puts
 * the location last set on the calling thread before the message and hands the text to the error
 * callback, so the location must be set first and on the same thread.
 */
#include "engine/core/base/PPrint.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace VRDX {

/*
===============================================================================

    Print channel

===============================================================================
*/

void PPrintfCallback::print(const char* text) {
    std::fputs(text, stderr);
}

static PPrintfCallback& defaultCallback() {
    static PPrintfCallback callback;
    return callback;
}

static std::atomic<PPrintfCallback*> currentCallback{nullptr};

// Installs the default object when the stored pointer is null, which covers both the first use and
// a null given to setCallback.
PPrintfCallback* PPrintfCallback::getCallback() {
    PPrintfCallback* callback = currentCallback.load(std::memory_order_acquire);
    if (callback == nullptr) {
        callback = &defaultCallback();
        currentCallback.store(callback, std::memory_order_release);
    }
    return callback;
}

void PPrintfCallback::setCallback(PPrintfCallback* callback) {
    defaultCallback();
    currentCallback.store(callback, std::memory_order_release);
}

void PPrintfCallback::resetCallback() {
    currentCallback.store(&defaultCallback(), std::memory_order_release);
}

void print(const char* text) {
    PPrintfCallback::getCallback()->print(text);
}

void vprintf(const char* format, va_list args) {
    char buffer[PRINT_BUFFER_SIZE];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    print(buffer);
}

void printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void Extra::debugPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

// Each conversion in the format has to take a pointer, such as %s or %p; arguments beyond those
// the format uses are ignored.
void printfArgs(const char* format, const void* a, const void* b, const void* c, const void* d) {
    char buffer[PRINT_BUFFER_SIZE];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(buffer, sizeof(buffer), format, a, b, c, d);
#pragma GCC diagnostic pop
    print(buffer);
}

void printAssertionHeader(const char* file, int line) {
    printf("%s(%d) : Assertion failed : ", file, line);
}

// A debugger break only makes sense with a debugger: without one, SIGTRAP would end the process.
static bool isTracerAttached() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return false;
    }
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            int pid = 0;
            std::sscanf(line + 10, "%d", &pid);
            traced = pid != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

int fatalError(const char* format, ...) {
    char message[PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    // The size is one less than the buffer to keep room for the newline: a 20000-character message
    // is cut to 16382 characters, the newline goes to index 16382 and the terminator to 16383.
    int length = std::vsnprintf(message, sizeof(message) - 1, format, args);
    va_end(args);
    if (length < 0) {
        length = 0;
    } else if (length > (int)sizeof(message) - 2) {
        length = (int)sizeof(message) - 2;
    }
    message[length] = '\n';
    message[length + 1] = '\0';
    // Printed through %s so that percent signs in the finished message are not formatted a second
    // time.
    printf("%s", message);
    if (isTracerAttached()) {
        std::raise(SIGTRAP);
    }
    return 1;
}

/*
===============================================================================

    Error reports

===============================================================================
*/

// Reports are built per thread: loads run on the main thread, the game's input/output thread and
// the loading threads, and each reads back its own last report.
static thread_local char errorReport[ERROR_REPORT_SIZE];
// Only the pointers are kept, so the strings must outlive the reports that use them. The location
// stays in force until it is set again.
static thread_local const char* errorFile = nullptr;
static thread_local int errorLine = 0;
static thread_local const char* errorFunction = nullptr;
static std::atomic<PErrorCallback> errorCallback{nullptr};

void setErrorCallback(PErrorCallback callback) {
    errorCallback = callback;
}

PErrorCallback getErrorCallback() {
    return errorCallback.load();
}

void setErrorLocation(const char* file, int line, const char* function) {
    errorFile = file;
    errorLine = line;
    errorFunction = function;
}

const char* getLastErrorReport() {
    return errorReport;
}

PResult reportError(const char* format, ...) {
    int prefix = 0;
    if (errorLine != 0) {
        prefix = std::snprintf(errorReport, sizeof(errorReport), "%s(%d): %s: ",
                               errorFile != nullptr ? errorFile : "unknown", errorLine,
                               errorFunction != nullptr ? errorFunction : "unknown");
        if (prefix < 0) {
            prefix = 0;
        } else if (prefix > (int)sizeof(errorReport) - 1) {
            // With the prefix at 2047 one byte is left, which the terminator takes, so none of the
            // message fits.
            prefix = (int)sizeof(errorReport) - 1;
        }
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorReport + prefix, sizeof(errorReport) - prefix, format, args);
    va_end(args);
    // Loaded once, so the pointer tested is the one called even if another thread changes it in
    // between.
    PErrorCallback callback = errorCallback.load();
    if (callback == nullptr) {
        return PE_NO_ERROR;
    }
    // The callback gets the raw location: file and function can be null where the text says
    // unknown. The text is this thread's own buffer, which its next report overwrites.
    return callback(errorReport, errorFile, errorLine, errorFunction);
}

} // namespace VRDX
