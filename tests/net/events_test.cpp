// Events, frames, packets and orders on the wire, byte for byte.
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "class_streams.h"
#include "game_battle_bound.h"
#include "net/event.h"
#include "net/messages.h"
#include "net/net.h"
#include "net/orders.h"
#include "net/session_events.h"
#include "net_support.h"
#include "util/util.h"

namespace {

using namespace HG_Net;
using nettest::Bytes;
using nettest::NetTest;
using nettest::Serialize;

class Events : public NetTest {};

TEST_F(Events, EveryRegisteredClassStreamsAndTheFactoryIsComplete) {
    HG_Util::RegisterClasses();
    // Both registrations come before the streaming check and the factory check, since each works
    // from the classes registered so far.
    RegisterBattleClasses();
    // A group built by the factory starts its timers at the game's battle's time.
    battletest::ReadGameBattle([] { EXPECT_EQ(utiltest::ExpectEveryRegisteredClassStreams(), 6 + 34); });
    EXPECT_TRUE(HG_Util::CheckClassFactory({HG_Util::kUtilClasses, kBattleClasses, kNetClasses}));
}

// An empty HostFrame is a 4-byte name length, 9 name bytes, a 4-byte field, 16 bytes of queue,
// turn and player, and a 4-byte event count: 4 + 9 + 4 + 16 + 4 = 37. ClientFrame's name is two
// letters longer and it carries one more byte, which gives 40.
TEST_F(Events, EmptyFramesAreThirtySevenAndFortyBytes) {
    RefPtr<HostFrame> host = new HostFrame;
    RefPtr<ClientFrame> client = new ClientFrame;
    EXPECT_EQ(Serialize(host.Get()).size(), 37u);
    EXPECT_EQ(Serialize(client.Get()).size(), 40u);
    EXPECT_EQ(Serialize(client.Get()).back(), 0);
}

TEST_F(Events, HostFrameWithPauseMatchesTheWireExample) {
    RefPtr<HostFrame> frame = new HostFrame;
    // Only queue and turn are set here. The player stays at the constructor's -3, which is the FD
    // FF FF FF in the expected bytes.
    frame->queue = 4;
    frame->turn = 20;
    frame->AddEvent(new EventPauseGame(4, 20, 1));
    // Integers are little-endian and the turn takes eight bytes. The frame's own 37 bytes come
    // first, with an event count of 1, then the event as a full object with its own class name: 4
    // + 14 + 4 + 16 = 38 bytes.
    std::vector<uint8_t> expected = Bytes(
        "\x09\0\0\0HostFrame\0\0\0\0\x04\0\0\0\x14\0\0\0\0\0\0\0\xFD\xFF\xFF\xFF\x01\0\0\0"
        "\x0E\0\0\0EventPauseGame\0\0\0\0\x04\0\0\0\x14\0\0\0\0\0\0\0\x01\0\0\0");
    // The literal is full of zero bytes, so a length of 75 (37 + 38) shows that it was not cut at
    // the first one.
    ASSERT_EQ(expected.size(), 75u);
    EXPECT_EQ(Serialize(frame.Get()), expected);

    Packet back;
    ASSERT_TRUE(back.Parse(expected.data(), expected.size()));
    auto* read = static_cast<HostFrame*>(back.GetObject());
    // GetObject can return null, so the pointer is tested before its class, and both before any
    // field is read.
    ASSERT_TRUE(read && read->Is<HostFrame>());
    EXPECT_EQ(read->turn, 20);
    EXPECT_EQ(read->player, -3);
    ASSERT_EQ(read->Count(), 1);
    EXPECT_TRUE(read->Front()->Is<EventPauseGame>());
    EXPECT_EQ(read->Front()->player, 1);
}

TEST_F(Events, OrderMoveMatchesTheWireExample) {
    RefPtr<OrderMove> order = new OrderMove;
    order->queue = 4;
    order->turn = 30;
    order->player = 1;
    order->group = 7;
    order->kind = kMoveMarch;
    order->position = {120.0f, 5.0f, -40.0f};
    // After the 33 bytes of name and event header come the group in four bytes, append in one, the
    // kind in four and three 4-byte floats. 120.0f is 0x42F00000, so it is sent as 00 00 F0 42.
    std::vector<uint8_t> expected = Bytes(
        "\x09\0\0\0OrderMove\0\0\0\0\x04\0\0\0\x1E\0\0\0\0\0\0\0\x01\0\0\0\x07\0\0\0\0\x01\0\0\0"
        "\0\0\xF0\x42\0\0\xA0\x40\0\0\x20\xC2");
    EXPECT_EQ(Serialize(order.Get()), expected);
}

TEST_F(Events, ChatMatchesTheWireExample) {
    // A new chat has queue 0 and turn -1, hence the eight FF bytes. The text is sent as a length
    // and its characters with no terminator, and the target kChatEveryPlayer goes last as -2.
    RefPtr<Chat> chat = new Chat(0, "hi", kChatEveryPlayer);
    std::vector<uint8_t> expected =
        Bytes("\x04\0\0\0Chat\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\x02\0\0\0hi\xFE\xFF\xFF\xFF");
    EXPECT_EQ(Serialize(chat.Get()), expected);
}

TEST_F(Events, MessageSizes) {
    struct Case {
        Event* event;
        size_t size;
    } cases[] = {
        {new OrderMove, 54},       {new OrderDefend, 52},  {new OrderAttackGroup, 53},
        {new OrderAttackLocation, 64}, {new OrderSupport, 57}, {new EventPhaseChange(0, -1, 0), 40},
        {new Ping(0, -1, 0, 1), 32}, {new SeedRandom(0, -1, -1, 5), 38},
    };
    for (const Case& c : cases) {
        // Takes a reference to the raw pointer from the table, so each message lives through its
        // checks and is released at the end of the iteration.
        RefPtr<Event> held(c.event);
        EXPECT_EQ(Serialize(c.event).size(), c.size) << c.event->GetClassInfo()->name;
        // StreamSize has to agree with the bytes really written, so a field added to a class's
        // streaming must be added to its size too.
        EXPECT_EQ(c.event->StreamSize(), int(c.size));
    }
}

TEST_F(Events, EveryClassRoundTripsWithItsFields) {
    RefPtr<OrderAttackGroup> attack = new OrderAttackGroup;
    attack->queue = 4;
    // Too large for 32 bits, so a turn cut to four bytes anywhere on the way would show.
    attack->turn = 123456789012LL;
    attack->player = 1;
    attack->group = 3;
    attack->append = 1;
    attack->kind = kAttackSmoke;
    attack->targetGroup = 9;
    Packet back;
    std::vector<uint8_t> bytes = Serialize(attack.Get());
    ASSERT_TRUE(back.Parse(bytes.data(), bytes.size()));
    auto* read = static_cast<OrderAttackGroup*>(back.GetObject());
    ASSERT_TRUE(read && read->Is<OrderAttackGroup>());
    EXPECT_EQ(read->turn, 123456789012LL);
    EXPECT_EQ(read->group, 3);
    EXPECT_EQ(read->append, 1);
    EXPECT_EQ(read->kind, kAttackSmoke);
    EXPECT_EQ(read->targetGroup, 9);

    // The 13 initialisers tie this to DataFileCount: a smaller count does not compile, and a
    // larger one fills the rest with zeros.
    const uint8_t sums[DataFileCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    RefPtr<DataChecksum> checksum = new DataChecksum(sums, DataFileCount);
    bytes = Serialize(checksum.Get());
    // The same packet is parsed again, and the new object replaces the old one. Fields of the
    // earlier object are therefore checked before this call.
    ASSERT_TRUE(back.Parse(bytes.data(), bytes.size()));
    auto* sum = static_cast<DataChecksum*>(back.GetObject());
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->bytes, std::vector<uint8_t>(sums, sums + DataFileCount));

    RefPtr<ClientWelcome> welcome = new ClientWelcome("Ike", 1);
    bytes = Serialize(welcome.Get());
    ASSERT_TRUE(back.Parse(bytes.data(), bytes.size()));
    auto* w = static_cast<ClientWelcome*>(back.GetObject());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->hostName.str(), "Ike");
    EXPECT_EQ(w->hostSide, 1);
    EXPECT_EQ(w->queue, 1);
    EXPECT_EQ(w->player, -1);
}

// Bytes a peer could send that must not be believed.
TEST_F(Events, BadFramesAreRefused) {
    RefPtr<ClientFrame> frame = new ClientFrame;
    frame->AddEvent(new EventStartGame(3, 10, 1));
    frame->AddEvent(new EventPauseGame(3, 10, 1));
    const std::vector<uint8_t> good = Serialize(frame.Get());
    // Name length, the 11 letters of "ClientFrame", a 4-byte field, then queue, turn and player:
    // the count starts at byte 35.
    const size_t count_at = 4 + 11 + 4 + 16;  // the frame's event count

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto lying = good;
    lying[count_at] = 200;
    cases.push_back({"count beyond the bytes", lying});
    auto negative = good;
    // The count is little-endian, so its fourth byte holds the sign bit.
    negative[count_at + 3] = 0x80;
    cases.push_back({"negative count", negative});
    auto unknown = good;
    // Skips the 4-byte count and the first event's 4-byte name length to reach the first letter of
    // its name.
    unknown[count_at + 4 + 4] = 'X';  // "EventStartGame" becomes "XventStartGame"
    cases.push_back({"unknown class", unknown});
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 5)});

    // A frame inside a frame.
    RefPtr<ClientFrame> outer = new ClientFrame;
    // AddEvent and Serialize accept a frame as an event; the refusal comes only from Parse on the
    // receiving side.
    outer->AddEvent(new HostFrame);
    cases.push_back({"nested frame", Serialize(outer.Get())});

    // A top-level object that is no event.
    RefPtr<HG_Battle::CPlayer> player = new HG_Battle::CPlayer;
    player->Init(0);
    HG_Util::Archive ar;
    ar.Add(player.Get());
    std::vector<uint8_t> not_event;
    ASSERT_TRUE(ar.WriteObjects(not_event));
    cases.push_back({"not an event", not_event});

    for (const Case& c : cases) {
        Packet packet;
        EXPECT_FALSE(packet.Parse(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(packet.GetObject(), nullptr) << c.name;
    }

    Packet packet;
    // The unchanged bytes must still parse, which shows that the refusals above come from the
    // edits and not from the base frame.
    ASSERT_TRUE(packet.Parse(good.data(), good.size()));
    ASSERT_NE(packet.GetObject(), nullptr);
    EXPECT_EQ(static_cast<Frame*>(packet.GetObject())->Count(), 2);
}

// Parse succeeds here although there is no single object to hand out, so a true result alone does
// not mean that GetObject is non-null. Empty input behaves the same way.
TEST_F(Events, TwoTopLevelObjectsGiveNoObject) {
    RefPtr<Ping> a = new Ping(0, -1, 0, 1);
    std::vector<uint8_t> bytes = Serialize(a.Get());
    std::vector<uint8_t> twice = bytes;
    twice.insert(twice.end(), bytes.begin(), bytes.end());
    Packet packet;
    EXPECT_TRUE(packet.Parse(twice.data(), twice.size()));
    EXPECT_EQ(packet.GetObject(), nullptr);
    Packet empty;
    EXPECT_TRUE(empty.Parse(nullptr, 0));
    EXPECT_EQ(empty.GetObject(), nullptr);
}

TEST_F(Events, QueuesAndFramesKeepOrderAndReferences) {
    EventQueue queue;
    // A null event is not queued, so the queue is still empty for the PopFront below, which
    // reports false.
    EXPECT_EQ(queue.PushBack(nullptr), nullptr);
    EXPECT_FALSE(queue.PopFront());
    RefPtr<Event> a = new EventStartGame(3, 10, 0);
    RefPtr<Event> b = new EventPauseGame(3, 10, 0);
    queue.PushBack(a.Get());
    queue.PushBack(b.Get());
    // One reference is held by the test and one by the queue. PopFront and Clear each give the
    // queue's reference back, so the counts return to 1.
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.Front(), a.Get());
    EXPECT_EQ(queue.GetAt(1), b.Get());
    EXPECT_EQ(queue.GetAt(2), nullptr);
    EXPECT_TRUE(queue.PopFront());
    EXPECT_EQ(a->GetRefCount(), 1);
    queue.Clear();
    EXPECT_EQ(b->GetRefCount(), 1);

    RefPtr<HostFrame> frame = new HostFrame;
    frame->AddEvent(nullptr);
    EXPECT_EQ(frame->Count(), 0);
    frame->AddEvent(a.Get());
    frame->AddEvent(b.Get());
    EXPECT_EQ(frame->Front(), a.Get());
    frame->Clear();
    EXPECT_EQ(frame->Count(), 0);
    EXPECT_FALSE(frame->PopFront());
}

TEST_F(Events, OrdersTakeTheirQueueAndTurnFromTheSession) {
    SessionManager session;
    session.EnterPhase(kPhaseDeployment);
    // The loop below ends only when the next frame's turn is exactly 40; a step that jumped past
    // that value would never finish.
    session.SetRunning(true);
    while (session.NextFrameTurn() != 40) session.Step();
    const Point3 at{1.0f, 2.0f, 3.0f};
    RefPtr<OrderMove> deploy = new OrderMove(session, 0, 2, kMoveDeploy, false, at);
    RefPtr<OrderMove> march = new OrderMove(session, 0, 2, kMoveMarch, true, at);
    RefPtr<OrderSupport> support = new OrderSupport(session, 0, kSupportAir, false, at);
    // The queue follows the kind of order, not only the current phase: during deployment a deploy
    // move goes to queue 3 with the next frame's turn, while a march goes to queue 4 with turn 0.
    EXPECT_EQ(deploy->queue, 3);
    EXPECT_EQ(deploy->turn, 40);
    EXPECT_EQ(march->queue, 4);
    EXPECT_EQ(march->turn, 0);
    EXPECT_EQ(march->append, 1);
    // A support order is given no group, so the field holds -1.
    EXPECT_EQ(support->group, -1);
    EXPECT_EQ(support->queue, 4);
    session.EnterPhase(kPhaseBattle);
    RefPtr<OrderAttackLocation> fire = new OrderAttackLocation(session, 1, 4, kAttackFire, false, at);
    // No step has run since the march order got turn 0; entering the battle phase is what gives
    // queue 4 orders the next frame's turn, still 40.
    EXPECT_EQ(fire->turn, 40);
    EXPECT_EQ(fire->player, 1);
}

}  // namespace
