/*
 * Reads a command script into memory and runs it one command at a time against the application.
 * The text comes from a file or a caller's bytes, ends up in one owned block, and is then cut up
 * in place: parsing writes zeros into it and moves a cursor forward, so a script can be run
 * through once per load. Each parsed name is looked up in the command table and its handler is
 * called with the argument text. Handlers change the application's state directly and then call
 * the same life-cycle steps a normal frame uses. A false answer from parsing, lookup or handler
 * ends the script.
 */
#include "framework/src/PApplicationScript.h"

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/PError.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/types/PEngineSettings.h"
#include "framework/src/PApplication.h"

// Badly formed commands are printed up to this many characters.
static constexpr size_t SHOWN_COMMAND_LENGTH = 1024;

// White space as the C locale's isspace has it.
static bool isBlank(char c) {
    // Spelled out so that neither the process's locale nor a negative char changes the result, as
    // could happen with isspace.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only A to Z change; bytes outside ASCII compare exactly.
static char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (foldCase(*a) != foldCase(*b)) {
            return false;
        }
    }
    // The loop stops at the shorter string's end, so this is true only when both have ended:
    // "Quit" does not match "QuitNow".
    return *a == *b;
}

// Created on the first call and kept for the rest of the process, since every number scan uses it.
static locale_t getCLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}

// Ownership of the block passes here whatever the answer: it is kept on success and freed on
// refusal, so callers must not free it afterwards.
bool PApplicationScriptBuffer::take(void* block, size_t bytes) {
    if (block == nullptr || bytes == 0 || bytes > UINT32_MAX) {
        VRDX::PMemory::free(block);
        return false;
    }
    data.reset(block);
    size = (uint32_t)bytes;
    cursor = (char*)block;
    // The usable text may be shorter than size: with "Quit()", a zero byte and more text, end lies
    // 6 characters in and the rest is never parsed.
    end = cursor + std::strlen(cursor);         // the block's last byte is a zero
    return true;
}

bool PApplicationScriptBuffer::load(const char* fileName, VRDX::PResult* result) {
    VRDX::PResult answer = VRDX::PE_FILE_NOT_FOUND;
    VRDX::PStream* stream = VRDX::PFileStream::createReading(fileName, nullptr, VRDX::PFileKind::COMMAND_SCRIPT);
    if (stream == nullptr) {
        if (result != nullptr) {
            *result = answer;
        }
        return false;
    }
    size_t bytes = 0;
    void* block = nullptr;
    if (stream->isOpen()) {
        block = stream->readEntireStream(&bytes, true, (size_t)VRDX::getLoadSizeLimit(), &answer);
    }
    if (block != nullptr && stream->finishReading() != VRDX::PE_NO_ERROR) {
        VRDX::PMemory::free(block);             // the device failed part-way: no half a script
        block = nullptr;
        answer = VRDX::PE_UNKNOWN_ERROR;
    }
    (void)stream->close(); // a read stream has nothing to flush
    delete stream;
    // Decided before take, which frees a block it refuses. It is used only when the read itself
    // reported no error, so an earlier and more exact reason is kept.
    const VRDX::PResult refused = block == nullptr ? VRDX::PE_UNKNOWN_ERROR : VRDX::PE_OUT_OF_RANGE;
    const bool taken = take(block, bytes);
    if (!taken && answer == VRDX::PE_NO_ERROR) {
        answer = refused;                       // a stream without a block of its own, or over 4 GiB
    }
    if (result != nullptr) {
        *result = taken ? VRDX::PE_NO_ERROR : answer;
    }
    return taken;
}

bool PApplicationScriptBuffer::setText(const char* text, size_t length) {
    // The added zero byte must fit too: the longest accepted text gives a size of exactly
    // UINT32_MAX.
    if (text == nullptr || length >= UINT32_MAX) {
        return false;
    }
    char* block = (char*)VRDX::PMemory::allocate(length + 1);
    if (block == nullptr) {
        return false;
    }
    std::memcpy(block, text, length);
    block[length] = '\0';
    return take(block, length + 1);
}

void PApplicationScript::addCommand(Handler handler, const char* name) {
    Command command;
    command.handler = handler;
    const size_t length = name != nullptr ? strnlen(name, NAME_SIZE - 1) : 0;
    std::memcpy(command.name, name, length);
    command.name[length] = '\0';
    commands.push_back(command);
}

// The framework's names enter the table first, and lookup takes the first match, so a command
// added later under one of these names is never reached.
PApplicationScriptProxy::PApplicationScriptProxy(PApplication* application) : PApplicationScript(application) {
    addCommand(renderFrame, "RenderFrame");
    addCommand(animate, "Animate");
    addCommand(keypress, "Keypress");
    addCommand(mousepress, "Mousepress");
    addCommand(startFrame, "StartFrame");
    addCommand(collectProfile, "CollectProfile");
    addCommand(quit, "Quit");
}

std::unique_ptr<PApplicationScriptProxy> PApplicationScriptProxy::create(PApplication* application,
                                                                         const char* fileName,
                                                                         VRDX::PResult* result) {
    std::unique_ptr<PApplicationScriptProxy> proxy = std::make_unique<PApplicationScriptProxy>(application);
    if (!proxy->load(fileName, result)) {
        return nullptr;
    }
    return proxy;
}

// For "Animate(0.5) Quit()" the "(" is at 7 and the ")" at 11; both become zeros, giving "Animate"
// and "0.5", and the cursor rests on the blank at 12, ready for the next call.
bool PApplicationScriptProxy::parseCommand(char** name, char** arguments) {
    if (cursor == nullptr) {
        return false;
    }
    while (cursor < end && isBlank(*cursor)) {
        cursor++;
    }
    if (cursor >= end) {
        cursor = end;
        // Set only when nothing but white space was left, which lets a caller tell a finished
        // script from one that stopped early.
        ended = true;
        return false;
    }
    char* start = cursor;
    // Both searches begin at the command's start, so a stray ")" ahead of the "(" is found and
    // refused below.
    char* open = (char*)std::memchr(start, '(', (size_t)(end - start));
    char* close = (char*)std::memchr(start, ')', (size_t)(end - start));
    if (open == nullptr || close == nullptr) {
        cursor = end;
        return false;
    }
    // The cursor moves past the ")" before zeros are written, so later calls never meet them.
    // Anything joined to the ")" is skipped up to the next blank: in "Quit()Animate(1)" only Quit
    // runs.
    cursor = close;
    while (cursor < end && !isBlank(*cursor)) {
        cursor++;
    }
    if (open == start || close < open) {
        const size_t length = (size_t)(cursor - start);
        PApplication::print("Badly formed command %.*s\n",
                            (int)(length < SHOWN_COMMAND_LENGTH ? length : SHOWN_COMMAND_LENGTH), start);
        return false;
    }
    *open = '\0';
    *close = '\0';
    *name = start;
    *arguments = open + 1;
    return true;
}

bool PApplicationScriptProxy::runCommand() {
    char* name = nullptr;
    char* arguments = nullptr;
    if (!parseCommand(&name, &arguments)) {
        return false;
    }
    // The name is compared whole, so a blank before the "(" makes it unknown.
    for (const Command& command : commands) {
        if (equalsIgnoringCase(name, command.name)) {
            return command.handler(application, arguments);
        }
    }
    PApplication::print("Unrecognised command %s(%s)\n", name, arguments);
    return false;
}

// Arguments that do not read as what the command takes end the script.
static bool badlyFormed(const char* name, const char* arguments) {
    PApplication::print("Badly formed command %s(%s)\n", name, arguments);
    return false;
}

bool PApplicationScriptProxy::scanSeconds(const char* text, float* seconds) {
    char* stop = nullptr;
    const float value = strtof_l(text, &stop, getCLocale());
    // An unmoved stop means that no number was found. Text after a number is ignored, so "0.5s"
    // reads as 0.5.
    if (stop == text) {
        return false;
    }
    *seconds = value;
    return true;
}

static bool scanInteger(const char* text, int32_t* value, const char** stop) {
    char* after = nullptr;
    // strtol_l sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse
    // a good number.
    errno = 0;
    const long read = strtol_l(text, &after, 10, getCLocale());
    // long can be wider than 32 bits, so the range is checked before the cast.
    if (after == text || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) {
        return false;
    }
    *value = (int32_t)read;
    *stop = after;
    return true;
}

bool PApplicationScriptProxy::scanPosition(const char* text, int32_t* x, int32_t* y) {
    const char* next = nullptr;
    int32_t first = 0;
    int32_t second = 0;
    // The comma must follow the first number directly: "12, 34" is read, "12 ,34" is not. The
    // outputs are written only once both numbers are good.
    if (!scanInteger(text, &first, &next) || *next != ',' || !scanInteger(next + 1, &second, &next)) {
        return false;
    }
    *x = first;
    *y = second;
    return true;
}

bool PApplicationScriptProxy::renderFrame(PApplication* application, const char* arguments) {
    // A frame without a page of its own allocates nothing from the scratch memory; its users cope with null.
    (void)VRDX::PScratchAllocator::get().newFrame();
    // The new scratch frame must come first, as Render draws its temporary memory from it. The
    // picture is saved afterwards, whatever Render answered.
    const bool rendered = application->Render();
    if (arguments[0] != '\0') {
        const VRDX::PResult saved = application->saveScreenshot(arguments);
        if (saved != VRDX::PE_NO_ERROR) {
            // The script goes on; the message says that the picture is missing.
            PApplication::print("RenderFrame: the screenshot %s was not saved: %s\n", arguments,
                                VRDX::PError::getErrorString(saved));
        }
    }
    return rendered;
}

bool PApplicationScriptProxy::animate(PApplication* application, const char* arguments) {
    float seconds = 0.0f;
    if (!scanSeconds(arguments, &seconds)) {
        return badlyFormed("Animate", arguments);
    }
    // delta is replaced while elapsed accumulates: two Animate(0.5) commands leave delta at 0.5
    // and elapsed 1.0 further on.
    application->delta = seconds;
    application->elapsed += seconds;
    return application->Animate();
}

bool PApplicationScriptProxy::keypress(PApplication* application, const char* arguments) {
    // Unsigned, so that a byte above 127 indexes the 256-entry table instead of going negative.
    // Only the first character counts, even a blank.
    const uint8_t key = (uint8_t)arguments[0];
    if (key == 0) {
        return badlyFormed("Keypress", arguments);
    }
    application->keyPressed[key] = 1;
    application->keyPressName = arguments;
    const bool answer = application->CheckQuit();
    // The key is released before returning, even when CheckQuit answered false, so the press does
    // not leak into later commands.
    application->keyPressed[key] = 0;
    application->keyPressName = nullptr;
    return answer;
}

bool PApplicationScriptProxy::mousepress(PApplication* application, const char* arguments) {
    int32_t x = 0;
    int32_t y = 0;
    if (!scanPosition(arguments, &x, &y)) {
        return badlyFormed("Mousepress", arguments);
    }
    application->mouseOrbit = true;
    application->cameraInputChanged = true;
    application->mouseX = x;
    application->mouseY = y;
    application->mouseDeltaX = 0;
    application->mouseDeltaY = 0;
    const bool answer = application->CheckQuit();
    // Only the button is released; the position and cameraInputChanged stay set for a later
    // Animate to see.
    application->mouseOrbit = false;
    return answer;
}

// Answers true so that scripts containing the command carry on; the parameters exist only to fit
// Handler.
bool PApplicationScriptProxy::startFrame(PApplication*, const char*) {
    return true;
}

bool PApplicationScriptProxy::collectProfile(PApplication*, const char*) {
    return true;
}

bool PApplicationScriptProxy::quit(PApplication* application, const char*) {
    // Sets the flag directly, without CheckQuit, and still answers true: asking to quit counts as
    // a command that succeeded.
    application->quit = true;
    return true;
}
