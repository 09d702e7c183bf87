// Objects, class records, the class factory and the counted pointer.
#include <gtest/gtest.h>

#include "class_streams.h"
#include "platform/clock.h"
#include "platform/rand.h"
#include "test_classes.h"
#include "test_support.h"
#include "util/refptr.h"
#include "util/util.h"

using HG_Util::Object;
using namespace utiltest;

namespace {

// Compares addresses along the live list and does not read through obj, so it can be asked about
// an object already destroyed.
bool IsLive(const Object* obj) {
    for (Object* o = Object::FirstLive(); o; o = o->NextLive())
        if (o == obj) return true;
    return false;
}

class ObjectTest : public testing::Test {
protected:
    // Runs before each test on the one shared factory; repeating it is harmless because the first
    // registration of a name stays.
    void SetUp() override {
        HG_Util::RegisterClasses();
        RegisterTestClasses();
    }
};

TEST_F(ObjectTest, KindTestsWalkUpTheClassChain) {
    DerivedRecord derived;
    Sibling sibling;
    EXPECT_TRUE(derived.IsKindOf(&DerivedRecord::classInfo));
    EXPECT_TRUE(derived.IsKindOf(&Record::classInfo));
    EXPECT_TRUE(derived.IsKindOf(&AbstractThing::classInfo));
    EXPECT_TRUE(derived.IsKindOf(&Object::classInfo));
    // Both classes descend from AbstractThing, but a shared ancestor does not make one a kind of
    // the other.
    EXPECT_FALSE(derived.IsKindOf(&Sibling::classInfo));
    EXPECT_FALSE(sibling.IsKindOf(&Record::classInfo));
    EXPECT_TRUE(sibling.IsKindOf(&AbstractThing::classInfo));
    EXPECT_FALSE(derived.IsKindOf(nullptr));
    EXPECT_STREQ(derived.GetClassInfo()->name, "DerivedRecord");
    EXPECT_EQ(Object::classInfo.base, nullptr);
}

TEST_F(ObjectTest, FactoryKeepsTheFirstRegistration) {
    // A map of its own keeps these made-up creators out of the shared factory.
    HG_Util::ClassFactoryMap map;
    auto first = [](HG_Util::Archive&) -> Object* { return nullptr; };
    auto second = [](HG_Util::Archive&) -> Object* { return new Sibling; };
    EXPECT_TRUE(map.RegisterClass(&Record::classInfo, first, nullptr));
    EXPECT_FALSE(map.RegisterClass(&Record::classInfo, second, nullptr));
    ASSERT_EQ(map.GetEntries().size(), 1u);
    // The plus turns the captureless lambda into a plain function pointer, which can be compared
    // with the stored one.
    EXPECT_EQ(map.Find("Record")->create, +first);
    EXPECT_EQ(map.Find("record"), nullptr);  // names are case-sensitive
    EXPECT_EQ(map.Find("Unknown"), nullptr);

    // Registering a library twice leaves one entry per name.
    size_t before = HG_Util::ClassFactoryMap::Instance().GetEntries().size();
    HG_Util::RegisterClasses();
    RegisterTestClasses();
    EXPECT_EQ(HG_Util::ClassFactoryMap::Instance().GetEntries().size(), before);
}

TEST_F(ObjectTest, AbstractClassesCreateNothing) {
    HG_Util::Archive ar;
    for (const char* name : {"Object", "AbstractThing"}) {
        const HG_Util::ClassFactoryEntry* e = HG_Util::ClassFactoryMap::Instance().Find(name);
        ASSERT_NE(e, nullptr) << name;
        // An abstract class still has an entry and a creator to call, but the creator returns
        // null. Its null construct is what makes the streaming check skip it.
        EXPECT_EQ(e->create(ar), nullptr) << name;
        EXPECT_EQ(e->construct, nullptr) << name;
    }
}

TEST_F(ObjectTest, ReleaseFromOneDestroysAndUnlinks) {
    Record* r = new Record;
    Record* older = new Record;
    Record* newest = new Record;
    // New objects join at the front of the live list, so it runs from newest to oldest.
    EXPECT_EQ(Object::FirstLive(), newest);
    EXPECT_TRUE(IsLive(r));
    // A new object starts at count 0; this makes it 1, and the release that brings it back to 0
    // destroys the object.
    r->AddRef();
    EXPECT_EQ(r->Release(), 0);
    EXPECT_FALSE(IsLive(r));
    EXPECT_TRUE(IsLive(older));
    EXPECT_EQ(newest->NextLive(), older);

    // A release at count 0 leaves the object alive at -1: its owner deletes it.
    EXPECT_EQ(older->Release(), -1);
    EXPECT_TRUE(IsLive(older));
    delete older;
    delete newest;
}

TEST_F(ObjectTest, IsNamedWantsTheExactName) {
    Record r;
    r.SetName("Alpha");
    EXPECT_EQ(r.IsNamed("Alpha"), &r);
    // The cast gives the null the same type as the strings; a bare nullptr would leave the list
    // without one common type.
    for (const char* other : {"Alph", "Alphas", "alpha", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(r.IsNamed(other), nullptr) << (other ? other : "null");
}

TEST_F(ObjectTest, BaseSizesFollowTheNames) {
    Sibling s;
    s.SetName("abc");
    // Each length takes four bytes, so the stream is 7 + 3 + 8 = 18 bytes.
    EXPECT_EQ(s.StreamSize(), 7 + 3 + 8);  // "Sibling", "abc", two lengths
    EXPECT_EQ(s.MemSize(), 3 + 36);
    EXPECT_EQ(s.GetChecksum(), 0);
}

TEST_F(ObjectTest, RefPtrCountsItsHolders) {
    Record* r = new Record;
    {
        // The holder takes its own reference, raising the count from 0 to 1; from here on the
        // object must not be deleted by hand.
        RefPtr<Record> a = r;
        EXPECT_EQ(r->GetRefCount(), 1);
        a = r;  // the same object: no change
        EXPECT_EQ(r->GetRefCount(), 1);
        RefPtr<Record> b = a;
        EXPECT_EQ(r->GetRefCount(), 2);
        // A move hands the reference over: the count stays 2 and b is left empty.
        RefPtr<Record> c = std::move(b);
        EXPECT_EQ(r->GetRefCount(), 2);
        EXPECT_FALSE(b);
        c.Release();
        c.Release();  // a second release does nothing
        EXPECT_EQ(r->GetRefCount(), 1);
        EXPECT_EQ(c.Get(), nullptr);
        // One release through c brought the count to 1, and a still holds the object until the
        // block ends.
        EXPECT_TRUE(IsLive(r));
    }
    EXPECT_FALSE(IsLive(r));

    // Assigning another object lets go of the first.
    Record* x = new Record;
    Record* y = new Record;
    RefPtr<Record> p = x;
    p = y;
    EXPECT_FALSE(IsLive(x));
    EXPECT_EQ(y->GetRefCount(), 1);
    p = nullptr;
    EXPECT_FALSE(IsLive(y));
}

// A list of a class this program never registers, beside util's own.
constexpr std::string_view kAbsentClasses[] = {"Absent"};

TEST_F(ObjectTest, FactoryCheckNamesEveryMissingClassOfEveryList) {
    // The check takes the map as an argument, so a local one can lack classes that SetUp has put
    // in the shared factory.
    HG_Util::ClassFactoryMap empty;
    {
        DebugCapture out;
        EXPECT_FALSE(HG_Util::CheckClassFactory({HG_Util::kUtilClasses, kAbsentClasses}, empty));
        // Both lines must appear: the check goes on after the first missing class and into the
        // next list.
        EXPECT_NE(out.Get().find("CheckClassFactory() - Class Object is not registered.\n"), std::string::npos);
        EXPECT_NE(out.Get().find("CheckClassFactory() - Class Absent is not registered.\n"), std::string::npos);
    }
    HG_Util::ClassFactoryMap full;
    // Null creators are enough here, as the check asks only whether the name is registered.
    full.RegisterClass(&HG_Util::Object::classInfo, nullptr, nullptr);
    EXPECT_TRUE(HG_Util::CheckClassFactory({HG_Util::kUtilClasses}, full));
    {
        DebugCapture out;
        EXPECT_FALSE(HG_Util::CheckClassFactory({HG_Util::kUtilClasses, kAbsentClasses}, full));
        EXPECT_EQ(out.Get().find("Class Object"), std::string::npos);
    }
}

TEST_F(ObjectTest, EveryRegisteredClassWritesItsStreamSizeAndReadsBack) {
    EXPECT_GE(ExpectEveryRegisteredClassStreams(), 4);  // Record, DerivedRecord, Sibling, Holder
}

TEST_F(ObjectTest, StartUpSeedsBothGeneratorsFromTheClock) {
    platform::FakeClock clock;
    clock.SetMs(1);
    platform::SetClock(&clock);
    EXPECT_TRUE(HG_Util::Initialize());
    ASSERT_NE(HG_Util::GetRandom(), nullptr);
    EXPECT_STREQ(HG_Util::GetRandom()->GetClassInfo()->name, "Random");
    // 41 is the first number of the Microsoft C runtime's rand() after a seed of 1, the clock's
    // value here. The second generator gives 41 as well, so drawing from one does not advance the
    // other.
    EXPECT_EQ(platform::crt_rand(), 41);
    EXPECT_EQ(platform::RpRandom(), 41u);
    EXPECT_TRUE(HG_Util::Shutdown());
    EXPECT_EQ(HG_Util::GetRandom(), nullptr);
    // The clock is a local of this test, so the platform must let go of it before it is destroyed.
    platform::SetClock(nullptr);
}

}  // namespace
