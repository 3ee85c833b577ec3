/*
 * Keeps nested 2D offsets as a stack of matrices and multiplies them into one composite on
 * request. Push, Pop and Translate change only the stack, so the composite stays as it was until
 * Apply runs; Clear resets both at once.
 */
#include "game/ui/elements/cUITransformStack.h"

cUITransformStack& cUITransformStack::Get() {
    static cUITransformStack stack;     // made on first use, kept to the end of the program
    return stack;
}

cUITransformStack::cUITransformStack() : mComposite(VRDX::PMatrix4::identity()) {
    for (VRDX::PMatrix4& matrix : mMatrices) {
        matrix = VRDX::PMatrix4::identity();
    }
}

void cUITransformStack::Push() {
    if (mDepth >= CAPACITY - 1) {
        return;
    }
    ++mDepth;
    mMatrices[mDepth] = VRDX::PMatrix4::identity();
}

void cUITransformStack::Pop() {
    if (mDepth >= 0) {
        --mDepth;
    }
}

void cUITransformStack::Translate(float dx, float dy) {
    if (mDepth < 0) {
        return;
    }
    VRDX::PVector4& translation = mMatrices[mDepth].col[3];
    translation.x += dx;
    translation.y += dy;
}

void cUITransformStack::Apply() {
    // Rebuilt from the bottom on each call, so an empty stack gives the identity.
    mComposite = VRDX::PMatrix4::identity();
    for (int32_t i = 0; i <= mDepth; ++i) {
        mComposite.multiplyAffineInPlace(mMatrices[i]);
    }
}

void cUITransformStack::Clear() {
    mDepth = -1;
    mComposite = VRDX::PMatrix4::identity();
}
