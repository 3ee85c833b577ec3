#pragma once

#include "engine/core/database/PDatabase.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX::Tools {

// A local matrix that moves to (x, y, z) and neither turns nor scales.
inline PMatrix4 placed(float x, float y, float z) {
    PTransform3 transform = PTransform3::identity();
    transform.col[3] = PVector3(x, y, z);
    return PMatrix4::fromTransform3(transform);
}

// A scene node of type T made in the database with its local matrix and appended to parent (none for a
// root); null when a step fails. The content tool's scenes are built from it.
template <typename T> T* addNode(PDatabase* database, PNode* parent, const char* id, const PMatrix4& local) {
    T* node = database->createObject<T>(id, nullptr);
    if (node == nullptr) {
        return nullptr;
    }
    node->setLocalMatrix(local);
    if (parent != nullptr && parent->appendChild(node) != PE_NO_ERROR) {
        return nullptr;
    }
    return node;
}

} // namespace VRDX::Tools
