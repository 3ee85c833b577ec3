#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/containers/PRegistry.h"

using namespace VRDX;

namespace {

struct Record {
    const char* name = nullptr;
    int priority = 0;
    Record* next = nullptr;
};

using NamedRegistry = PRegistry<Record, &Record::next, &Record::name>;
using PlainRegistry = PRegistry<Record, &Record::next>;

template <typename R> std::string namesOf(const R& registry) {
    std::string names;
    int guard = 0;
    for (const Record* r = registry.getFirst(); r != nullptr && guard < 100; r = r->next, guard++) {
        names += names.empty() ? "" : ",";
        names += r->name != nullptr ? r->name : "(null)";
    }
    return names;
}

// Registration, as every named registry answers it: null records and names refused, the first name wins,
// newest first.
TEST(PRegistryTest, AddAnswersAndOrder) {
    NamedRegistry registry;
    Record a{"a"}, b{"b"}, otherA{"a"}, unnamed{};
    struct Case {
        Record* record;
        PResult expected;
        const char* listAfter;
    };
    const Case cases[] = {
        {&a, PE_NO_ERROR, "a"},
        {&b, PE_NO_ERROR, "b,a"},
        {&otherA, PE_DUPLICATE_NAME, "b,a"},
        {&unnamed, PE_INSUFFICIENT_DATA, "b,a"},
        {nullptr, PE_INSUFFICIENT_DATA, "b,a"},
        {&a, PE_DUPLICATE_NAME, "b,a"}, // listed already: the list does not close into a ring
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registry.add(c.record), c.expected) << (c.record && c.record->name ? c.record->name : "-");
        EXPECT_EQ(namesOf(registry), c.listAfter);
    }
    EXPECT_EQ(otherA.next, nullptr);
    EXPECT_EQ(registry.find("a"), &a);
    EXPECT_EQ(registry.find("b"), &b);
    EXPECT_EQ(registry.find("A"), nullptr); // exact names
    EXPECT_EQ(registry.find("c"), nullptr);
    EXPECT_EQ(registry.find(nullptr), nullptr);
}

// Unlisting: the first, a middle and the last record, then records never listed or listed twice.
TEST(PRegistryTest, RemoveKeepsTheRestInOrder) {
    struct Case {
        const char* removed;
        bool listed;
        const char* listAfter;
    };
    const Case cases[] = {
        {"d", true, "c,b,a"},
        {"b", true, "d,c,a"},
        {"a", true, "d,c,b"},
        {"x", false, "d,c,b,a"},
    };
    for (const Case& c : cases) {
        Record a{"a"}, b{"b"}, cc{"c"}, d{"d"}, x{"x"};
        Record* const all[] = {&a, &b, &cc, &d, &x};
        PlainRegistry registry;
        for (Record* r : {&a, &b, &cc, &d}) {
            registry.pushFront(r);
        }
        Record* removed = nullptr;
        for (Record* r : all) {
            removed = std::string(r->name) == c.removed ? r : removed;
        }
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(registry.remove(removed), c.listed) << c.removed;
        EXPECT_EQ(namesOf(registry), c.listAfter) << c.removed;
        EXPECT_EQ(removed->next, nullptr) << "the link of a record taken out is cleared";
        EXPECT_FALSE(registry.contains(removed));
        EXPECT_FALSE(registry.remove(removed)) << "a second remove finds nothing";
        EXPECT_EQ(namesOf(registry), c.listAfter);
    }
}

// Priority order: a record goes before the first of equal or higher priority, so of equals the newest
// comes first; a registry of one and an empty registry take the record too.
TEST(PRegistryTest, InsertBeforeKeepsPriorityOrder) {
    Record r1{"1a", 1}, r5{"5", 5}, r3{"3", 3}, r1b{"1b", 1}, r9{"9", 9};
    PlainRegistry registry;
    const auto atOrAbove = [](int priority) {
        return [priority](const Record* r) { return r->priority >= priority; };
    };
    for (Record* r : {&r1, &r5, &r3, &r1b, &r9}) {
        registry.insertBefore(r, atOrAbove(r->priority));
    }
    EXPECT_EQ(namesOf(registry), "1b,1a,3,5,9");
}

TEST(PRegistryTest, FindIfRemoveIfPopAndReverse) {
    Record a{"a", 1}, b{"b", 2}, c{"c", 1}, d{"d", 2};
    PlainRegistry registry;
    for (Record* r : {&a, &b, &c, &d}) {
        registry.pushFront(r);
    }
    EXPECT_EQ(registry.findIf([](const Record* r) { return r->priority == 1; }), &c);
    EXPECT_EQ(registry.findIf([](const Record* r) { return r->priority == 7; }), nullptr);

    std::vector<std::string> taken;
    registry.removeIf([](const Record* r) { return r->priority == 2; },
                      [&taken](Record* r) {
                          EXPECT_EQ(r->next, nullptr);
                          taken.push_back(r->name);
                      });
    EXPECT_EQ(taken, (std::vector<std::string>{"d", "b"}));
    EXPECT_EQ(namesOf(registry), "c,a");

    registry.pushFront(&b);
    registry.reverse();
    EXPECT_EQ(namesOf(registry), "a,c,b");

    EXPECT_EQ(registry.popFront(), &a);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(registry.popFront(), &c);
    EXPECT_EQ(registry.popFront(), &b);
    EXPECT_EQ(registry.popFront(), nullptr);
    EXPECT_TRUE(registry.isEmpty());
    registry.reverse();
    EXPECT_TRUE(registry.isEmpty());
}

// A record taken out by removeIf may be destroyed by the taker: the walk never reads it again.
TEST(PRegistryTest, RemoveIfTakerMayDestroy) {
    NamedRegistry registry;
    Record kept{"kept"};
    ASSERT_EQ(registry.add(&kept), PE_NO_ERROR);
    for (const char* name : {"x", "y", "z"}) {
        ASSERT_EQ(registry.add(new Record{name}), PE_NO_ERROR);
    }
    registry.removeIf([&kept](const Record* r) { return r != &kept; }, [](Record* r) { delete r; });
    EXPECT_EQ(namesOf(registry), "kept");
}

// Constant-initialised: a registry at namespace scope is ready before any dynamic initialiser runs.
constinit NamedRegistry staticRegistry;

TEST(PRegistryTest, ConstantInitialised) {
    EXPECT_TRUE(staticRegistry.isEmpty());
    static_assert(std::is_trivially_destructible_v<NamedRegistry>);
}

} // namespace
