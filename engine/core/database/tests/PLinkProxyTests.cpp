/*
 * Checks the small proxies that stand for a link member and the requests created through them,
 * without resolving a link. A proxy wraps the address of a member, and a request carries such a
 * proxy together with its own copy of the link text. The tests that create requests delete them
 * themselves, singly or through deleteAll. Requests take their places from pools shared between
 * the tests, so the chunk counts checked here hold only when no other request is still alive.
 */
#include <string>

#include "engine/core/database/PLinkRequest.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "engine/core/memory/PLockedFreelist.h"

namespace VRDX::Testing {

using LinkProxyTest = DatabaseTest;

// Both members hold null throughout, so the comparisons can only tell them apart by address, not
// by value. The mixed cases run in both directions because the read-only and the writable proxy
// each have to recognise the other.
TEST_F(LinkProxyTest, IdentityIsTargetTypeAndMemberAddress) {
    PTestObject* member = nullptr;
    PTestObject* other = nullptr;
    const PTestObject* const* constMember = &member;

    EXPECT_TRUE(PLinkProxy<PTestObject>(&member).equals(PLinkProxy<PTestObject>(&member)));
    EXPECT_TRUE(PLinkProxy<PTestObject>(&member).equals(PConstLinkProxy<PTestObject>(constMember)));
    EXPECT_TRUE(PConstLinkProxy<PTestObject>(constMember).equals(PLinkProxy<PTestObject>(&member)));
    EXPECT_FALSE(PLinkProxy<PTestObject>(&member).equals(PLinkProxy<PTestObject>(&other)));

    // The same address seen as a member of another target type is another link.
    PObject** sameAddress = reinterpret_cast<PObject**>(&member);
    EXPECT_FALSE(PLinkProxy<PTestObject>(&member).equals(PLinkProxy<PObject>(sameAddress)));
    EXPECT_FALSE(PLinkProxy<PObject>(sameAddress).equals(PLinkProxy<PTestObject>(&member)));
}

// A read-only proxy accepts the same calls as a writable one: set leaves the member null, and both
// create calls return null instead of a request, so callers must expect null.
TEST_F(LinkProxyTest, ReadOnlyProxyNeitherWritesNorMakesRequests) {
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* target = make(database, "t");
    const PTestObject* member = nullptr;
    PConstLinkProxy<PTestObject> proxy(&member);
    proxy.set(target);
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(proxy.createLinkRequest(target, "#x"), nullptr);
    EXPECT_EQ(proxy.createCloneLinkRequest(target, target), nullptr);
}

// A null text stays null in the request while an empty one becomes an empty string, so the two
// remain distinguishable. After retarget the request answers for the new member and no longer for
// the old one.
TEST_F(LinkProxyTest, RequestsCopyTheirTextAndFollowARetarget) {
    PTestObject* member = nullptr;
    PTestObject* moved = nullptr;
    PLinkRequestBase* none = PLinkProxy<PTestObject>(&member).createLinkRequest(nullptr, nullptr);
    PLinkRequestBase* empty = PLinkProxy<PTestObject>(&member).createLinkRequest(nullptr, "");
    ASSERT_NE(none, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(none->linkText, nullptr);
    ASSERT_NE(empty->linkText, nullptr);
    EXPECT_STREQ(empty->linkText, "");

    empty->retarget(PLinkProxy<PTestObject>(&moved));
    EXPECT_TRUE(empty->getProxy().equals(PLinkProxy<PTestObject>(&moved)));
    EXPECT_FALSE(empty->getProxy().equals(PLinkProxy<PTestObject>(&member)));
    delete none;
    delete empty;
}

// The boundary is exact: SHORT_TEXT - 1 characters still sit in the request, and one more sends
// the text to the pool.
TEST_F(LinkProxyTest, ShortTextsSitInTheRequestLongOnesInThePoolAndBothAreCopies) {
    const std::string shortest(PLinkRequestBase::SHORT_TEXT - 1, 's');
    const std::string longest(PLinkRequestBase::SHORT_TEXT, 'l');
    const std::string longer(300, 'x');
    struct Case {
        // A reference, so the strings must outlive the table.
        const std::string& text;
        bool pooled;
    };
    const Case cases[] = {{shortest, false}, {longest, true}, {longer, true}};
    PTestObject* members[3] = {};
    PLinkRequestBase* requests[3];
    for (size_t i = 0; i < 3; i++) {
        std::string text = cases[i].text;
        requests[i] = PLinkProxy<PTestObject>(&members[i]).createLinkRequest(nullptr, text.c_str());
        ASSERT_NE(requests[i], nullptr);
        // Overwrites the caller's text at the same length; a request that had kept the pointer
        // would now read exclamation marks.
        text.assign(text.size(), '!');
        EXPECT_EQ(requests[i]->linkText, cases[i].text) << i;
        EXPECT_EQ(requests[i]->isTextPooled(), cases[i].pooled) << i;
    }
    // Pooled texts are released both ways: the second request's by delete, the third's by
    // deleteAll.
    delete requests[0];
    delete requests[1];
    PLinkRequestBase::deleteAll(&requests[2], 1);
}

TEST_F(LinkProxyTest, DeleteAllGivesEveryRequestBack) {
    PLockedFreelist* pool = PLinkRequestBase::getPool();
    ASSERT_NE(pool, nullptr);
    pool->trim();
    const std::string longText(2 * PLinkRequestBase::SHORT_TEXT, 'l');
    PTestObject* members[150] = {};
    PLinkRequestBase* requests[150];
    for (int i = 0; i < 150; i++) { // more than a part of deleteAll, short and long texts mixed
        // Every third text is long: 50 long and 100 short ones.
        const char* text = i % 3 == 0 ? longText.c_str() : "#x";
        requests[i] = PLinkProxy<PTestObject>(&members[i]).createLinkRequest(nullptr, text);
        ASSERT_NE(requests[i], nullptr);
    }
    PLinkRequestBase::deleteAll(requests, 150);
    pool->trim();
    EXPECT_EQ(pool->getChunkCount(), 0u) << "a request left out keeps its chunk";
}

TEST_F(LinkProxyTest, TheHundredAndFirstRequestGrowsThePoolByAHundred) {
    PLockedFreelist* pool = PLinkRequestBase::getPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->getName(), "PLinkRequests");
    PTestObject* members[101] = {};
    PLinkRequestBase* requests[101];
    for (int i = 0; i < 100; i++) {
        requests[i] = PLinkProxy<PTestObject>(&members[i]).createLinkRequest(nullptr, "#x");
        ASSERT_NE(requests[i], nullptr);
    }
    // One request left alive elsewhere would take a place in the first chunk, and the hundredth
    // request here would already need a second.
    EXPECT_EQ(pool->getChunkCount(), 1u);
    requests[100] = PLinkProxy<PTestObject>(&members[100]).createLinkRequest(nullptr, "#x");
    ASSERT_NE(requests[100], nullptr);
    EXPECT_EQ(pool->getChunkCount(), 2u);
    EXPECT_EQ(pool->getCapacity(), 200u);
    for (PLinkRequestBase* request : requests) {
        delete request;
    }
    // With all 101 requests deleted, neither chunk has a place in use, so trim can give both back.
    pool->trim();
    EXPECT_EQ(pool->getChunkCount(), 0u);
}

TEST_F(LinkProxyTest, CloneRequestsComeFromTheirOwnPool) {
    PTestObject* member = nullptr;
    PDatabase* database = createTestDatabase("a.vrdx");
    PTestObject* target = make(database, "t");
    PCloneLinkRequestBase* request = PLinkProxy<PTestObject>(&member).createCloneLinkRequest(target, target);
    ASSERT_NE(request, nullptr);
    EXPECT_STREQ(PCloneLinkRequestBase::getPool()->getName(), "PCloneLinkRequests");
    EXPECT_EQ(PCloneLinkRequestBase::getPool()->getCapacity(), 100u);
    EXPECT_TRUE(request->getProxy().equals(PLinkProxy<PTestObject>(&member)));
    delete request;
}

} // namespace VRDX::Testing
