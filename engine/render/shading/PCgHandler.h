#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

class PShaderProgramCode;
struct PCgProfileRecord;

/*
===============================================================================

    PCgHandler

    A back end's handler of Cg code blocks: it tells which blocks it
    handles, inspects them (compiles once and lists the program's stream
    inputs and parameters in the block) and may answer profile codes of
    its own. Handlers sit on one process-wide list, the newest at the
    head, from link to unlink; PUtilityCg::inspectCodeBlock walks it. The
    list changes only while plug-ins start and stop (main thread); any
    thread may walk it.

        class PMyHandler : public PCgHandler {
            bool handlesCodeBlock(const PShaderProgramCode* code) const override;
            PResult inspectCodeBlock(PShaderProgramCode* code) override;
        };
        handler.link();

===============================================================================
*/
class PCgHandler {
public:
    PCgHandler() = default;
    virtual ~PCgHandler(); // unlinks
    PCgHandler(const PCgHandler&) = delete;
    PCgHandler& operator=(const PCgHandler&) = delete;

    virtual bool handlesCodeBlock(const PShaderProgramCode* code) const; // base: false
    // The profile record of a code this handler knows; base: null.
    virtual const PCgProfileRecord* queryProfile(uint32_t profile) const;
    virtual PResult inspectCodeBlock(PShaderProgramCode* code) = 0;

    void link();   // at the head; nothing when listed
    void unlink(); // nothing when not listed
    bool isLinked() const;
    PCgHandler* getNext() const { return next; }
    static PCgHandler* getFirst() { return registry.getFirst(); }

private:
    PCgHandler* next = nullptr;
    static PRegistry<PCgHandler, &PCgHandler::next> registry;
};

} // namespace VRDX
