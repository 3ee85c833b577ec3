#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderGroup.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/SceneFiles.h"
#include "testing/render/RenderRecords.h"
#include "testing/render/RenderRecordsTest.h"
#include "testing/render/StubShader.h"

namespace VRDX::Testing {

/*
===============================================================================

    PTestShader

    What a render interface's shader class supplies, for the tests of the
    shading records ("TESTSHADER", under SHADER): it keeps the counts it is
    told and, as a StubShader, answers every draw-time call with success.
    destroyed counts destructions.

===============================================================================
*/
class PTestShader : public StubShader {
public:
    using StubShader::StubShader;
    ~PTestShader() override { destroyed++; }

    PElementType* getType() const override { return &staticType; }
    PResult setStreamCount(uint32_t count) override;
    PResult setParameterCount(uint32_t count) override;

    static int destroyed;
    static PElementType staticType;
};

// A test shader with room for one parameter at most ("SMALLSHADER"): a larger table answers PE_OUT_OF_MEMORY,
// as a render interface's shader does when its table cannot be had.
class PSmallShader : public PTestShader {
public:
    using PTestShader::PTestShader;

    PElementType* getType() const override { return &staticType; }
    PResult setParameterCount(uint32_t count) override;

    static PElementType staticType;
};

// A type under SHADER whose objects are no shaders ("STRAYSHADER", made as PShaderParameterObject).
extern PElementType strayShaderType;

// The scene node, render and shading records (and the test shader) join the registry before the runtime
// builds the type tables.
struct ShadingRecords {
    ShadingRecords();
};

// The object-model runtime with the shading records, and a database "shading.vrdx" to work in.
class ShadingTest : public RenderRecordsTest<ShadingRecords> {
protected:
    ShadingTest() : RenderRecordsTest("shading.vrdx") {}
    void SetUp() override;

    // A group in the database with the parameters {name, type, format} in order.
    struct Parameter {
        const char* name;
        uint32_t type;
        uint32_t format;
    };
    PShaderGroup* makeGroup(const char* id, std::initializer_list<Parameter> parameters);

    // An XML scene file of the elements; the result of loading it into a new database of the name (the
    // database is kept either way), with the links into itself resolved as the loader does.
    static std::string xmlScene(const std::string& elements);
    PResult loadXml(const std::string& elements, PDatabase** loaded = nullptr);

    uint32_t loads = 0;
};

} // namespace VRDX::Testing
