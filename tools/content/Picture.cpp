/*
 * Computes small RGBA images texel by texel: test patterns, sky faces, particle sprites and
 * post-processing look-ups. Each generator creates a Picture of the wanted size, works out a
 * colour from the texel's position and stores it with set; halved derives the next smaller image
 * from a finished one. The arithmetic is integer throughout, so divisions round down and their
 * order matters to the result.
 */
#include "tools/content/Picture.h"

namespace VRDX::Tools {

// There is no bounds check: x must be below the width and y below the height.
void Picture::set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* out = at(x, y);
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

Picture Picture::checker(uint32_t size, uint32_t cell) {
    Picture picture(size, size);
    for (uint32_t y = 0; y < size; y++) {
        // Alpha stays in range up to a size of 64, where the bottom row has 255 - 4 * 63 = 3. One
        // more row would wrap round to 255.
        const uint8_t alpha = (uint8_t)(255 - CHECKER_ALPHA_STEP * y);
        for (uint32_t x = 0; x < size; x++) {
            // The parity of column plus row of the cell picks the colour: with cells of 4, texel
            // (5, 2) lies in cell (1, 0), whose sum is odd, so it is dark. The cell size must not
            // be 0.
            const uint8_t* colour = ((x / cell + y / cell) & 1) == 0 ? CHECKER_LIGHT : CHECKER_DARK;
            if (x < cell && y < cell) {
                colour = CHECKER_MARKER;
            }
            picture.set(x, y, colour[0], colour[1], colour[2], alpha);
        }
    }
    return picture;
}

Picture Picture::gradient(uint32_t width, uint32_t height) {
    Picture picture(width, height);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            // Dividing by the side minus one makes the last texel reach exactly 255; both sides
            // must therefore be at least 2.
            picture.set(x, y, (uint8_t)(x * 255 / (width - 1)), (uint8_t)(y * 255 / (height - 1)),
                        GRADIENT_BLUE, 255);
        }
    }
    return picture;
}

Picture Picture::skyFace(uint32_t size, const uint8_t colour[3]) {
    Picture picture(size, size);
    for (uint32_t y = 0; y < size; y++) {
        for (uint32_t x = 0; x < size; x++) {
            if (x == 0) {
                picture.set(x, y, 255, 255, 255, 255);
                continue;
            }
            uint8_t shaded[3];
            for (uint32_t c = 0; c < 3; c++) {
                // Multiplying before dividing keeps the precision. For size 16, the bottom row
                // scales by 17/32, so a channel of 200 becomes 106.
                shaded[c] = (uint8_t)(colour[c] * (2 * size - y) / (2 * size));
            }
            picture.set(x, y, shaded[0], shaded[1], shaded[2], 255);
        }
    }
    return picture;
}

// The alpha of a falling square profile: 255 (1 - d2 / r2)^2 inside r2, 0 outside.
static uint8_t blobAlpha(uint64_t d2, uint64_t r2) {
    // This exit also keeps the unsigned subtraction below from wrapping, and r2 from being 0 in
    // the division.
    if (d2 >= r2) {
        return 0;
    }
    const uint64_t f = r2 - d2;
    // At half the radius d2 is a quarter of r2, so the result is 255 * 9 / 16, or 143.
    return (uint8_t)(255 * f * f / (r2 * r2));
}

Picture Picture::particle(uint32_t size, const uint8_t colour[3], ParticleShape shape) {
    Picture picture(size, size);
    // Coordinates in half texels from the centre, so that the centre falls between texels.
    const int64_t radius = size;
    const uint64_t r2 = (uint64_t)(radius * radius);
    for (uint32_t y = 0; y < size; y++) {
        for (uint32_t x = 0; x < size; x++) {
            // For size 32, x = 15 gives -1, x = 16 gives 1 and x = 0 gives -31, so the sprite is
            // symmetrical. In these units the radius equals the size.
            const int64_t dx = 2 * (int64_t)x + 1 - radius;
            const int64_t dy = 2 * (int64_t)y + 1 - radius;
            const uint64_t d2 = (uint64_t)(dx * dx + dy * dy);
            uint32_t alpha = 0;
            switch (shape) {
            case PARTICLE_BLOB:
                alpha = blobAlpha(d2, r2);
                break;
            case PARTICLE_SPECK:
                // Distances are squared, so a factor of 4 halves the blob's radius; the 9 used for
                // the spark cuts it to a third.
                alpha = blobAlpha(4 * d2, r2);
                break;
            case PARTICLE_SPARK: {
                alpha = blobAlpha(9 * d2, r2);
                const int64_t ax = dx < 0 ? -dx : dx;
                const int64_t ay = dy < 0 ? -dy : dy;
                const int64_t across = ax < ay ? ax : ay; // distance from the nearer ray
                const int64_t along = ax < ay ? ay : ax;
                // With an even size the offsets are odd, so across can only be 1 here and each ray
                // is two texels thick. It fades towards the edge: at size 32, along = 1 gives 164
                // and along = 15 gives 90. The larger of ray and blob is kept, so the sum cannot
                // overflow.
                if (across < 3 && along < radius) {
                    const uint32_t ray = (uint32_t)(255 * (radius - along) * (3 - across) / (radius * 3));
                    alpha = ray > alpha ? ray : alpha;
                }
                break;
            }
            case PARTICLE_RING: {
                // The band is measured in squared distance. For size 32 the peak is at 512 and the
                // half width is 307, so alpha is above 0 for d2 from about 206 to 818.
                const int64_t middle = (int64_t)r2 / 2;
                const int64_t width = (int64_t)r2 * 3 / 10;
                const int64_t off = (int64_t)d2 > middle ? (int64_t)d2 - middle : middle - (int64_t)d2;
                alpha = off < width ? (uint32_t)(255 * (width - off) / width) : 0;
                break;
            }
            case PARTICLE_HOOP: {
                const uint64_t inner = r2 * 36 / 100; // 0.6 of the radius, squared
                const uint64_t outer = r2 * 90 / 100; // 0.95 of the radius, squared
                alpha = d2 >= inner && d2 <= outer ? 255 : 0;
                break;
            }
            }
            // Fully transparent texels get the colour as well. halved averages the channels
            // independently of alpha, so black there would darken the sprite's rim in the smaller
            // levels.
            picture.set(x, y, colour[0], colour[1], colour[2], (uint8_t)alpha);
        }
    }
    return picture;
}

Picture Picture::turbulence(uint32_t size) {
    Picture picture(size, size);
    // A triangle wave in each direction, mixed, so that the bend is smooth and tiles.
    const auto wave = [size](uint32_t t) {
        const uint32_t phase = t % size;
        // For an even size the wave runs from -48 at phase 0 to 48 at the half-way point and back.
        return (int32_t)(phase < size / 2 ? phase : size - phase) * 2 * 96 / (int32_t)size - 48;
    };
    for (uint32_t y = 0; y < size; y++) {
        for (uint32_t x = 0; x < size; x++) {
            // The two terms add at most 24 and 12 either way, so values stay within 92 to 164. The
            // wave repeats every size texels and the factors are whole numbers, so opposite edges
            // join up.
            const int32_t r = 128 + wave(x + 2 * y) / 2 + wave(3 * x) / 4;
            const int32_t g = 128 + wave(2 * x + y) / 2 + wave(3 * y) / 4;
            picture.set(x, y, (uint8_t)r, (uint8_t)g, 128, 255);
        }
    }
    return picture;
}

Picture Picture::fireLookup(uint32_t width) {
    Picture picture(width, 1);
    // For a width of 256 this is 217, leaving 39 hot texels.
    const uint32_t start = width * FIRE_THRESHOLD_PERCENT / 100;
    for (uint32_t x = 0; x < width; x++) {
        if (x < start) {
            picture.set(x, 0, 0, 0, 0, 255);
            continue;
        }
        const uint32_t span = width - start;
        // The guard avoids dividing by 0 when a single hot texel is left. Over the span the colour
        // goes from (128, 0, 0) to (255, 200, 40).
        const uint32_t t = (x - start) * 255 / (span > 1 ? span - 1 : 1); // 0 .. 255 over the hot end
        picture.set(x, 0, (uint8_t)(128 + t / 2), (uint8_t)(t * 200 / 255), (uint8_t)(t * 40 / 255), 255);
    }
    return picture;
}

Picture Picture::vignette(uint32_t size) {
    Picture picture(size, size);
    for (uint32_t y = 0; y < size; y++) {
        for (uint32_t x = 0; x < size; x++) {
            const uint32_t dx = x < size - 1 - x ? x : size - 1 - x;
            const uint32_t dy = y < size - 1 - y ? y : size - 1 - y;
            const uint32_t edge = dx < dy ? dx : dy; // texels to the nearest side
            const uint32_t shade =
                edge >= VIGNETTE_BORDER ? 255 : 64 + (255 - 64) * edge / VIGNETTE_BORDER;
            picture.set(x, y, (uint8_t)shade, (uint8_t)shade, (uint8_t)shade, 255);
        }
    }
    return picture;
}

Picture Picture::halved() const {
    // An odd side rounds down, so 5 becomes 2 and the last row or column is left out of the
    // average.
    Picture half(width > 1 ? width / 2 : 1, height > 1 ? height / 2 : 1);
    for (uint32_t y = 0; y < half.height; y++) {
        const uint32_t top = height > 1 ? 2 * y : 0;
        const uint32_t bottom = height > 1 ? 2 * y + 1 : 0;
        for (uint32_t x = 0; x < half.width; x++) {
            // On a side of 1 both samples read the same texel, so the sum still has four terms and
            // the divisor holds.
            const uint32_t left = width > 1 ? 2 * x : 0;
            const uint32_t right = width > 1 ? 2 * x + 1 : 0;
            for (uint32_t c = 0; c < CHANNELS; c++) {
                const uint32_t sum = texel(left, top)[c] + texel(right, top)[c] + texel(left, bottom)[c] +
                                     texel(right, bottom)[c];
                // Adding 2 rounds to nearest: 0, 0, 1, 1 gives 1, not 0. Plain truncation would
                // darken the image a little at each level.
                half.at(x, y)[c] = (uint8_t)((sum + 2) / 4);
            }
        }
    }
    return half;
}

} // namespace VRDX::Tools
