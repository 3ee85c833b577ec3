#pragma once

#include <cstdint>

namespace VRDX {

class PLinkRequestBase;

/*
===============================================================================

    PLinkRequestTraversal

    Visitor of the link resolver's request lists; visit answers false to
    stop the walk of the current list. The list index says which list the
    request is on.

===============================================================================
*/
class PLinkRequestTraversal {
public:
    enum : uint32_t { PENDING = 0, FAILED = 1, RESOLVING = 2, TRACKED = 3 };

    virtual ~PLinkRequestTraversal() = default;
    virtual bool visit(PLinkRequestBase* request, uint32_t listIndex) = 0;
};

} // namespace VRDX
