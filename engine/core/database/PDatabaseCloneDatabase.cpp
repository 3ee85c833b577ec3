#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseClone.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PElementType.h"

namespace VRDX {

static PObject* cloneInto(PObject* object, PDatabase* database, PDatabaseClone* cloner, PResult* result) {
    return cloner != nullptr ? PDatabase::cloneObject(object, database, cloner, result)
                             : object->clone(database, result);
}

// Objects of every top-level type but nodes, walked by type so that each object is met once (a type's
// walk takes its subtypes along); owned objects are left to their owners.
static PResult cloneObjects(PDatabase* from, PDatabase* to, PDatabaseClone* cloner) {
    const PElementType* node = PElementType::findByName("NODE");
    for (PElementType* type = PElementType::getFirst(); type != nullptr; type = type->getNext()) {
        if (type->getParent() != &PObject::staticType || type->getName() == nullptr || type == node) {
            continue;
        }
        for (PDatabase::TypeIterator it(from, type); it.get() != nullptr; it.next()) {
            PResult result = PE_NO_ERROR;
            if (!it.get()->isExternal() && cloneInto(it.get(), to, cloner, &result) == nullptr) {
                return result;
            }
        }
    }
    return PE_NO_ERROR;
}

// Scene-graph nodes are cloned only here, each root with its subtree.
static PResult cloneScenes(PDatabase* from, PDatabase* to, PDatabaseClone* cloner) {
    for (PSceneEntry* scene = from->getFirstScene(); scene != nullptr; scene = scene->next) {
        if (cloner != nullptr && !cloner->shouldClone(scene->root->getType())) {
            continue;
        }
        PResult result = PE_NO_ERROR;
        PObject* root = cloneInto(scene->root, to, cloner, &result);
        if (root == nullptr) {
            return result;
        }
        result = to->addScene(root);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

// On failure the new database goes, and with it what the cloner queued and recorded for it: running the
// cloner afterwards must not reach the deleted clones.
PDatabaseKey PDatabase::clone(PDatabaseClone* cloner, const char* newName, const char* newBasePath,
                              PResult* result) {
    if (newName == nullptr || newBasePath == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return 0;
    }
    PResult created = PE_NO_ERROR;
    const PDatabaseKey key = createDatabase(newName, newBasePath, &created);
    if (created != PE_NO_ERROR) {
        setResult(result, created);
        return 0;
    }
    PDatabase* copy = PLinkResolver::lockDatabase(key, false);
    if (copy == nullptr) {
        setResult(result, PE_NOT_FOUND);
        return 0;
    }
    PDatabaseClone::Checkpoint before = {};
    if (cloner != nullptr) {
        before = cloner->checkpoint();
        cloner->setTargetDatabase(copy);
    }
    PResult step = cloneObjects(this, copy, cloner);
    if (step == PE_NO_ERROR) {
        step = cloneScenes(this, copy, cloner);
    }
    if (step != PE_NO_ERROR) {
        if (cloner != nullptr) {
            cloner->discardSince(before);
        }
        copy->unlock();
        (void)PLinkResolver::deleteDatabase(key);
        setResult(result, step);
        return 0;
    }
    if (cloner == nullptr) {
        (void)copy->runFixups();
    }
    copy->markLoaded();
    copy->unlock();
    setResult(result, PE_NO_ERROR);
    return key;
}

} // namespace VRDX
