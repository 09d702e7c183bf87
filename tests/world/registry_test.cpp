// The update and render registries: priority order, construction order among
// equals, the early and full passes, enabled flags, names and relinking.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/registry.h"

namespace {

// Each item's Update or Render appends its name here, so the log is the call order. The fixture
// empties it before a test, and tests empty it again between passes.
std::vector<std::string> g_log;

class U : public Updateable {
public:
    // An early item is called in pass 0 as well as pass 1: below, clump logs once in each.
    U(int priority, const char* name, bool early = false) : Updateable(priority, name) {
        if (early) SetFirstPass(1);
    }
    void Update(float seconds) override {
        g_log.push_back(std::string(GetName()) + "/" + std::to_string(CurrentPass()));
        last_seconds = seconds;
    }
    float last_seconds = -1;
};

class R : public Renderable {
public:
    R(int priority, const char* name) : Renderable(priority, name) {}
    void Render() override { g_log.push_back(GetName()); }
};

class Registries : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

TEST_F(Registries, UpdatesRunInAscendingPriorityEqualOnesInConstructionOrder) {
    // Declarators are constructed left to right, so the letters give the construction order: at
    // -50 b runs before f, and at 0 a runs before c.
    U a(0, "a"), b(-50, "b"), c(0, "c"), d(-6000, "d"), e(2, "e"), f(-50, "f");
    Updateable::UpdateAll(0.067f, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"d/1", "b/1", "f/1", "a/1", "c/1", "e/1"}));
    EXPECT_FLOAT_EQ(a.last_seconds, 0.067f);
}

TEST_F(Registries, TheEarlyPassCallsOnlyItemsThatAskedForItDisabledItemsNeverRun) {
    U a(0, "a"), clump(0, "clump", /*early=*/true), off(-1, "off", /*early=*/true);
    // off asked for the early pass and would run first at -1, so its absence from both passes is
    // due to this flag alone.
    off.SetEnabled(0);
    Updateable::UpdateAll(0.0f, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"clump/0"}));
    g_log.clear();
    Updateable::UpdateAll(0.0f, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a/1", "clump/1"}));
    g_log.clear();
    off.SetEnabled(2);  // any non-zero value enables an updateable
    Updateable::UpdateAll(0.0f, 1);
    EXPECT_EQ(g_log.front(), "off/1");
}

TEST_F(Registries, DestroyedItemsLeaveTheListWhereverTheyStand) {
    // Counts are compared with this one, so the test does not need an empty list to begin with.
    int before = Updateable::Count();
    auto a = std::make_unique<U>(1, "a");
    auto b = std::make_unique<U>(2, "b");
    auto c = std::make_unique<U>(3, "c");
    EXPECT_EQ(Updateable::Count(), before + 3);
    b.reset();  // middle
    a.reset();  // head
    Updateable::UpdateAll(0.0f, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c/1"}));
    c.reset();  // last
    EXPECT_EQ(Updateable::Count(), before);
    g_log.clear();
    Updateable::UpdateAll(0.0f, 1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Registries, NamesKeepAtMostTwentyNineCharacters) {
    // The cut falls after "ch", the 29th character. The second name is itself 30 characters long,
    // so it loses just its final s, which pins the limit exactly.
    U u(0, "a name of more than thirty characters");
    R r(0, "exactly twenty-nine characters");
    EXPECT_STREQ(u.GetName(), "a name of more than thirty ch");
    EXPECT_STREQ(r.GetName(), "exactly twenty-nine character");
    U none(0, nullptr);
    EXPECT_STREQ(none.GetName(), "");
}

TEST_F(Registries, RenderPassesSplitAtZeroAndSkipAnyEnabledValueButOne) {
    R screens(10000, "screens"), cursor(10001, "cursor"), sky(-1000, "sky"), zero(0, "zero"),
        skirt(-8, "skirt"), two(5, "two");
    // An updateable runs at any non-zero value, but a renderable is drawn only at 1, so two
    // appears in neither pass.
    two.SetEnabled(2);
    Renderable::RenderAllBeforeWorld();
    EXPECT_EQ(g_log, (std::vector<std::string>{"sky", "skirt"}));
    g_log.clear();
    Renderable::RenderAllAfterWorld();
    EXPECT_EQ(g_log, (std::vector<std::string>{"zero", "screens", "cursor"}));
}

TEST_F(Registries, AChangedPriorityGoesAfterTheItemsAlreadyThere) {
    R a(0, "a"), b(100, "b"), c(100, "c"), d(5, "d");
    // Relinking places a behind b and c, which already hold 100, although a was constructed first.
    a.SetPriority(100);
    EXPECT_EQ(a.GetPriority(), 100);
    Renderable::RenderAllAfterWorld();
    EXPECT_EQ(g_log, (std::vector<std::string>{"d", "b", "c", "a"}));
    g_log.clear();
    a.SetPriority(-3);  // across to the before-world pass
    Renderable::RenderAllBeforeWorld();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a"}));
}

TEST_F(Registries, AnItemMadeDuringAWalkAfterTheCurrentOneRunsInThatWalk) {
    // The walk reads the successor after each call.
    struct Spawner : U {
        using U::U;
        // Owning the child here keeps it linked after Update returns, as destruction takes an item
        // off the list.
        std::unique_ptr<U> child;
        void Update(float s) override {
            U::Update(s);
            if (!child) child = std::make_unique<U>(GetPriority(), "child");
        }
    } spawner(7, "spawner");
    // The child takes priority 7 too and is linked behind its maker, so the walk reaches it next.
    Updateable::UpdateAll(0.0f, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"spawner/1", "child/1"}));
}

}  // namespace
