#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"

namespace VRDX::Testing {

class PFakeTexture;

/*
===============================================================================

    PFakeNode / PFakeRoot / PFakeTexture / PUncloneable

    Stand-ins for the scene classes that cloning and object moves are
    about. PFakeNode ("NODE", pooled) links to another node and to a
    texture, owns an ordered list of child nodes (their parent link holds
    it; it deletes them when it goes) and copies all of it into a clone:
    links through the link handler, children through the handler's
    cloneObject. failCopy makes its copy fail after the children, as an
    allocation failure would. PFakeRoot ("ROOTNODE") is a node that can be
    a scene; PFakeTexture ("TEXTURE") has no links. PUncloneable
    ("UNCLONEABLE") has no create function, so it cannot be cloned; make
    it with makeUncloneable.

    registerCloneTestTypes registers the records after those of
    DatabaseRuntime (UNCLONEABLE first, so a whole-database clone meets
    it last) and builds the type tables again; call it before any
    database is made.

===============================================================================
*/
class PFakeNode : public PObject {
public:
    PFakeNode(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PFakeNode() override;

    PElementType* getType() const override { return &staticType; }
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    PResult fixup() override;

    void addChild(PFakeNode* child); // at the tail
    PResult setLinkTo(PFakeNode* target);
    PResult setTexture(PFakeTexture* target);

    PFakeNode* link = nullptr;
    PFakeTexture* texture = nullptr;
    PFakeNode* firstChild = nullptr;
    PFakeNode* nextSibling = nullptr;
    uint32_t fixupCount = 0;
    bool failCopy = false;

    static PElementType staticType;
};

class PFakeRoot : public PFakeNode {
public:
    using PFakeNode::PFakeNode;
    PElementType* getType() const override { return &staticType; }
    static PElementType staticType;
};

class PFakeTexture : public PObject {
public:
    using PObject::PObject;
    PElementType* getType() const override { return &staticType; }
    PResult fixup() override;

    uint32_t fixupCount = 0;

    static PElementType staticType;
};

class PUncloneable : public PObject {
public:
    using PObject::PObject;
    PElementType* getType() const override { return &staticType; }
    static PElementType staticType;
};

PResult registerCloneTestTypes();
PUncloneable* makeUncloneable(PDatabase* database, const char* id); // added to the database

} // namespace VRDX::Testing
