// The stream layer's file search: linked files' search locations and the file URL fallback.

#include <cstring>

#include "engine/core/database/PLinkResolverState.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/streams/PFileSearch.h"
#include "engine/core/streams/PStream.h"

namespace VRDX {

namespace {

class PResolverFileSearch : public PFileSearch {
public:
    PStream* openForReading(const char* name, PDatabase* database) override {
        return PLinkResolver::openFile(name, PLinkResolver::OPEN_READ, database);
    }
    PStream* openWithFileURL(const char* name, PDatabase* database) override {
        return PLinkResolverState::openWithFileURL(name, database, nullptr);
    }
    // An object that already carries the file's name keeps it; any other takes it, made unique.
    void nameAfterFile(PObject* object, const PStream* stream, PDatabase* database) override {
        const char* name = stream->getName();
        if (name == nullptr || database == nullptr ||
            (object->getID() != nullptr && std::strcmp(object->getID(), name) == 0)) {
            return;
        }
        PUniqueName unique(database, "%s", name);
        if (unique.getName() != nullptr) {
            (void)object->setID(unique.getName()); // a name that cannot be set leaves the one it has
        }
    }
};

const PResolverFileSearch resolverFileSearch;

} // namespace

void PLinkResolverState::installFileSearch(bool on) {
    PFileSearch::install(on ? const_cast<PResolverFileSearch*>(&resolverFileSearch) : nullptr);
}

} // namespace VRDX
