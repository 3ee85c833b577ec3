// Loads the input as a scene file with the scene-node records registered, so that node elements (their
// attributes, TRANSFORM and BOUNDINGBOX data, child nodes nested to any depth) are read from outside
// bytes. A load may fail but must not crash. Every node tree that loads is walked both ways (each walk
// meets every node once), its world matrices are brought up to date, and the database is saved and must
// load again with as many nodes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "engine/scene/nodes/PTraversal.h"
#include "fuzz/FuzzRuntime.h"
#include "testing/database/DatabaseRuntime.h"

using namespace VRDX;
using Fuzz::check;

namespace {

class Counter : public PTraversal {
public:
    PVisitResult visit(PNode* node, uintptr_t) override {
        node->updateWorldMatrixCached(getId(), 0, 0);
        node->setFrameStamp(getId());
        visits++;
        return VISIT_CONTINUE;
    }
    uint32_t visits = 0;
};

void setUp() {
    Fuzz::startRuntime([] {
        registerSceneNodeTypes();
        runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
    });
}

// Walks every tree of the database; the number of nodes, each checked to be met once by both walks.
uint32_t walkTrees(PDatabase* database) {
    uint32_t nodes = 0;
    uint32_t walked = 0;
    for (PDatabase::TypeIterator it(database, &PNode::staticType); it.get() != nullptr; it.next()) {
        nodes++;
        PNode* node = static_cast<PNode*>(it.get());
        if (node->getParent() == nullptr) {
            Counter depthFirst;
            check(depthFirst.traverse(node) == 1);
            Counter levels;
            check(levels.traverseLevels(node, 0) != 0);
            check(levels.visits == depthFirst.visits);
            walked += depthFirst.visits;
        }
    }
    check(walked == nodes);
    return nodes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        setUp();
        ready = true;
    }
    PDatabase* database = Testing::createTestDatabase("fuzz.vrdx");
    check(database != nullptr);
    if (Testing::loadFromBytes(database, std::string((const char*)data, size)) == PE_NO_ERROR) {
        const uint32_t nodes = walkTrees(database);
        std::string saved;
        check(Testing::saveToBytes(database, true, &saved) == PE_NO_ERROR);
        PDatabase* again = Testing::createTestDatabase("again.vrdx");
        check(again != nullptr);
        check(Testing::loadFromBytes(again, saved) == PE_NO_ERROR);
        check(walkTrees(again) == nodes);
        check(PLinkResolver::deleteDatabase(again->getId()) == PE_NO_ERROR);
    }
    check(PLinkResolver::deleteDatabase(database->getId()) == PE_NO_ERROR);
    return 0;
}
