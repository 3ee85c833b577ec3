#pragma once

#include "engine/core/types/PElementType.h"
#include "engine/core/types/PMemoryBase.h"

namespace VRDX {

/*
===============================================================================

    PBase

    The root of every engine class. Each class has one static type record,
    staticType, and overrides getType to answer it; isA then tests any
    object against any record with one remainder (PElementType::isA).
    Instances live on the engine heap through PMemoryBase.

    A class of the engine:

        class PStream : public PBase {
        public:
            static PElementType staticType;     // PElementType PStream::staticType(&PBase::staticType);
            PElementType* getType() const override { return &staticType; }
        };

===============================================================================
*/
class PBase : public PMemoryBase {
public:
    virtual PElementType* getType() const;      // the class's static type record
    virtual bool isA(const PElementType* type) const;   // the class's record isA type
    virtual ~PBase() = default;

    static PElementType staticType;             // plain record, the root of every class tree
};

// The object as a T when it is not null and is a T (its isA answers true for T's record), else null.
template <typename T> T* castTo(PBase* object) {
    return object != nullptr && object->isA(&T::staticType) ? static_cast<T*>(object) : nullptr;
}

template <typename T> const T* castTo(const PBase* object) {
    return object != nullptr && object->isA(&T::staticType) ? static_cast<const T*>(object) : nullptr;
}

} // namespace VRDX
