#pragma once

#include <cstdint>
#include <vector>

namespace VRDX::Tools {

/*
===============================================================================

    Picture

    An RGBA image made in code, 8 bits a channel, stored as it is seen:
    the top row first, each row left to right. The file writers write it
    in their formats' row order; DemoTextures turns it into the engine's.

        Picture checker = Picture::checker(16, 4);
        const uint8_t* corner = checker.texel(0, 0); // top left: the red cell

    halved is the next mip level: each texel the rounded mean of the 2x2
    texels above it (a side of 1 stays 1).

===============================================================================
*/
class Picture {
public:
    static constexpr uint32_t CHANNELS = 4;
    static constexpr uint8_t CHECKER_LIGHT[3] = {224, 200, 152};
    static constexpr uint8_t CHECKER_DARK[3] = {64, 48, 40};
    static constexpr uint8_t CHECKER_MARKER[3] = {255, 0, 0};
    static constexpr uint8_t CHECKER_ALPHA_STEP = 4; // alpha lost per row downwards
    static constexpr uint8_t GRADIENT_BLUE = 96;

    // Alternating light and dark cells of cell x cell texels, but the top-left cell (which would be light)
    // is the marker red, so that the way up and the left side can be seen; alpha falls by
    // CHECKER_ALPHA_STEP a row from 255 in the top row.
    static Picture checker(uint32_t size, uint32_t cell);
    // Red grows from 0 on the left to 255 on the right, green from 0 at the top to 255 at the bottom; blue
    // GRADIENT_BLUE, alpha 255.
    static Picture gradient(uint32_t width, uint32_t height);
    // A face of the sky box: the colour, scaled by (2 x size - y) / (2 x size) in row y so that it darkens
    // downwards, with a white column on the left edge; alpha 255.
    static Picture skyFace(uint32_t size, const uint8_t colour[3]);

    // A soft particle sprite of size x size texels in the colour, its alpha a shape around the centre:
    // PARTICLE_BLOB falls from 255 at the centre to 0 at the edge, PARTICLE_SPARK is a small blob with a
    // cross of thin rays, PARTICLE_SPECK a blob of half the radius, PARTICLE_RING a soft band at about
    // 0.7 of the radius, PARTICLE_HOOP an opaque band from 0.6 to 0.95 of the radius (a decal ring that
    // shows round what stands on it). Integer arithmetic only, so the same bytes on every machine.
    enum ParticleShape : uint32_t { PARTICLE_BLOB, PARTICLE_SPARK, PARTICLE_SPECK, PARTICLE_RING, PARTICLE_HOOP };
    static Picture particle(uint32_t size, const uint8_t colour[3], ParticleShape shape);

    // The post-processing chain's look-ups, alpha 255. turbulence: red and green a smooth integer ripple
    // around 128 (the haze's bend), blue 128. fireLookup: width x 1, black up to FIRE_THRESHOLD of the
    // width, then rising through red and orange to yellow. vignette: white, darkening only in the outer
    // VIGNETTE_BORDER texels of each side (to a quarter at the very edge).
    static constexpr uint32_t FIRE_THRESHOLD_PERCENT = 85;
    static constexpr uint32_t VIGNETTE_BORDER = 6;
    static Picture turbulence(uint32_t size);
    static Picture fireLookup(uint32_t width);
    static Picture vignette(uint32_t size);

    Picture halved() const;

    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    const uint8_t* texel(uint32_t x, uint32_t y) const { return &rgba[(y * width + x) * CHANNELS]; }
    const uint8_t* row(uint32_t y) const { return texel(0, y); }

private:
    Picture(uint32_t width, uint32_t height)
        : width(width), height(height), rgba(width * height * CHANNELS) {}
    uint8_t* at(uint32_t x, uint32_t y) { return &rgba[(y * width + x) * CHANNELS]; }
    void set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> rgba;
};

} // namespace VRDX::Tools
