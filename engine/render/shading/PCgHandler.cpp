#include "engine/render/shading/PCgHandler.h"

namespace VRDX {

PCgHandler* PCgHandler::first = nullptr;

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
    for (const PCgHandler* handler = first; handler != nullptr; handler = handler->next) {
        if (handler == this) {
            return true;
        }
    }
    return false;
}

void PCgHandler::link() {
    if (!isLinked()) {
        next = first;
        first = this;
    }
}

void PCgHandler::unlink() {
    for (PCgHandler** link = &first; *link != nullptr; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            next = nullptr;
            return;
        }
    }
}

} // namespace VRDX
