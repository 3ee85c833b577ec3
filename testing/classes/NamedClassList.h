#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace VRDX::Testing {

/*
===============================================================================

    NamedClassList, DefinedNames

    The check that every class the subsystems promise is built: a list of
    named classes (named-classes.txt beside this file) held against the
    names the built static libraries define.

    The list is plain text, one name a line, grouped under headers:

        # a comment; blank lines are ignored
        [Engine foundation]
        VRDX::PDatabase
        VRDX::PLinkResolver::terminate     a member names its class too
        [pending]
        cResultsScreen                     skipped until it lands

    A name is a C++ qualified name as the code spells it (namespaces and
    classes joined by "::"); a member or free function may be listed where
    the class alone would not show that it is complete. Entries below the
    header "[pending]" are read and counted, never checked: they name what
    the subsystems still to land provide, and move to their group when
    they do.

    DefinedNames reads the demangled symbol listing of a library (what
    `nm -C --defined-only` prints) and keeps every qualified name and each
    of its "::" prefixes: "VRDX::PNode::update(VRDX::PTraversalContext&)"
    gives VRDX, VRDX::PNode, VRDX::PNode::update, VRDX::PTraversalContext.
    A class is present when any symbol a library defines is one of its
    members, or names it (a vtable, type information, a parameter of a
    defined function or an instantiated template). A name that follows an
    unnamed namespace, "VRDX::(anonymous namespace)::PHelper::visit()",
    starts afresh: PHelper and PHelper::visit.

        NamedClassList list;
        std::string error;
        if (!list.parse(text, error)) { ... }
        DefinedNames names;
        names.addListing(nmOutput);
        for (const NamedClass* missing : list.missingFrom(names)) { ... }

===============================================================================
*/
struct NamedClass {
    std::string name;
    std::string group;
    int line = 0;
    bool pending = false;
};

class NamedClassList {
public:
    // False with a message naming the line on a malformed list (an entry before any header, a name that is
    // not a qualified C++ name, an empty header, a name listed twice); the list is then empty.
    bool parse(std::string_view text, std::string& error);

    const std::vector<NamedClass>& entries() const { return list; }
    std::size_t pendingCount() const;

    static bool isQualifiedName(std::string_view name);

    std::vector<const NamedClass*> missingFrom(const class DefinedNames& names) const;

private:
    std::vector<NamedClass> list;
};

class DefinedNames {
public:
    // One symbol listing, a symbol a line: "<address> <type> <demangled name>" (an undefined symbol, which
    // has no address, is skipped: only what a library defines counts).
    void addListing(std::string_view listing);
    // One demangled symbol name.
    void addSymbol(std::string_view symbol);

    bool contains(std::string_view name) const { return names.count(std::string(name)) != 0; }
    std::size_t size() const { return names.size(); }

private:
    std::unordered_set<std::string> names;
};

} // namespace VRDX::Testing
