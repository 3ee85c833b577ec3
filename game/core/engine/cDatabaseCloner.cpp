/*
 * Chooses which linked objects a clone copies instead of sharing, and takes a node through
 * copying, type check and completion.
 */
#include "game/core/engine/cDatabaseCloner.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PElementType.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PNode.h"

using namespace VRDX;

bool cDatabaseCloner::shouldClone(const PElementType* type) const {
    if (type == nullptr) {
        return false;
    }
    // isA also accepts derived types, so every kind of node counts. With deep at 0, nodes are
    // shared but shader instances are still copied.
    return (deep != 0 && type->isA(&PNode::staticType)) || type->isA(&PShaderInstance::staticType);
}

PNode* cDatabaseCloner::CloneNode(PNode* node, PDatabase* source, PDatabase* target, PResult* result) {
    if (node == nullptr || source == nullptr || target == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    cDatabaseCloner cloner(source, target);
    PResult made = PE_NO_ERROR;
    POwner<PObject> copy(PDatabase::cloneObject(node, target, &cloner, &made));
    if (copy == nullptr) {
        setResult(result, made != PE_NO_ERROR ? made : PE_OUT_OF_MEMORY);
        return nullptr;
    }
    PNode* clone = castTo<PNode>(copy.get());
    if (clone == nullptr) {
        setResult(result, PE_WRONG_TYPE);
        return nullptr;
    }
    // The clone stays owned until run returns; a failure of run is reported but does not delete
    // it.
    setResult(result, cloner.run());
    (void)copy.release();
    return clone;
}
