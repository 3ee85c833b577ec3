#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PWalkStack.h"

namespace VRDX {

static const PDataTypeInfo* floatType() {
    return getDataTypeInfo(DATA_TYPE_FLOAT);
}

// Reads count floats from the data element the reader stands on, which must be of the given type, and
// moves past its end marker onto the element after it.
static PResult readDataElement(PParser* parser, PElementType* type, float* values, uint32_t count) {
    if (parser->getCurrentElement() != type) {
        return PE_CORRUPT_DATA;
    }
    const PResult result = parser->readValues(floatType(), values, count);
    if (result != PE_NO_ERROR) {
        return result;
    }
    parser->skipChildElement();
    return PE_NO_ERROR;
}

static PResult writeDataElement(PParser* writer, PElementType* type, const float* values, uint32_t count) {
    PResult result = writer->beginElement(type);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = writer->writeValues(floatType(), values, count);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return writer->endElement(type);
}

PResult PNode::loadNodeStart(PParser* parser) {
    int32_t value = 0;
    if (parser->getAttribute(attributeStopTraversal, &value)) {
        stopTraversal = value != 0 ? 1 : 0;
    }
    if (parser->getAttribute(attributeNodeMask, &value)) {
        nodeMask = (uint32_t)value;
    }
    const char* text = nullptr;
    if (parser->readStringAttribute(attributeNickname, &text)) {
        const PResult result = setNickname(text);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    enabled = parser->getAttribute(attributeIsEnabled, &value) ? (value != 0 ? 1 : 0) : 1;

    PResult result = PObject::load(parser);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = readDataElement(parser, &transformType, local.getData(), 16);
    if (result != PE_NO_ERROR) {
        return result;
    }
    float box[6];
    result = readDataElement(parser, &boundingBoxType, box, 6);
    if (result != PE_NO_ERROR) {
        return result;
    }
    boundsMin.set(box[0], box[1], box[2]);
    boundsMax.set(box[3], box[4], box[5]);
    return PE_NO_ERROR;
}

PResult PNode::loadNodeEnd(PParser*) {
    return PE_NO_ERROR;
}

// An object of a type under NODE whose class is not a node: loaded as the database loads any object, left
// in the database unlinked. 0 or its load's result (the object is then gone).
static PResult loadStrayObject(PDatabase* database, PParser* parser) {
    PObject* object = nullptr;
    const PResult result = database->loadObject(parser, &object);
    if (result == PE_NO_ERROR && object != nullptr) {
        printf("PNode::load : Expected PNode, found %s whilst loading node children\n",
               object->getType()->getName());
    }
    return result;
}

// Reads the node element and, below it, every child node element, however deep. A child is linked to its
// parent once it is read completely (its end half included), as if each child were loaded on its own.
// When a node below this one fails, it and the unfinished nodes above it are deleted (with the children
// linked to them), and the failure is this load's result; this node itself stays as far as it was read.
PResult PNode::load(PParser* parser) {
    PResult result = loadNodeStart(parser);
    PWalkStack<PNode*> open;
    if (result == PE_NO_ERROR && !open.push(this)) {
        result = PE_OUT_OF_MEMORY;
    }
    while (result == PE_NO_ERROR) {
        PNode* node = open.top();
        PElementType* type = parser->getCurrentElement();
        if (type != nullptr && type != PElementType::getPseudoType() && type->isA(&staticType)) {
            POwner<PObject> object(
                createInstance(type, node->getDatabase(), getObjectBeingLoadedName(), nullptr));
            if (object == nullptr) {
                // Out of memory: the element is passed over, its content is met by this loop.
                parser->nextElement(true);
                continue;
            }
            if (castTo<PNode>(object.get()) == nullptr) {
                object.reset();
                result = loadStrayObject(node->getDatabase(), parser);
                parser->nextElement(true);
                continue;
            }
            PNode* child = static_cast<PNode*>(object.get());
            result = child->loadNodeStart(parser);
            if (result == PE_NO_ERROR && !open.push(child)) {
                result = PE_OUT_OF_MEMORY;
            }
            if (result == PE_NO_ERROR) {
                (void)object.release(); // on the open stack until its end is read
            }
            continue;
        }
        result = node->loadNodeEnd(parser);
        if (node == this) {
            return result;
        }
        open.pop();
        POwner<PNode> finished(node);
        if (result != PE_NO_ERROR) {
            break;
        }
        (void)open.top()->addLoadedChild(finished.release());
        parser->nextElement(true);
    }
    while (open.size() > 1) {
        POwner<PNode> unfinished(open.top());
        open.pop();
    }
    return result;
}

PResult PNode::saveNodeStart(PParser* writer) const {
    const int32_t stop = stopTraversal;
    PResult result = writer->writeAttribute(attributeStopTraversal, ATTRIBUTE_INT, &stop);
    if (result == PE_NO_ERROR && nodeMask != 0) {
        result = writer->writeAttribute(attributeNodeMask, ATTRIBUTE_INT, &nodeMask);
    }
    if (result == PE_NO_ERROR && nickname != nullptr) {
        result = writer->writeAttribute(attributeNickname, ATTRIBUTE_TEXT, nickname);
    }
    if (result == PE_NO_ERROR && enabled == 0) {
        const int32_t zero = 0;
        result = writer->writeAttribute(attributeIsEnabled, ATTRIBUTE_INT, &zero);
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = PObject::save(writer);
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = writeDataElement(writer, &transformType, local.getData(), 16);
    if (result != PE_NO_ERROR) {
        return result;
    }
    const float box[6] = {boundsMin.x, boundsMin.y, boundsMin.z, boundsMax.x, boundsMax.y, boundsMax.z};
    return writeDataElement(writer, &boundingBoxType, box, 6);
}

PResult PNode::saveNodeEnd(PParser*) const {
    return PE_NO_ERROR;
}

// Writes the node's content and every child node element in list order, however deep, walking the tree
// by its links. Each child is written as its saveElement would write it.
PResult PNode::save(PParser* writer) const {
    PResult result = saveNodeStart(writer);
    const PNode* open = this;       // the node whose children are being written
    const PNode* next = firstChild; // the next of them
    while (result == PE_NO_ERROR) {
        if (next != nullptr) {
            const PNode* child = next;
            next = child->nextSibling;
            if (child->isNoSave()) {
                continue;
            }
            result = writer->beginElement(child->getType());
            if (result == PE_NO_ERROR) {
                result = child->saveNodeStart(writer);
            }
            open = child;
            next = child->firstChild;
            continue;
        }
        result = open->saveNodeEnd(writer);
        if (result != PE_NO_ERROR || open == this) {
            break;
        }
        result = writer->endElement(open->getType());
        next = open->nextSibling;
        open = open->getParent();
    }
    return result;
}

} // namespace VRDX
