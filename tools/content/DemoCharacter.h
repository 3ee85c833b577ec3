#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    DemoCharacter

    Writes the animated demo character, each file in two formats:
    scenes/character.vrdx.gz with scenes/characterclips.vrdx.gz (gzip
    binary), and scenes/xml/character.vrdx with
    scenes/xml/characterclips.vrdx (XML).

    characterclips      the clips, linked from the character file:
        walk                hip Translation, hip, spine, armL and armR
                            Rotation over keys 0, 0.5, 1, 1.5, 2
        wave                armR, head and spine Rotation over keys 0,
                            0.75, 1.5
        moves               the set of walk and wave
        steps               events 0.5 (1) and 1.5 (2)
    character
        character           the scene root; below it the joints hip,
                            spine (under hip), head, armL, armR (under
                            spine), each with its nickname as id
        clock, loop         the global time and an interval of it
                            (base 0, range 2)
        walker, waver       controllers of walk and wave on loop
        stepper             event controller of steps on loop
        mix                 weighted blender of walker, waver and
                            stepper (0.6, 0.4, 0)
        upper               slot filter of mix blocking armL's Rotation
        pass, root          the pass-through of upper and the target
                            blender of pass
        characterInstance   the simple-hierarchy instance of root over
                            character

    scenes/morph.vrdx.gz and scenes/xml/morph.vrdx hold the morph-target
    fixture: a face node "face" and a light "lamp" animated by the names
    "#face#0", "#face#1" (MorphTargetWeight1) and "#lamp" (LightColor)
    through a simple-hierarchy instance "faceInstance", and a morph-target
    root with its instance "weightInstance" over the whole id "mouth":
    the drawn mouth, the modifier network instance (Morph23, "mouthShapes")
    of the render node "mouthMesh" that blends the closed shape
    "mouthClosed" (with the triangles) and the open one "mouthOpen" by
    its "weights", which "talk" plays on the clock "talkLoop" (an interval
    of "clock" that starts again every second): closed at 0, open at 0.5,
    closed at 1 (positions only, the group "mouthLook" without programs).
    The face and the lamp are renamed once the instance is bound, as a
    database clone renames its objects, so the file carries the
    ANIMCLONERENAME pairs "face" -> "faceB" and "lamp" -> "lampB".

===============================================================================
*/
class DemoCharacter {
public:
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools
