// Resolves outside link text as the file part of a link made by a database loaded from <root>/game, with
// <root>/game/paths as a search path: whatever file the text names, a database it loads must come from a
// folder at or below <root>/game. <root>/outside.vrdx and every file beyond the game folder stay unread.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/streams/PPathResolver.h"
#include "engine/core/streams/PStream.h"
#include "fuzz/FuzzRuntime.h"
#include "testing/database/DatabaseRuntime.h"

using namespace VRDX;
using Fuzz::check;

namespace {

std::string root;
std::string game;
PDatabase* linking = nullptr;

void removeRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void write(const std::string& relative, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

void setUp() {
    static Testing::DatabaseRuntime runtime;
    check(runtime.result == PE_NO_ERROR);
    Fuzz::silenceReports();
    PStream::registerHandler(PStream::getFileHandler());

    std::string pattern = (std::filesystem::temp_directory_path() / "vrdx-links-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr);
    char* real = realpath(pattern.c_str(), nullptr);
    check(real != nullptr);
    root = real;
    free(real);
    game = root + "/game";
    atexit(removeRoot);
    write("outside.vrdx", "opaque bytes outside");
    write("game/a.vrdx", "opaque bytes a");
    write("game/sub/b.vrdx", "opaque bytes b");
    write("game/paths/c.vrdx", "opaque bytes c");
    write("game/paths/deep/d.vrdx", "opaque bytes d");
    check(PLinkResolver::addSearchPath(("file:" + game + "/paths").c_str(), false) == PE_NO_ERROR);
    PResult result = PE_NO_ERROR;
    linking = PLinkResolver::findDatabase(
        PDatabase::createDatabase("linking.vrdx", ("file:" + game).c_str(), &result));
    check(linking != nullptr);
}

// The folder a database was loaded from, as this system names it (the file stream matches names without
// regard to case, so "Sub" may stand for "sub").
std::string folderOf(const PDatabase* database) {
    const std::string url = database->getBasePath() + std::strlen("file:");
    std::string folder(url.size() + 1, '\0');
    check(PPathResolver::resolve(url.c_str(), folder.data(), folder.size()) == PE_NO_ERROR);
    char* real = realpath(folder.c_str(), nullptr);
    check(real != nullptr);
    std::string result = real;
    free(real);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = std::string((const char*)data, size).c_str();
    PDatabaseKey id = 0;
    if (PLinkResolver::findOrLoadDatabase(&id, text.c_str(), linking, true) == PE_NO_ERROR &&
        id != linking->getId()) {
        PDatabase* loaded = PLinkResolver::findDatabase(id);
        check(loaded != nullptr);
        const std::string folder = folderOf(loaded);
        check(folder == game || folder.rfind(game + "/", 0) == 0);
        check(PLinkResolver::deleteDatabase(id) == PE_NO_ERROR);
    }
    return 0;
}
