#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "game/core/services/cUIElement.h"

// What the user-interface GL tests share: one-colour textures and a drawn frame read back.

// A 4 x 4 texture of one colour in the database, sampled without filtering.
inline VRDX::PTexture* SolidTexture(VRDX::PDatabase* database, const char* name, uint8_t r, uint8_t g, uint8_t b,
                                    uint8_t a) {
    using namespace VRDX;
    PResult result = PE_NO_ERROR;
    PTexture* texture = database->createObject<PTexture>(name, &result);
    EXPECT_NE(texture, nullptr);
    if (texture == nullptr) {
        return nullptr;
    }
    texture->setAutomipmap(false);
    EXPECT_EQ(texture->setFormat2D(4, 4, TEXEL_U8X4, 0), PE_NO_ERROR);
    texture->setMinFilter(0);
    texture->setMagFilter(0);
    uint8_t* texels = texture->getImageData(0);
    for (int i = 0; i < 16; ++i) {
        texels[4 * i] = r;
        texels[4 * i + 1] = g;
        texels[4 * i + 2] = b;
        texels[4 * i + 3] = a;
    }
    return texture;
}

// The frame: cleared, the elements drawn, the width x height window read as RGBA with rows from the top.
inline std::vector<uint8_t> DrawFrame(VRDX::PCoreGLRenderInterface* gl, const std::vector<cUIElement*>& elements,
                                      int32_t width, int32_t height) {
    EXPECT_TRUE(gl->beginScene(3));
    for (cUIElement* element : elements) {
        element->Render();
    }
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_TRUE(gl->endScene());
    std::vector<uint8_t> top(rgba.size());
    const size_t row = (size_t)width * 4;
    for (int32_t y = 0; y < height; ++y) {
        std::copy(rgba.begin() + (size_t)(height - 1 - y) * row, rgba.begin() + (size_t)(height - y) * row,
                  top.begin() + (size_t)y * row);
    }
    return top;
}
