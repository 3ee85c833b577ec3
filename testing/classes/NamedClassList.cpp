/*
 * Two parsers meet here: one turns the list file into entries with group and line, the other turns
 * an nm listing into a set of qualified names. missingFrom then looks up each entry that is not
 * pending in that set. The list must be parsed and the listings added before that lookup. Both
 * parsers walk views of the caller's text and keep only copies, so the text may go afterwards.
 */
#include "testing/classes/NamedClassList.h"

#include <unordered_map>

namespace VRDX::Testing {

namespace {

const std::string_view kPendingGroup = "pending";

bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The result is a view into the argument. Carriage returns are cut too, so a list with CRLF line
// ends parses the same.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string lineError(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

} // namespace

// Each round takes one identifier and then needs either the end or "::" with another identifier
// behind it. "A::B" passes; "A::", "::A", "A:B" and the empty text fail.
bool NamedClassList::isQualifiedName(std::string_view name) {
    std::size_t i = 0;
    for (;;) {
        if (i >= name.size() || !isNameStart(name[i])) {
            return false;
        }
        while (i < name.size() && isNameChar(name[i])) {
            ++i;
        }
        if (i == name.size()) {
            return true;
        }
        if (name.substr(i, 2) != "::") {
            return false;
        }
        i += 2;
    }
}

bool NamedClassList::parse(std::string_view text, std::string& error) {
    // The entries gather in a local vector and are moved in at the end, so a failed parse leaves
    // the list empty, not half filled.
    list.clear();
    std::vector<NamedClass> read;
    std::unordered_map<std::string, int> firstLine;
    std::string group;
    int line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view content = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so numbers match the file, starting
        // at 1.
        ++line;
        const std::size_t comment = content.find('#');
        if (comment != std::string_view::npos) {
            content = content.substr(0, comment);
        }
        content = trimmed(content);
        if (content.empty()) {
            continue;
        }
        if (content.front() == '[') {
            // Rejects an unclosed header as well as "[]" and "[ ]", so an empty group can only
            // mean that no header has come yet.
            if (content.back() != ']' || trimmed(content.substr(1, content.size() - 2)).empty()) {
                error = lineError(line, "a header is a group name in brackets: " + std::string(content));
                return false;
            }
            group = std::string(trimmed(content.substr(1, content.size() - 2)));
            continue;
        }
        if (group.empty()) {
            error = lineError(line, "a name before the first group header: " + std::string(content));
            return false;
        }
        if (!isQualifiedName(content)) {
            error = lineError(line, "not a qualified C++ name: " + std::string(content));
            return false;
        }
        NamedClass entry;
        entry.name = std::string(content);
        entry.group = group;
        entry.line = line;
        entry.pending = group == kPendingGroup;
        // Duplicates are refused across groups, so a name cannot be both pending and checked.
        const auto [known, added] = firstLine.emplace(entry.name, line);
        if (!added) {
            error = lineError(line, entry.name + " is listed already on line " + std::to_string(known->second));
            return false;
        }
        read.push_back(std::move(entry));
    }
    list = std::move(read);
    return true;
}

std::size_t NamedClassList::pendingCount() const {
    std::size_t count = 0;
    for (const NamedClass& entry : list) {
        count += entry.pending ? 1 : 0;
    }
    return count;
}

// The pointers refer to entries of this list, so they hold only until it is parsed again or
// destroyed.
std::vector<const NamedClass*> NamedClassList::missingFrom(const DefinedNames& names) const {
    std::vector<const NamedClass*> missing;
    for (const NamedClass& entry : list) {
        if (!entry.pending && !names.contains(entry.name)) {
            missing.push_back(&entry);
        }
    }
    return missing;
}

void DefinedNames::addListing(std::string_view listing) {
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string_view::npos) {
            end = listing.size();
        }
        const std::string_view line = listing.substr(start, end - start);
        start = end + 1;
        // "<hex address> <type letter> <symbol>"; member headers ("PNode.cpp.o:"), blank lines and
        // undefined symbols (blank address) carry no address and are skipped.
        std::size_t i = 0;
        while (i < line.size() && isHexDigit(line[i])) {
            ++i;
        }
        // In "0040 T f" the address ends at i = 4, the blanks stand at 4 and 6, and the symbol
        // starts at 7. The length test comes first because it keeps both index reads inside the
        // line.
        if (i == 0 || i + 3 > line.size() || line[i] != ' ' || line[i + 2] != ' ') {
            continue;
        }
        addSymbol(line.substr(i + 3));
    }
}

// Every leading part of a scope chain is recorded, so a class counts through its members:
// "VRDX::PNode::load(int)" adds VRDX, VRDX::PNode, VRDX::PNode::load and int.
void DefinedNames::addSymbol(std::string_view symbol) {
    std::size_t i = 0;
    while (i < symbol.size()) {
        // A name may not start in the middle of a word: in "3ab" neither a nor b begins one.
        if (!isNameStart(symbol[i]) || (i > 0 && isNameChar(symbol[i - 1]))) {
            ++i;
            continue;
        }
        std::string qualified;
        std::size_t part = i;
        for (;;) {
            std::size_t after = part;
            while (after < symbol.size() && isNameChar(symbol[after])) {
                ++after;
            }
            if (!qualified.empty()) {
                qualified += "::";
            }
            qualified.append(symbol.substr(part, after - part));
            names.insert(qualified);
            // Going on only before an identifier ends the chain of "PNode::~PNode" at the first
            // PNode; the outer loop resumes behind it.
            if (after + 2 < symbol.size() && symbol.substr(after, 2) == "::" && isNameStart(symbol[after + 2])) {
                part = after + 2;
                continue;
            }
            i = after;
            break;
        }
    }
}

} // namespace VRDX::Testing
