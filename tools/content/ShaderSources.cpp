/*
 * Keeps the Cg texts as constants, finds one by its file name and writes them all into a folder
 * under the content root. The FILES table joins each text to its name, and both find and write
 * walk it, so a text without a row there is reached by neither. FINAL_COMP and FINAL_COMP_BLOOM
 * are joined from shared pieces at compile time; the other texts are single literals. A vertex
 * text and a fragment text meet through semantics such as TEXCOORD0 and COLOR0, not through
 * variable names, so texts used as a pair must agree on those.
 */
#include "tools/content/ShaderSources.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/content/ContentFile.h"

namespace VRDX::Tools {

namespace {

// World geometry: a floor quad's position and texture coordinate through the model-view-projection.
const char DECAL_VERT[] = R"CG(// Decals lying on the floor: blob shadows, rings, blood, scorch marks.
struct VIn {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
};
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};
VOut main(VIn IN, uniform float4x4 modelViewProj)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(IN.position, 1.0));
    OUT.uv = IN.uv;
    return OUT;
}
)CG";

// The product covers alpha too: a texel alpha of 0.8 with lfCol.a at 0.5 gives 0.4, so lowering
// lfCol.a fades the decal without changing its colour.
const char DECAL_FRAG[] = R"CG(// The decal's texture tinted and faded by its colour.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D lTexture, uniform float4 lfCol) : COLOR
{
    return tex2D(lTexture, uv) * lfCol;
}
)CG";

// The flammable cells: the decal's tinted texture, reddened towards a glowing ember by the cell's fire.
const char CELL_FIRE_FRAG[] = R"CG(// Burning cells: the tinted texture, reddened by the fire amount.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D lTexture, uniform float4 lfCol, uniform float fireAmount) : COLOR
{
    float4 colour = tex2D(lTexture, uv) * lfCol;
    return float4(lerp(colour.rgb, float3(0.9, 0.1, 0.02), saturate(fireAmount)), colour.a);
}
)CG";

// Small props and beams: a flat colour, faded out over a span of the fade amount (no fade while the span is
// empty).
const char PROP_FRAG[] = R"CG(// Props: the colour texture, faded between the fade-out start and end.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D ColorSampler, uniform float fadeOutAmount,
            uniform float fadeOutStartTime, uniform float fadeOutEndTime) : COLOR
{
    float span = fadeOutEndTime - fadeOutStartTime;
    float fade = span > 0.0001 ? saturate((fadeOutAmount - fadeOutStartTime) / span) : 0.0;
    float4 colour = tex2D(ColorSampler, uv);
    return float4(colour.rgb * (1.0 - fade), colour.a * (1.0 - fade));
}
)CG";

// The characters: a skinned body in its own space (the skinning network's output), lit from above.
const char CHARACTER_VERT[] = R"CG(// Characters: the skinned position and normal, a light from above and in front.
struct VIn {
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 light : COLOR0;
};
VOut main(VIn IN, uniform float4x4 modelViewProj)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(IN.position, 1.0));
    OUT.uv = IN.uv;
    float light = 0.6 + 0.4 * saturate(dot(normalize(IN.normal), float3(0.3, 0.8, 0.5)));
    OUT.light = float4(light, light, light, 1.0);
    return OUT;
}
)CG";

// step(a, b) is 1 when b is at least a. At an amount of 0.5, a texel with lookup 0.3 is gone and
// one with 0.7 stays. The second step holds the effect off below 0.001; without it, texels with
// lookup 0 would vanish even at amount 0. Alpha comes from this test alone, so the colour
// texture's own alpha has no effect.
const char CHARACTER_FRAG[] = R"CG(// Characters: the colour texture in the ambient colour, towards flame by the fire amount; texels whose
// lookup value lies below the disintegration amount are gone (black, transparent).
float4 main(float2 uv : TEXCOORD0, float4 light : COLOR0, uniform sampler2D ColorSampler,
            uniform sampler2D DisintegrationLookupSampler, uniform float4 AmbiColor, uniform float fireAmount,
            uniform float fDisintegrateAmt) : COLOR
{
    float3 colour = tex2D(ColorSampler, uv).rgb * saturate(AmbiColor.rgb) * light.rgb;
    colour = lerp(colour, float3(1.0, 0.45, 0.1), saturate(fireAmount));
    float lookup = tex2D(DisintegrationLookupSampler, uv).r;
    float gone = step(lookup, fDisintegrateAmt) * step(0.001, fDisintegrateAmt);
    return float4(colour * (1.0 - gone), 1.0 - gone);
}
)CG";

// Screen-space geometry: the position's rows are given by the element's transform.
const char IMAGE_VERT[] = R"CG(// User-interface images: the position goes through the element's 2D transform rows.
struct VIn {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};
uniform float4 lTransform0;
uniform float4 lTransform1;
uniform float4 lTransform2;
uniform float4 lTransform3;
VOut main(VIn IN)
{
    VOut OUT;
    float4 p = float4(IN.position, 1.0);
    OUT.position = float4(dot(lTransform0, p), dot(lTransform1, p), dot(lTransform2, p), dot(lTransform3, p));
    OUT.uv = IN.uv;
    OUT.colour = IN.colour;
    return OUT;
}
)CG";

// The flash changes the colour only and keeps alpha, so transparent parts of the image stay
// transparent. At 0.5, a channel of 0.2 becomes 0.6.
const char IMAGE_FRAG[] = R"CG(// The image, tinted by its vertex colour and flashed towards white.
float4 main(float2 uv : TEXCOORD0, float4 colour : COLOR0, uniform sampler2D textureMap,
            uniform float flashAmmount) : COLOR
{
    float4 texel = tex2D(textureMap, uv) * colour;
    return float4(lerp(texel.rgb, float3(1.0, 1.0, 1.0), saturate(flashAmmount)), texel.a);
}
)CG";

// Each output coordinate is the dot product of one row with (position, 1), so the fourth number of
// a row is a shift: the row (2, 0, 0, 5) takes x = 3 to 11. Inputs, outputs and the four rows are
// the same as in IMAGE_VERT; a change to how elements are placed has to be made in both.
const char TEXT_VERT[] = R"CG(// Text: glyph quads through the element's 2D transform rows.
struct VIn {
    float3 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};
uniform float4 lTransform0;
uniform float4 lTransform1;
uniform float4 lTransform2;
uniform float4 lTransform3;
VOut main(VIn IN)
{
    VOut OUT;
    float4 p = float4(IN.position, 1.0);
    OUT.position = float4(dot(lTransform0, p), dot(lTransform1, p), dot(lTransform2, p), dot(lTransform3, p));
    OUT.uv = IN.uv;
    OUT.colour = IN.colour;
    return OUT;
}
)CG";

// Taking the fill away from red leaves the outline only where the glyph does not cover it. With
// red 1, alpha 0.25 and strokeCol.a 1, the stroke is 0.75 and the resulting alpha is at least
// 0.75. A strokeCol.a of 0 removes the stroke's share of alpha, but strokeCol.rgb still mixes into
// the colour of partly covered texels, so it matters even for text without an outline.
const char TEXT_FRAG[] = R"CG(// Text: the font page holds the glyph in alpha and its outline in red.
float4 main(float2 uv : TEXCOORD0, float4 colour : COLOR0, uniform sampler2D textureMap,
            uniform float4 strokeCol) : COLOR
{
    float4 page = tex2D(textureMap, uv);
    float fill = page.a;
    float stroke = saturate(page.r - fill) * strokeCol.a;
    float3 rgb = lerp(strokeCol.rgb, colour.rgb, fill);
    return float4(rgb, max(fill * colour.a, stroke));
}
)CG";

// The input names take part in the binding here, unlike in texts where only the semantics count,
// so renaming an input would cut it off from its stream.
const char PARTICLE_VERT[] = R"CG(// Particle quads, made by the quad kernel in the emitter's own space: each input is named after the
// particle stream that feeds it.
struct VIn {
    float3 ParticleQuadPosition : POSITION;
    float4 ParticleQuadColor : COLOR0;
    float2 ST : TEXCOORD0;
};
struct VOut {
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};
VOut main(VIn IN, uniform float4x4 modelViewProj)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(IN.ParticleQuadPosition, 1.0));
    OUT.colour = IN.ParticleQuadColor;
    OUT.uv = IN.ST;
    return OUT;
}
)CG";

// Texture alpha and particle alpha multiply as well, so a particle can be faded out through its
// colour alone.
const char PARTICLE_FRAG[] = R"CG(// A particle: its texture times its colour.
float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD0, uniform sampler2D diffuse) : COLOR
{
    return tex2D(diffuse, uv) * colour;
}
)CG";

// Full-screen passes: a quad from 0 to 1 covers the target.
const char FULLSCREEN_VERT[] = R"CG(// A full-screen pass: the unit quad stretched over the target.
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};
VOut main(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    VOut OUT;
    OUT.position = float4(position.xy * 2.0 - 1.0, 0.0, 1.0);
    OUT.uv = uv;
    return OUT;
}
)CG";

// Positions from 0 to 1 become clip space from -1 to 1: 0 gives -1, 0.5 gives 0 and 1 gives 1. No
// matrix is involved, so the quad covers the target whatever the camera does. Only x and y of
// fUVOffset are used.
const char BLOOM_VERT[] = R"CG(// A full-screen pass whose texture coordinates are shifted by fUVOffset.
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};
VOut main(float3 position : POSITION, float2 uv : TEXCOORD0, uniform float4 fUVOffset)
{
    VOut OUT;
    OUT.position = float4(position.xy * 2.0 - 1.0, 0.0, 1.0);
    OUT.uv = uv + fUVOffset.xy;
    return OUT;
}
)CG";

// The two parts of fUVOffset do different work: x shifts the scene coordinates, y scrolls the
// turbulence at a quarter of its speed. frac keeps the scroll below 1 however large y grows: y = 6
// gives 1.5 and then 0.5. The jump back to 0 shows no seam with a repeating texture, which the
// doubled coordinates need as well.
const char FEEDBACK_VERT[] = R"CG(// The heat-haze feedback pass: the coordinates drift by fUVOffset, the turbulence scrolls slower.
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float2 haze : TEXCOORD1;
};
VOut main(float3 position : POSITION, float2 uv : TEXCOORD0, uniform float4 fUVOffset)
{
    VOut OUT;
    OUT.position = float4(position.xy * 2.0 - 1.0, 0.0, 1.0);
    OUT.uv = uv + float2(fUVOffset.x, 0.0);
    OUT.haze = uv * 2.0 + float2(0.0, frac(fUVOffset.y * 0.25));
    return OUT;
}
)CG";

// Turbulence values from 0 to 1 are centred on zero and scaled, so the scene is bent by at most
// 0.01 of its size each way, and a value of 0.5 bends nothing. The fixed alpha sets how long the
// trail lasts: under ordinary alpha blending each pass keeps 85 percent of the old contents, so
// about a fifth is left after ten passes.
const char FEEDBACK_FRAG[] = R"CG(// Heat haze: the fire scene, bent by the turbulence and faded, over what the buffer held.
float4 main(float2 uv : TEXCOORD0, float2 haze : TEXCOORD1, uniform sampler2D texture,
            uniform sampler2D turbulence) : COLOR
{
    float2 bend = (tex2D(turbulence, haze).rg - 0.5) * 0.02;
    float4 scene = tex2D(texture, uv + bend);
    return float4(scene.rgb, 0.15);
}
)CG";

// The weights add up to 1 (0.375 + 2 * 0.25 + 2 * 0.0625), so the blur keeps the overall
// brightness; a changed weight has to be balanced by the others. The tap distance is a share of
// the height, not a pixel count: it equals one row on a target of 250 rows, and more rows on a
// taller one.
const char BLOOM_FRAG[] = R"CG(// One blur pass: five taps along the screen's height, binomial weights.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D texture) : COLOR
{
    float2 tap = float2(0.0, 0.004);
    float4 sum = tex2D(texture, uv) * 0.375;
    sum += (tex2D(texture, uv - tap) + tex2D(texture, uv + tap)) * 0.25;
    sum += (tex2D(texture, uv - tap * 2.0) + tex2D(texture, uv + tap * 2.0)) * 0.0625;
    return sum;
}
)CG";

// Each channel is cut on its own: with a subtractor of 0.6, a scene colour of (0.9, 0.5, 0.6)
// leaves (0.3, 0, 0) and alpha 1. step(x, 0.0) is 1 only when x is not above zero, and saturate
// rules out negative values, so alpha is 0 exactly when all three channels are 0.
const char BLOOM_FRAG_CLAMP[] = R"CG(// The bright pass: what lies above the subtractor glows. Alpha is 1 where anything glows, 0 where the
// pixel is black (drawn with an alpha test over a target cleared to black, so that the glowing pixels can be
// counted).
float4 main(float2 uv : TEXCOORD0, uniform sampler2D texture, uniform float4 vBloomSubtractor) : COLOR
{
    float4 scene = tex2D(texture, uv);
    float3 glow = saturate(scene.rgb - vBloomSubtractor.rgb);
    return float4(glow, 1.0 - step(max(glow.r, max(glow.g, glow.b)), 0.0));
}
)CG";

// texture holds the bloom and screenbuf the scene. The sum is clamped, so 0.8 plus 0.5 gives 1,
// and alpha is fixed at 1 whatever the two inputs carry.
const char BLOOM_FRAG_COMPOSITE[] = R"CG(// Bloom over the scene.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D texture, uniform sampler2D screenbuf) : COLOR
{
    return float4(saturate(tex2D(screenbuf, uv).rgb + tex2D(texture, uv).rgb), 1.0);
}
)CG";

// At 0.25, a scene value of 0.8 over a blurred 0.4 gives 0.7. Clamping the parameter keeps the mix
// from running past either picture.
const char BLUR_FRAG_COMPOSITE[] = R"CG(// The scene blurred by fBlurParameter (0 sharp, 1 the blurred copy).
float4 main(float2 uv : TEXCOORD0, uniform sampler2D texture, uniform sampler2D screenbuf,
            uniform float fBlurParameter) : COLOR
{
    return float4(lerp(tex2D(screenbuf, uv).rgb, tex2D(texture, uv).rgb, saturate(fBlurParameter)), 1.0);
}
)CG";

// A shader's source joined from pieces when compiled (each piece a string with its terminating zero).
template <size_t... N> constexpr auto joined(const char (&... pieces)[N]) {
    // Each N includes that piece's own zero; all of these are taken off and one is added back for
    // the end. The pieces "ab" and "c" need 3 + 2 - 2 + 1 = 4 characters. The array starts as
    // zeros, so the last element ends the string without being written.
    std::array<char, (N + ...) - sizeof...(N) + 1> source = {};
    size_t at = 0;
    // The comma fold below calls this once per piece from left to right, and at carries the write
    // position from one piece to the next.
    const auto append = [&](const char* piece, size_t size) {
        // Stops before the piece's zero; a zero in the middle would end the joined text early for
        // strlen and for anything else that reads it as a C string.
        for (size_t i = 0; i + 1 < size; i++) {
            source[at++] = piece[i];
        }
    };
    (append(pieces, N), ...);
    return source;
}

// The final image's common parts: the luminance function, and the look applied to the scene colour
// (scene): the haze's fire look-up, the vignette and the optional sepia tone.
constexpr char FINAL_LUMINANCE[] = R"CG(float luminance(float3 colour)
{
    return dot(colour, float3(0.299, 0.587, 0.114));
}
)CG";
// The tail of a main function, not a complete text. The piece before it must open main and declare
// scene, uv, texture, fireLookup, vignette and fSepia, and luminance must come earlier still. The
// haze brightness picks the column of the fire look-up, read along its middle row. For sepia, a
// grey of 0.5 becomes (0.535, 0.37, 0.215); fSepia at 0 leaves the colour alone.
constexpr char FINAL_LOOK[] = R"CG(    float3 haze = tex2D(texture, uv).rgb;
    float3 fire = tex2D(fireLookup, float2(luminance(haze), 0.5)).rgb;
    float3 colour = saturate(scene + fire * 0.5) * tex2D(vignette, uv).rgb;
    float grey = luminance(colour);
    float3 sepia = float3(grey * 1.07, grey * 0.74, grey * 0.43);
    return float4(lerp(colour, sepia, saturate(fSepia)), 1.0);
}
)CG";

// The order of the pieces matters: luminance has to be declared before main uses it, and the brace
// opened here is closed by FINAL_LOOK. As a constant at namespace scope the array lives as long as
// the program, so the pointer kept in FILES stays valid.
constexpr auto FINAL_COMP = joined(R"CG(// The final image: scene and haze, the fire look-up, the vignette and an optional sepia tone.
)CG", FINAL_LUMINANCE, R"CG(float4 main(float2 uv : TEXCOORD0, uniform sampler2D screenbuffer, uniform sampler2D texture,
            uniform sampler2D fireLookup, uniform sampler2D vignette, uniform float fSepia) : COLOR
{
    float3 scene = tex2D(screenbuffer, uv).rgb;
)CG", FINAL_LOOK);

constexpr auto FINAL_COMP_BLOOM = joined(R"CG(// The final image of FINAL_COMP with the bloom added to the scene first, in 8-bit steps: the sum a bloom
// composite would have stored in the scene target and this pass would have read back.
)CG", FINAL_LUMINANCE, R"CG(float4 main(float2 uv : TEXCOORD0, uniform sampler2D screenbuffer, uniform sampler2D bloom, uniform sampler2D texture,
            uniform sampler2D fireLookup, uniform sampler2D vignette, uniform float fSepia) : COLOR
{
    float3 bloomed = saturate(tex2D(screenbuffer, uv).rgb + tex2D(bloom, uv).rgb);
    float3 scene = floor(bloomed * 255.0 + 0.5) * (1.0 / 255.0);
)CG", FINAL_LOOK);

// Rounding to quarters leaves five levels per channel: 0.3 becomes 0.25 and 0.4 becomes 0.5. The
// fire is added before the rounding and so is banded too, while the vignette is applied after it
// and keeps its smooth falloff. There is no fSepia uniform in this text.
const char FINAL_COMP_COMIC[] = R"CG(// The comic look: colours cut into a few bands under the fire and vignette.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D screenbuffer, uniform sampler2D texture,
            uniform sampler2D fireLookup, uniform sampler2D vignette) : COLOR
{
    float3 scene = tex2D(screenbuffer, uv).rgb;
    float3 fire = tex2D(fireLookup, float2(dot(tex2D(texture, uv).rgb, float3(0.333, 0.333, 0.333)), 0.5)).rgb;
    float3 colour = saturate(scene + fire * 0.5);
    float3 banded = floor(colour * 4.0 + 0.5) / 4.0;
    return float4(banded * tex2D(vignette, uv).rgb, 1.0);
}
)CG";

const char FINAL_COMP_TAKE_ON_ME[] = R"CG(// The sketch look: dark pencil strokes where the brightness changes, on pale paper.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D screenbuffer, uniform sampler2D texture,
            uniform sampler2D fireLookup, uniform sampler2D vignette) : COLOR
{
    float3 weights = float3(0.299, 0.587, 0.114);
    float centre = dot(tex2D(screenbuffer, uv).rgb, weights);
    float right = dot(tex2D(screenbuffer, uv + float2(0.002, 0.0)).rgb, weights);
    float up = dot(tex2D(screenbuffer, uv + float2(0.0, 0.002)).rgb, weights);
    float edge = saturate((abs(right - centre) + abs(up - centre)) * 8.0);
    float3 fire = tex2D(fireLookup, float2(dot(tex2D(texture, uv).rgb, weights), 0.5)).rgb;
    float3 paper = lerp(float3(0.95, 0.93, 0.85), fire, 0.2);
    return float4(lerp(paper, float3(0.1, 0.1, 0.12), edge) * tex2D(vignette, uv).rgb, 1.0);
}
)CG";

// The fire is added before the conversion to grey, so it shows up as extra brightness. The weights
// add up to 1 and the sum is clamped first, so grey stays within 0 to 1. The vignette is
// multiplied in last, in colour, so the result is neutral only as far as the vignette is.
const char FINAL_COMP_BANDW[] = R"CG(// Black and white.
float4 main(float2 uv : TEXCOORD0, uniform sampler2D screenbuffer, uniform sampler2D texture,
            uniform sampler2D fireLookup, uniform sampler2D vignette) : COLOR
{
    float3 weights = float3(0.299, 0.587, 0.114);
    float3 fire = tex2D(fireLookup, float2(dot(tex2D(texture, uv).rgb, weights), 0.5)).rgb;
    float grey = dot(saturate(tex2D(screenbuffer, uv).rgb + fire * 0.5), weights);
    return float4(float3(grey, grey, grey) * tex2D(vignette, uv).rgb, 1.0);
}
)CG";

// The demo scene: geometry lit per vertex by the nearest light, in the object's own space.
const char LIT_VERT[] = R"CG(// A textured object lit by one light: ambient plus the light's diffuse term, per vertex.
struct VIn {
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};
struct VOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};
VOut main(VIn IN, uniform float4x4 modelViewProj, uniform float4 lightPositionOS, uniform float4 lightColor)
{
    VOut OUT;
    OUT.position = mul(modelViewProj, float4(IN.position, 1.0));
    OUT.uv = IN.uv;
    float3 toLight = normalize(lightPositionOS.xyz - IN.position);
    float diffuse = saturate(dot(normalize(IN.normal), toLight));
    OUT.colour = float4(float3(0.25, 0.25, 0.25) + lightColor.rgb * diffuse, 1.0);
    return OUT;
}
)CG";

// The clamp is on the finished product, so a tint above 1 can brighten dark texels: at full light
// and a tint of 1.5, a texel of 0.4 becomes 0.6, while one of 0.8 stops at 1. Alpha is multiplied
// and clamped in the same way.
const char LIT_FRAG[] = R"CG(// The lit colour times the texture and the material's tint.
float4 main(float2 uv : TEXCOORD0, float4 colour : COLOR0, uniform sampler2D diffuseMap,
            uniform float4 tint) : COLOR
{
    return saturate(tex2D(diffuseMap, uv) * colour * tint);
}
)CG";

// Needs no normals or texture coordinates, so it can draw geometry that has only a position
// stream. The added 1.0 is what lets the matrix move the point as well as turn it.
const char FLAT_VERT[] = R"CG(// Unlit geometry: the position only.
float4 main(float3 position : POSITION, uniform float4x4 modelViewProj) : POSITION
{
    return mul(modelViewProj, float4(position, 1.0));
}
)CG";

// Takes nothing from the vertex stage, which lets it go with FLAT_VERT, whose only output is the
// position. The tint is passed on without a clamp, alpha included.
const char FLAT_FRAG[] = R"CG(// One colour.
float4 main(uniform float4 tint) : COLOR
{
    return tint;
}
)CG";

} // namespace

// File name, a flag that is true for the vertex texts and false for the fragment texts, and the
// text. Names must be unique, because find returns the first match and write would use the same
// path twice. The rows hold pointers to the constants above, not copies.
const ShaderSources::File ShaderSources::FILES[] = {
    {"DECAL_VERT.CGV", true, DECAL_VERT},
    {"DECAL_FRAG.CGF", false, DECAL_FRAG},
    {"CELL_FIRE_FRAG.CGF", false, CELL_FIRE_FRAG},
    {"2DIMAGE_VERT.CGV", true, IMAGE_VERT},
    {"2DIMAGE_FRAG.CGF", false, IMAGE_FRAG},
    {"TEXT_VERT.CGV", true, TEXT_VERT},
    {"TEXT_FRAG.CGF", false, TEXT_FRAG},
    {"QUADPARTICLERENDERVERT.CGV", true, PARTICLE_VERT},
    {"PARTICLERENDERFRAG.CGF", false, PARTICLE_FRAG},
    {"FULLSCREEN_VERT.CGV", true, FULLSCREEN_VERT},
    {"BLOOM_VERT.CGV", true, BLOOM_VERT},
    {"FEEDBACK_VERT.CGV", true, FEEDBACK_VERT},
    {"FEEDBACK.CGF", false, FEEDBACK_FRAG},
    {"BLOOM_FRAG.CGF", false, BLOOM_FRAG},
    {"BLOOM_FRAG_CLAMP.CGF", false, BLOOM_FRAG_CLAMP},
    {"BLOOM_FRAG_COMPOSITE.CGF", false, BLOOM_FRAG_COMPOSITE},
    {"BLUR_FRAG_COMPOSITE.CGF", false, BLUR_FRAG_COMPOSITE},
    {"FINAL_COMP.CGF", false, FINAL_COMP.data()},
    {"FINAL_COMP_BLOOM.CGF", false, FINAL_COMP_BLOOM.data()},
    {"FINAL_COMP_COMIC.CGF", false, FINAL_COMP_COMIC},
    {"FINAL_COMP_TAKE_ON_ME.CGF", false, FINAL_COMP_TAKE_ON_ME},
    {"FINAL_COMP_BANDW.CGF", false, FINAL_COMP_BANDW},
    {"LIT_VERT.CGV", true, LIT_VERT},
    {"LIT_FRAG.CGF", false, LIT_FRAG},
    {"FLAT_VERT.CGV", true, FLAT_VERT},
    {"FLAT_FRAG.CGF", false, FLAT_FRAG},
    {"CHARACTER_VERT.CGV", true, CHARACTER_VERT},
    {"CHARACTER_FRAG.CGF", false, CHARACTER_FRAG},
    {"PROP_FRAG.CGF", false, PROP_FRAG},
};
// Taken from the table itself, so a new row is counted without another edit. It has to follow the
// table, whose length is known only once its rows are listed.
const uint32_t ShaderSources::FILE_COUNT = sizeof(FILES) / sizeof(FILES[0]);

// The name must match a row exactly, including case and extension; otherwise the result is null.
// The returned text is one of the constants above, so the caller must not free it.
const char* ShaderSources::find(const char* name) {
    for (const File& file : FILES) {
        if (std::strcmp(file.name, name) == 0) {
            return file.text;
        }
    }
    return nullptr;
}

// Stops at the first file that fails. Files written before it stay on disk and remain counted in
// fileCount, so the count is right even when the result is false.
bool ShaderSources::write(const std::string& root, int* fileCount) {
    const std::filesystem::path folder = std::filesystem::path(root) / FOLDER;
    std::error_code error;
    // A folder that already exists is not an error, so the step can be repeated over earlier
    // output.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "vrdx_content: cannot make %s\n", folder.c_str());
        return false;
    }
    for (const File& file : FILES) {
        const std::filesystem::path path = folder / file.name;
        // strlen leaves out the terminating zero, so the file holds only the source text.
        if (!writeContentFile(path.string(), file.text, std::strlen(file.text))) {
            return false;
        }
        (*fileCount)++;
    }
    return true;
}

} // namespace VRDX::Tools
