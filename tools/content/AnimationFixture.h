#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    AnimationFixture

    Writes the animation fixture twice under a root folder, with the same
    objects: scenes/animation.vrdx.gz (gzip binary) and
    scenes/xml/animation.vrdx (XML). It holds every element of the
    animation data and networks:

        clock, loop, slow       a clock, an interval of it (base 0,
                                range 2) and a scale/offset of that
                                (x 0.5 + 0.25)
        times                   three time keys, shared by the channels
                                hip and hipSway
        hip, hipSway, head,     channels of Rotation, Translation,
        blink                   Rotation and MorphTargetWeight3 keys
        walk                    hip, hipSway on "hip", and the constant
                                channels "knee" (Rotation) and
                                "#lamp#0" (LightColor) over [0, 2]
        look                    head on "head" and the constant "#mesh#1"
                                (MorphTargetWeight3)
        face                    blink on "#mesh#2"
        moves                   the set of walk, look and face, saved
                                without its slot table (its fix-up
                                builds it)
        footsteps               events 0.25 (1), 1.0 (2), 1.0 (3),
                                1.75 (1), in time order
        stepper                 event controller of footsteps on loop
        walker, looker, blinker controllers of walk (loop), look (slow),
                                face (clock)
        jitter                  noise over looker on clock
        upper                   slot filter of walker blocking the
                                translation of "hip"
        mix                     weighted blender of upper, jitter and
                                blinker (0.5, 0.25, 0.25)
        pass, root, morphRoot   the pass-through of mix, the root target
                                blender of pass and the morph target
                                blender of blinker

===============================================================================
*/
class AnimationFixture {
public:
    // storeNames: the gzip header carries the file name. False when a file could not be written.
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools
