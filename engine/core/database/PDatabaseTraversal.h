#pragma once

namespace VRDX {

class PObject;

/*
===============================================================================

    PDatabaseTraversal

    Visitor of the objects of a database (PDatabase::traverse) in name-tree
    order; visit answers false to stop.

===============================================================================
*/
class PDatabaseTraversal {
public:
    virtual ~PDatabaseTraversal() = default;
    virtual bool visit(PObject* object) = 0;
};

} // namespace VRDX
