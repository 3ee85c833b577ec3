/*
 * Keeps the process-wide handler list and the base answers, so a derived handler overrides only
 * the queries it can meet.
 */
#include "engine/render/shading/PCgHandler.h"

namespace VRDX {

// constinit makes the list ready before any dynamic initialiser could link a handler.
constinit PRegistry<PCgHandler, &PCgHandler::next> PCgHandler::registry;

PCgHandler::~PCgHandler() {
    unlink();
}

bool PCgHandler::handlesCodeBlock(const PShaderProgramCode*) const {
    return false;
}

const PCgProfileRecord* PCgHandler::queryProfile(uint32_t) const {
    return nullptr;
}

bool PCgHandler::isLinked() const {
    return registry.contains(this);
}

void PCgHandler::link() {
    if (!isLinked()) {
        registry.pushFront(this);
    }
}

void PCgHandler::unlink() {
    (void)registry.remove(this);
}

} // namespace VRDX
