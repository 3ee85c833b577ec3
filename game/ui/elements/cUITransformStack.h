#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"

/*
===============================================================================

    cUITransformStack

    The 2D transform stack through which a container offsets its children:
    32 affine matrices, the index of the top one (-1 when empty) and the
    composite, the product of every matrix on the stack, which drawables
    read at their Render.

    Push does not copy the top: it puts an identity on the stack, and the
    composite accumulates the stack instead. A push past 32 matrices is
    ignored, so the following Translate moves the parent's matrix and the
    matching Pop removes it. Translations are in normalised units (the
    virtual screen's 0..1); a drawable doubles them into clip space.

    A container's render:

        cUITransformStack& stack = cUITransformStack::Get();
        stack.Push();
        stack.Translate(GetX(), GetY());
        stack.Apply();
        ... render the elements, then the children ...
        stack.Pop();
        stack.Apply();

    One instance, made on the first Get and kept for the program's life.
    Main thread only.

===============================================================================
*/
class cUITransformStack {
public:
    static constexpr int32_t CAPACITY = 32;

    static cUITransformStack& Get();

    void Push();
    void Pop();
    void Translate(float dx, float dy);     // the top matrix; nothing on an empty stack
    void Apply();                           // composite = matrix[0] x ... x matrix[depth]
    void Clear();                           // empty, composite identity

    int32_t GetDepth() const { return mDepth; }
    const VRDX::PMatrix4& GetComposite() const { return mComposite; }
    const VRDX::PMatrix4& GetMatrix(int32_t index) const { return mMatrices[index]; }

    cUITransformStack();

private:
    VRDX::PMatrix4 mMatrices[CAPACITY];
    int32_t mDepth = -1;
    VRDX::PMatrix4 mComposite;
};
