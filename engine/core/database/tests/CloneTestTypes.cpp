/*
 * Implements the node and texture classes that the clone tests copy, link and delete. A clone is
 * filled by PFakeNode::copyInto: base data first, then the two links through the handler, then the
 * children one by one, each step only while the result is still good. Ownership runs down the
 * child list, so deleting a node deletes its subtree, while links are only released. The fixup
 * methods just count their calls for tests to read.
 */
#include "engine/core/database/tests/CloneTestTypes.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"

namespace VRDX::Testing {

PElementType PFakeNode::staticType("NODE", &PObject::createFunction<PFakeNode>, &PObject::staticType, nullptr,
                                   0);
PElementType PFakeRoot::staticType("ROOTNODE", &PObject::createFunction<PFakeRoot>, &PFakeNode::staticType,
                                   nullptr, 0);
PElementType PFakeTexture::staticType("TEXTURE", &PObject::createFunction<PFakeTexture>, &PObject::staticType,
                                      nullptr, 0);
PElementType PUncloneable::staticType("UNCLONEABLE", nullptr, &PObject::staticType, nullptr, 0);

PResult registerCloneTestTypes() {
    PUncloneable::staticType.registerType();
    // The sizes are set before buildAllTables runs at the end.
    PFakeNode::staticType.setInstanceSize(sizeof(PFakeNode));
    PFakeRoot::staticType.setInstanceSize(sizeof(PFakeRoot));
    PFakeTexture::staticType.setInstanceSize(sizeof(PFakeTexture));
    return PElementType::buildAllTables();
}

PUncloneable* makeUncloneable(PDatabase* database, const char* id) {
    // The template is called directly because the type's record holds no create function to go
    // through.
    PObject* object = PObject::createFunction<PUncloneable>(nullptr, database, id);
    (void)database->addObject(object);
    return static_cast<PUncloneable*>(object);
}

PFakeNode::~PFakeNode() {
    (void)PLinkResolver::releaseLink<PFakeNode>(this, &link);
    (void)PLinkResolver::releaseLink<PFakeTexture>(this, &texture);
    while (PFakeNode* child = firstChild) {
        // The list head moves on before the delete, as the child's nextSibling dies with it.
        firstChild = child->nextSibling;
        delete child;
    }
}

void PFakeNode::addChild(PFakeNode* child) {
    // tail points at the slot to fill, either firstChild or the last nextSibling, so an empty list
    // needs no special case.
    PFakeNode** tail = &firstChild;
    while (*tail != nullptr) {
        tail = &(*tail)->nextSibling;
    }
    *tail = child;
    child->nextSibling = nullptr;
    child->setParentLink(this);
}

PResult PFakeNode::setLinkTo(PFakeNode* target) {
    return PLinkResolver::setLink<PFakeNode>(&link, this, target);
}

PResult PFakeNode::setTexture(PFakeTexture* target) {
    return PLinkResolver::setLink<PFakeTexture>(&texture, this, target);
}

PResult PFakeNode::copyInto(PObject* target, PLinkHandler* handler) const {
    PFakeNode* clone = static_cast<PFakeNode*>(target);
    PResult result = PObject::copyInto(target, handler);
    if (result == PE_NO_ERROR) {
        result = PLinkHandler::setLink<PFakeNode>(handler, clone, link, &clone->link);
    }
    if (result == PE_NO_ERROR) {
        result = PLinkHandler::setLink<PFakeTexture>(handler, clone, texture, &clone->texture);
    }
    for (const PFakeNode* child = firstChild; child != nullptr && result == PE_NO_ERROR;
         child = child->nextSibling) {
        // The copy goes into the clone's database, which may differ from the source's.
        PObject* copy = handler->cloneObject(const_cast<PFakeNode*>(child), clone->getDatabase(), &result);
        // A copy that comes back together with an error is still attached, so the clone's
        // destructor deletes it.
        if (copy != nullptr) {
            clone->addChild(static_cast<PFakeNode*>(copy));
        }
    }
    // An earlier error wins over failCopy, and by now the links and children are in place, which
    // leaves a filled clone to clean up.
    return result == PE_NO_ERROR && failCopy ? PE_OUT_OF_MEMORY : result;
}

PResult PFakeNode::fixup() {
    fixupCount++;
    return PE_NO_ERROR;
}

PResult PFakeTexture::fixup() {
    fixupCount++;
    return PE_NO_ERROR;
}

} // namespace VRDX::Testing
