#pragma once

#include <string>

#include "engine/core/base/PPrint.h"

namespace VRDX::Testing {

/*
===============================================================================

    PrintCapture

    Collects everything the engine prints while it is alive; restores the
    previous callback when it goes. One per test.

===============================================================================
*/
class PrintCapture : public PPrintfCallback {
public:
    PrintCapture() : previous(PPrintfCallback::getCallback()) { PPrintfCallback::setCallback(this); }
    ~PrintCapture() override { PPrintfCallback::setCallback(previous); }

    void print(const char* text) override { output += text; }
    void clear() { output.clear(); }

    std::string output;

private:
    PPrintfCallback* previous;
};

} // namespace VRDX::Testing
