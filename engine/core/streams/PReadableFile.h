#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PReadableFile

    The one way this system opens a file to read it. Every reader of a
    file goes through it: the engine's file streams (scenes, images,
    shaders, command scripts), the whole-file layer of platform/files
    (PWholeFile: the game's data files, fonts, sounds, settings, the
    online store's files and the save) and so the game's file device.

    A file is opened non-blocking, so that a FIFO or a device cannot hold
    the caller; the descriptor must then name a regular file, and its size
    may not pass the limit of its kind. Only then is O_NONBLOCK taken off
    and the descriptor handed over. A folder, FIFO, socket or device, and
    a file longer than its kind allows, is refused before a byte is read,
    with one printed line that names the path and why; the caller goes on
    as for a missing file. A missing file prints nothing (its reader says
    what it misses).

    Kinds: each kind of file has its limit here (KINDS) and nowhere else,
    far above the largest file of that kind the content tool writes. The engine's streams
    and the game's file device, which open files of many kinds by name,
    take the kind from the name's ending (kindOfName); readers that know
    what they read name it.

        uint64_t size = 0;
        PResult result = PE_NO_ERROR;
        const int file = PReadableFile::open(path, PFileKind::SCENE, &size, &result);
        if (file < 0) { ...result: PE_FILE_NOT_FOUND, PE_ACCESS_DENIED (not a regular file or not
                        readable), PE_OUT_OF_RANGE (longer than the kind's limit), another failure... }

===============================================================================
*/
enum class PFileKind : uint8_t {
    SCENE,                                      // scenes, binary or XML, plain or gzip (models, image sets)
    IMAGE,                                      // TGA, DDS, PNG and BMP images
    SHADER,                                     // shader sources
    GAME_DATA,                                  // binary data: grids, weapons, level and interface scripts
    TEXT,                                       // collision lists, clip lists, string tables
    SETTINGS,                                   // the settings file
    SOUND_PROJECT,
    WAVE,
    FONT,
    STORE,                                      // the online store's own files (users, achievements)
    SAVE,                                       // the store's remote files: the progress record (GRX.SAV)
    COMMAND_SCRIPT,                             // a command script or argument file given on the command line
    OTHER,                                      // any name without a kind of its own
    COUNT
};

struct PReadableFile {
    struct Kind {
        PFileKind kind;
        const char* name;                       // for messages
        uint64_t limit;                         // the most bytes a file of the kind may hold
        const char* endings;                    // the name endings of the kind, each after a '|'
    };
    static constexpr uint64_t MIB = 1024 * 1024;
    // Every kind's limit, far above the largest file of the kind the content tool writes (given after it). A
    // name without a kind of its own (a level description has no ending) gets the engine's load size limit.
    static constexpr Kind KINDS[] = {
        {PFileKind::SCENE, "scene file", 64 * MIB, "|.VRDX|.GZ|.XML"},                // 116 KB
        {PFileKind::IMAGE, "image file", 128 * MIB, "|.DDS|.TGA|.PNG|.BMP"},          // 1 MB (a font page)
        {PFileKind::SHADER, "shader source", 1 * MIB, "|.CGF|.CGV|.GLSL|.VERT|.FRAG"}, // 856 bytes
        {PFileKind::GAME_DATA, "game data file", 16 * MIB, "|.BIN|.GRD|.DAT"},       // 23 KB (a grid)
        {PFileKind::TEXT, "text file", 16 * MIB, "|.TXT|.LNG"},                       // 39 KB (strings)
        {PFileKind::SETTINGS, "settings file", 16 * MIB, ""},                         // 1.6 KB
        {PFileKind::SOUND_PROJECT, "sound project", 16 * MIB, "|.FEV"},               // 19 KB
        {PFileKind::WAVE, "wave file", 64 * MIB, "|.WAV"},                            // 132 KB
        {PFileKind::FONT, "font file", 16 * MIB, "|.FNT"},                            // 11 KB
        {PFileKind::STORE, "online store file", 16 * MIB, ""},                       // 322 bytes (users)
        {PFileKind::SAVE, "saved file", 100 * MIB, "|.SAV"},                          // 22 KB (GRX.SAV)
        {PFileKind::COMMAND_SCRIPT, "command script", 256 * MIB, ""},                 // 260 KB (a test's)
        {PFileKind::OTHER, "file", 256 * MIB, ""},                                    // 2 KB (a level)
    };
    static_assert(sizeof(KINDS) / sizeof(KINDS[0]) == (size_t)PFileKind::COUNT, "a record for every kind");

    static constexpr const Kind& kindRecord(PFileKind kind) {
        return KINDS[(size_t)kind < (size_t)PFileKind::COUNT ? (size_t)kind : (size_t)PFileKind::OTHER];
    }
    // The most bytes a file of the kind may hold.
    static constexpr uint64_t getLimit(PFileKind kind) { return kindRecord(kind).limit; }
    // The kind's name for messages ("scene file").
    static constexpr const char* getName(PFileKind kind) { return kindRecord(kind).name; }
    // The kind of a file from the ending of its name (ASCII case aside): OTHER when the ending names none.
    static PFileKind kindOfName(const char* name);

    // The code of a failed call of the file system from its error number (for reads and writes alike).
    static PResult resultOf(int error);

    // Opens the path (a path of this system, already resolved) to read it: a descriptor (close-on-exec,
    // blocking again), with *size the file's size; or -1 with *result saying why (a refusal printed).
    static int open(const char* path, PFileKind kind, uint64_t* size, PResult* result);
};

} // namespace VRDX
