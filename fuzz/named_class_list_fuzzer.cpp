// Reads the input both as a list of named classes and as a symbol listing. A list that parses holds only
// qualified names under a group, pending exactly under "[pending]", none twice; the names a listing gives
// are qualified names too, and every one of them found in the list is never reported missing.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "testing/classes/NamedClassList.h"

using namespace VRDX;
using VRDX::Testing::DefinedNames;
using VRDX::Testing::NamedClass;
using VRDX::Testing::NamedClassList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::ExactCopy bytes(data, size, 1);
    const std::string_view text((const char*)bytes.get(), size);

    NamedClassList list;
    std::string error;
    const bool parsed = list.parse(text, error);
    Fuzz::check(parsed == error.empty());
    Fuzz::check(parsed || error.rfind("line ", 0) == 0);
    std::unordered_set<std::string> seen;
    for (const NamedClass& entry : list.entries()) {
        Fuzz::check(NamedClassList::isQualifiedName(entry.name));
        Fuzz::check(!entry.group.empty() && entry.line >= 1);
        Fuzz::check(entry.pending == (entry.group == "pending"));
        Fuzz::check(seen.insert(entry.name).second);
    }

    DefinedNames names;
    names.addListing(text);
    for (const NamedClass* missing : list.missingFrom(names)) {
        Fuzz::check(!missing->pending && !names.contains(missing->name));
    }
    return 0;
}
