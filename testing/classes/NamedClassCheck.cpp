// vrdx_named_class_check: fails when a class the subsystems promise is missing from the built libraries.
//
//     vrdx_named_class_check <nm program> <list file> <static library>...
//
// The libraries' defined symbols are read through one `<nm program> -C --defined-only <library>...` (run
// directly, no shell; one process for all of them, as starting a process is the dear part here);
// every name of the list outside its "[pending]" block must be defined by at least one of them. Exit codes:
// 0 all present, 1 a name is missing (each printed with its group and list line), 2 the list or a library
// could not be read.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/classes/NamedClassList.h"
#include "testing/process/ChildProcess.h"
#include "testing/streams/TempFolder.h"

using VRDX::Testing::ChildProcess;
using VRDX::Testing::DefinedNames;
using VRDX::Testing::NamedClass;
using VRDX::Testing::NamedClassList;
using VRDX::Testing::TempFolder;

namespace {

enum NamedClassCheckExit { kAllPresent = 0, kSomeMissing = 1, kUnreadable = 2 };

// Bound against a hung nm: 10 ms polls, ten minutes in all (never a timing check).
const int kNmPolls = 60000;

bool readWholeListFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool readLibraryNames(const std::string& nm, const std::vector<std::string>& libraries, const TempFolder& folder,
                      DefinedNames& names) {
    std::vector<std::string> arguments{"-C", "--defined-only"};
    arguments.insert(arguments.end(), libraries.begin(), libraries.end());
    ChildProcess child;
    if (!child.start(nm, arguments, folder.path, folder.path + "/home", folder.path + "/nm.txt")) {
        std::fprintf(stderr, "error: cannot run %s\n", nm.c_str());
        return false;
    }
    if (!child.waitAtMost(kNmPolls) || child.exitCode != 0) {
        std::fprintf(stderr, "error: %s could not list the libraries:\n%s\n", nm.c_str(), child.output().c_str());
        return false;
    }
    names.addListing(child.output());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <nm program> <list file> <static library>...\n", argv[0]);
        return kUnreadable;
    }
    const std::string nm = argv[1];
    const std::string listPath = argv[2];
    std::string text;
    if (!readWholeListFile(listPath, text)) {
        std::fprintf(stderr, "error: cannot read %s\n", listPath.c_str());
        return kUnreadable;
    }
    NamedClassList list;
    std::string error;
    if (!list.parse(text, error)) {
        std::fprintf(stderr, "error: %s: %s\n", listPath.c_str(), error.c_str());
        return kUnreadable;
    }
    TempFolder folder;
    if (folder.path.empty()) {
        std::fprintf(stderr, "error: no temporary folder\n");
        return kUnreadable;
    }
    DefinedNames names;
    if (!readLibraryNames(nm, std::vector<std::string>(argv + 3, argv + argc), folder, names)) {
        return kUnreadable;
    }
    const std::vector<const NamedClass*> missing = list.missingFrom(names);
    for (const NamedClass* entry : missing) {
        std::printf("missing: %s (%s, %s line %d)\n", entry->name.c_str(), entry->group.c_str(), listPath.c_str(),
                    entry->line);
    }
    const std::size_t pending = list.pendingCount();
    std::printf("named classes: %zu checked, %zu missing, %zu pending (not checked), %d libraries\n",
                list.entries().size() - pending, missing.size(), pending, argc - 3);
    return missing.empty() ? kAllPresent : kSomeMissing;
}
