#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/database/PXMLParser.h"
#include "engine/core/database/tests/SceneFileTest.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestDataObject.h"
#include "testing/database/PTestObject.h"
#include "testing/streams/MemoryStream.h"

namespace VRDX::Testing {

// The scene-file test runtime, saving XML files unless asked for binary ones.
class XMLTest : public SceneFileTest {
protected:
    static std::string save(PDatabase* database, bool binary = false, PResult expected = PE_NO_ERROR) {
        return savedBytes(database, binary, expected);
    }
};

// A whole file around the body: the declaration line and the root element of this engine's version.
inline std::string xmlFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
           "<VRDXFILE version=\"2.2.0.0\" >\n" +
           body + "</VRDXFILE>\n";
}

} // namespace VRDX::Testing
