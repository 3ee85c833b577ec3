#pragma once

#include "engine/render/data/PTexture.h"

namespace VRDX {

/*
===============================================================================

    PCubeMapTexture

    A texture of six square faces, each with its own mip chain in its own
    image block: face 0 +X ("Raw"), 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z. Faces
    are reached through getFaceData; getImageData answers null. A new cube
    map clamps in all three wrap directions (wrap code 2).

    flipHorizontally mirrors every face left to right and then exchanges
    +X and -X, which is how faces stored for a left-handed viewer become
    the engine's.

===============================================================================
*/
class PCubeMapTexture : public PTexture {
public:
    PCubeMapTexture(PDatabase* database, const char* id);

    PElementType* getType() const override { return &staticType; }
    PResult flipVertically() override; // each face; PE_INVALID_VALUE for DXT formats
    uint8_t* getImageData(uint32_t) const override { return nullptr; }

    // Every face mirrored left to right, then +X and -X exchanged. PE_INVALID_VALUE for a texel size it
    // cannot mirror.
    virtual PResult flipHorizontally();
    // Exchanges the blocks' type tags of faces a and b (the data stays); marks both face bits.
    virtual void swapFaces(uint32_t a, uint32_t b);

    uint8_t* getFaceData(uint32_t face, uint32_t level) const; // null for a face above 5 or without block
    PResult setFaceData(uint32_t face, const void* bytes, uint32_t level); // PE_NOT_INITIALIZED without room

    static PCubeMapTexture* cast(PTexture* texture) { return castTo<PCubeMapTexture>(texture); }

    static PElementType staticType; // "CUBEMAPTEXTURE"

protected:
    PResult createLocalChains(bool cleared) override; // six chains; PE_OUT_OF_MEMORY keeping none of the five
                                                      // extra faces

private:
    void mirrorChain(uint8_t* chain) const;
};

} // namespace VRDX
