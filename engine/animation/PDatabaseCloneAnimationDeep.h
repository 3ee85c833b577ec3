#pragma once

#include "engine/core/database/PDatabaseClone.h"

namespace VRDX {

/*
===============================================================================

    PDatabaseCloneAnimationDeep

    The cloner that copies an animation with its content: links to
    channels ("ANIMATIONCHANNEL") and key blocks
    ("ANIMATIONCHANNELDATABLOCK") of the source database point at clones
    of them; every other target is shared.

        PDatabaseCloneAnimationDeep cloner(source, target);
        PAnimation* copy = castTo<PAnimation>(PDatabase::cloneObject(animation, target, &cloner, &result));
        result = cloner.run();

===============================================================================
*/
class PDatabaseCloneAnimationDeep : public PDatabaseClone {
public:
    PDatabaseCloneAnimationDeep(PDatabase* source, PDatabase* target) : PDatabaseClone(source, target) {}

    bool shouldClone(const PElementType* type) const override;
};

} // namespace VRDX
