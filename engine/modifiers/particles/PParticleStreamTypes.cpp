/*
 * Defines the stream type records of the particle plug-in and moves them into and out of the
 * render data type registry. The records are static objects, and the table of their addresses
 * gives both walks the same order. registerAll passes over what is already in the registry, so it
 * can run again after itself or after unregisterAll.
 */
#include "engine/modifiers/particles/PParticleStreamTypes.h"

namespace VRDX {

PRenderDataType PParticleStreamTypes::position("ParticlePosition");
PRenderDataType PParticleStreamTypes::prevPosition("ParticlePrevPosition");
PRenderDataType PParticleStreamTypes::velocity("ParticleVelocity");
PRenderDataType PParticleStreamTypes::size("ParticleSize");
PRenderDataType PParticleStreamTypes::color("ParticleColor");
PRenderDataType PParticleStreamTypes::lifetime("ParticleLifetime");
PRenderDataType PParticleStreamTypes::textureFrame("ParticleTextureFrame");
PRenderDataType PParticleStreamTypes::uvTileScaleOffset("ParticleUVTileScaleOffset");
PRenderDataType PParticleStreamTypes::quadPosition("ParticleQuadPosition");
PRenderDataType PParticleStreamTypes::quadColor("ParticleQuadColor");
PRenderDataType PParticleStreamTypes::screenSpaceAngle("ParticleScreenSpaceAngle");
PRenderDataType PParticleStreamTypes::screenSpaceAngularVelocity("ParticleScreenSpaceAngularVelocity");
PRenderDataType PParticleStreamTypes::localSpaceQuat("ParticleLocalSpaceQuat");
PRenderDataType PParticleStreamTypes::localSpaceQuatVelocity("ParticleLocalSpaceQuatVelocity");
// From here on the records pass a second argument of 1, which the others leave out; these seven
// are the ones the header describes as per-instance.
PRenderDataType PParticleStreamTypes::matRight("ParticleLocalSpaceMatRight", 1);
PRenderDataType PParticleStreamTypes::matUp("ParticleLocalSpaceMatUp", 1);
PRenderDataType PParticleStreamTypes::matAt("ParticleLocalSpaceMatAt", 1);
PRenderDataType PParticleStreamTypes::matPos("ParticleLocalSpaceMatPos", 1);
PRenderDataType PParticleStreamTypes::transposedMat1("ParticleLocalSpaceTransposedMat1", 1);
PRenderDataType PParticleStreamTypes::transposedMat2("ParticleLocalSpaceTransposedMat2", 1);
PRenderDataType PParticleStreamTypes::transposedMat3("ParticleLocalSpaceTransposedMat3", 1);

// A new type needs an entry here and a larger COUNT: with an entry too few the last pointer would
// be null, and registerAll would dereference it.
PRenderDataType* const PParticleStreamTypes::all[COUNT] = {
    &position,       &prevPosition,   &velocity,         &size,
    &color,          &lifetime,       &textureFrame,     &uvTileScaleOffset,
    &quadPosition,   &quadColor,      &screenSpaceAngle, &screenSpaceAngularVelocity,
    &localSpaceQuat, &localSpaceQuatVelocity, &matRight, &matUp,
    &matAt,          &matPos,         &transposedMat1,   &transposedMat2,
    &transposedMat3,
};

PResult PParticleStreamTypes::registerAll() {
    for (PRenderDataType* type : all) {
        // The test compares records, not just names: a different record under the same name is not
        // skipped, but goes on to registerType, whose result then ends the walk.
        if (PRenderDataType::find(type->getName()) == type) {
            continue; // a second start-up finds it registered
        }
        const PResult result = PRenderDataType::registerType(type);
        if (result != PE_NO_ERROR) {
            // The types registered before the failure stay registered; nothing is rolled back
            // here.
            return result;
        }
    }
    return PE_NO_ERROR;
}

void PParticleStreamTypes::unregisterAll() {
    for (PRenderDataType* type : all) {
        PRenderDataType::unregisterType(type);
    }
}

} // namespace VRDX
