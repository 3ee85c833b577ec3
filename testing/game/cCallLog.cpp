/*
 * Turns calls and their arguments into text lines, and answers polled steps from counters that a
 * test sets beforehand.
 */
#include "testing/game/cCallLog.h"

#include <cstdio>

std::string cCallLog::Name(const void* pointer) const {
    if (pointer == nullptr) {
        return "null";
    }
    auto found = mLabels.find(pointer);
    return found != mLabels.end() ? found->second : "ptr";
}

// The call is logged before the answer is chosen, so each poll leaves a line, including those
// answered false.
bool cCallLog::Step(const char* operation) {
    Add(operation);
    auto found = notYet.find(operation);
    if (found != notYet.end() && found->second > 0) {
        --found->second;
        return false;
    }
    return true;
}

std::vector<std::string> cCallLog::Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // An empty prefix matches every call; a call shorter than the prefix matches none.
        if (call.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

std::string cCallLog::Joined() const {
    std::string text;
    for (const std::string& call : calls) {
        text += call;
        text += '\n';
    }
    return text;
}

std::string cCallLog::Text(float value) {
    // Six significant digits fit easily: -1.17549e-38 takes 12 characters.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", (double)value);
    return text;
}

// Without blanks, so a vector stays one argument in the line: (1,0.5,-2).
std::string cCallLog::Text(const VRDX::PVector3& v) {
    std::string text = "(";
    text += Text(v.x);
    text += ',';
    text += Text(v.y);
    text += ',';
    text += Text(v.z);
    text += ')';
    return text;
}
