#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

/*
===============================================================================

    Batched quads: the user interface's raw GL yardstick

    The least a frame of user-interface images and texts can cost on the
    driver: every quad (an image, or a character of a text) written once
    into one vertex buffer, drawn with one call through one linked program
    of a vertex and a fragment shader over a 4 x 4 white texture, with
    the blend state the interface uses, and the frame finished with
    glFinish. Quads are given in virtual pixels of a width x height
    screen, top-left origin. Textured triangles may follow them: given in
    clip space with their texture coordinates, colours and a texture of
    the caller's, written into the same buffer and drawn after the quads
    in the order given, one call per run of one texture (the images and
    glyphs of a frame taken as the interface drew them). submit draws
    over what is there (no clear, no glFinish), for a peer that draws
    the interface over a scene of its own. A current GL context is
    needed from build to release.

        Bench::BatchedQuads quads;
        quads.add(40, 20, 32, 32);              // an image
        quads.add(20, 10, 16, 24);              // a character
        quads.addTriangles(fontPage, glyphs, 6);    // a glyph's two triangles
        if (!quads.build(640, 480)) { ... }
        quads.draw(quads.count());              // a frame of them all
        quads.release();

===============================================================================
*/
namespace VRDX::Bench {

// A program linked from a vertex and a fragment shader's sources, with generic attribute 0 bound to the name given
// (none when null); 0 when a shader does not compile or the program does not link. A current GL context is needed.
inline GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* attributeZero = nullptr) {
    const auto compile = [](GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == 0) {
            glDeleteShader(shader);
            return (GLuint)0;
        }
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        if (attributeZero != nullptr) {
            glBindAttribLocation(program, 0, attributeZero);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == 0) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertex);                     // 0 is ignored; a linked program keeps its shaders
    glDeleteShader(fragment);
    return program;
}

class BatchedQuads {
public:
    // A vertex of the textured triangles: the position in clip space, the texture coordinate, the colour.
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

    void add(float x, float y, float width, float height) { places.push_back({x, y, width, height}); }
    int count() const { return (int)places.size(); }

    // Triangles (three vertices each) drawn with the texture after the quads; the texture stays the caller's.
    void addTriangles(GLuint texture, const Vertex* vertices, int vertexCount) {
        if (vertexCount <= 0) {
            return;
        }
        if (runs.empty() || runs.back().texture != texture) {
            runs.push_back({texture, (GLint)triangles.size(), 0});
        }
        triangles.insert(triangles.end(), vertices, vertices + vertexCount);
        runs.back().count += vertexCount;
    }
    int triangleCount() const { return (int)triangles.size() / 3; }
    // The draw calls the triangles take: one per run of one texture.
    int runCount() const { return (int)runs.size(); }

    // The program, the buffer of every quad added and the texture; false when a shader does not compile or link.
    bool build(float screenWidth, float screenHeight) {
        program = LinkProgram(VERTEX, FRAGMENT);
        if (program == 0) {
            return false;
        }
        position = glGetAttribLocation(program, "position");
        uv = glGetAttribLocation(program, "uv");
        colour = glGetAttribLocation(program, "colour");
        std::vector<float> vertices;
        vertices.reserve(places.size() * 6 * FLOATS_PER_VERTEX);
        for (const Place& place : places) {
            const float left = 2.0f * place.x / screenWidth - 1.0f;
            const float right = left + 2.0f * place.width / screenWidth;
            const float top = 1.0f - 2.0f * place.y / screenHeight;
            const float bottom = top - 2.0f * place.height / screenHeight;
            const float corners[6][4] = {{left, bottom, 0, 0}, {left, top, 0, 1}, {right, bottom, 1, 0},
                                         {right, bottom, 1, 0}, {left, top, 0, 1}, {right, top, 1, 1}};
            for (const auto& corner : corners) {
                vertices.insert(vertices.end(),
                                {corner[0], corner[1], corner[2], corner[3], 1.0f, 1.0f, 1.0f, 1.0f});
            }
        }
        firstTriangle = (GLint)(places.size() * 6);
        for (const Vertex& vertex : triangles) {
            vertices.insert(vertices.end(),
                            {vertex.x, vertex.y, vertex.u, vertex.v, vertex.r, vertex.g, vertex.b, vertex.a});
        }
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return position >= 0 && uv >= 0 && colour >= 0;
    }

    // A frame: cleared, the first `quads` quads drawn in one call, then the triangles, finished.
    void draw(int quads) const {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        submit(quads);
        glFinish();
    }

    // The first `quads` quads in one call, then the triangles' runs, over what the target holds, with the
    // depth test off and alpha blending on (left so); the vertex array object bound is used.
    void submit(int quads) const {
        glUseProgram(program);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
        glEnableVertexAttribArray((GLuint)position);
        glEnableVertexAttribArray((GLuint)uv);
        glEnableVertexAttribArray((GLuint)colour);
        glVertexAttribPointer((GLuint)position, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer((GLuint)uv, 2, GL_FLOAT, GL_FALSE, stride, (const void*)(2 * sizeof(float)));
        glVertexAttribPointer((GLuint)colour, 4, GL_FLOAT, GL_FALSE, stride, (const void*)(4 * sizeof(float)));
        if (quads > 0) {
            glDrawArrays(GL_TRIANGLES, 0, quads * 6);
        }
        for (const Run& run : runs) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, firstTriangle + run.first, run.count);
        }
        glDisableVertexAttribArray((GLuint)position);
        glDisableVertexAttribArray((GLuint)uv);
        glDisableVertexAttribArray((GLuint)colour);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
    }

    // What build made; the context must still be current.
    void release() {
        if (program != 0) {
            glDeleteProgram(program);
        }
        if (buffer != 0) {
            glDeleteBuffers(1, &buffer);
        }
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
        program = buffer = texture = 0;
    }

private:
    static constexpr int FLOATS_PER_VERTEX = 8;     // position 2, texture coordinate 2, colour 4
    static constexpr const char* VERTEX = R"(#version 120
attribute vec2 position;
attribute vec2 uv;
attribute vec4 colour;
varying vec2 vUV;
varying vec4 vColour;
void main() {
    vUV = uv;
    vColour = colour;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";
    static constexpr const char* FRAGMENT = R"(#version 120
uniform sampler2D textureMap;
varying vec2 vUV;
varying vec4 vColour;
void main() {
    gl_FragColor = texture2D(textureMap, vUV) * vColour;
}
)";

    struct Place {
        float x, y, width, height;
    };
    struct Run {
        GLuint texture;
        GLint first;                            // vertices into the triangles
        GLsizei count;
    };
    std::vector<Place> places;
    std::vector<Vertex> triangles;
    std::vector<Run> runs;
    GLint firstTriangle = 0;                    // the triangles' first vertex in the buffer
    GLuint program = 0;
    GLuint buffer = 0;
    GLuint texture = 0;
    GLint position = -1, uv = -1, colour = -1;
};

} // namespace VRDX::Bench
