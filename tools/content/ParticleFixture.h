#pragma once

#include <string>

namespace VRDX::Tools {

/*
===============================================================================

    ParticleFixture

    Writes the particle fixture twice under a root folder, with the same
    objects: scenes/particles.vrdx (binary, uncompressed, so that it seeds
    the binary scene fuzzer as it stands) and scenes/xml/particles.vrdx
    (XML). Fifty particles in packets of 16 ("particleSource": position,
    screen-space angle, size, lifetime, colour; every third particle
    alive) run through the network "particleQuads"
    (particleRotatedQuadExplode) in three particle instances:

        particleInstance    followed by its PARTICLEMODIFIERBEHAVIOR
                            "Behavior": rate 50, the sort set-up
                            (ParticleLifetime, CAMERA_DEC, two mappings),
                            one animation, and handler names ("Sparkle",
                            "Fade") that no reader has registered
        userDataInstance    holding the behaviour "heldBehavior" as user
                            data
        strayInstance       followed by an element of another type
                            (MORPHMODIFIERWEIGHTS "strayWeights")

    and, as the file's scene, the root "spray" over the emitter node
    "fountain": the gas effect's particle modifier and the quads kernel,
    30 particles a second, drawn additively with the gas sprite.

===============================================================================
*/
class ParticleFixture {
public:
    static bool write(const std::string& root, bool storeNames, int* fileCount);
};

} // namespace VRDX::Tools
