// The message box drawn for real over a screen below: its OK, Cancel and
// waiting forms in the generated pictures and font, its modal input, its
// callbacks and closing; and the sessions reaching it through the screens'
// hooks. The pictures go to build/test-output/.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "net/net.h"
#include "net/session_events.h"
#include "screens/message_box.h"
#include "screens/network_abort.h"
#include "screens/session_screens.h"
#include "ui/interface_controller.h"
#include "ui/text_edit.h"
#include "ui_support.h"

namespace {

using uitest::Near;

constexpr uint32_t kBelowColour = 0x8C7A9E, kBelowButton = 0x3C8C5A;
constexpr HG_Util::Rect kBelowButtonRect{100, 100, 300, 200};
constexpr int kBoxLeft = 387, kBoxTop = 309;
constexpr int kOkLeft = 480, kOkTop = 419, kCancelLeft = 462, kCancelTop = 419;

std::vector<std::string> g_sounds;
std::vector<std::string> g_calls;
struct SoundRecord final : HG_UI::GadgetSoundLink {
    void PlayGadgetSound(const char* file) override { g_sounds.push_back(file); }
} g_sound_link;
void OnOk() { g_calls.push_back(std::string("ok ") + (IsMessageBoxShowing() ? "showing" : "gone")); }
void OnCancel() { g_calls.push_back("cancel"); }
void ShowNext() {
    g_calls.push_back("show next");
    ShowMessageBox("Next.", kMessageBoxOk, nullptr, nullptr);
}

// A screen under the box with a button of its own.
class Below : public uitest::TestScreen {
public:
    Below() : TestScreen(GameWindowClass::kFlagOpaque | GameWindowClass::kFlagCursor) {}
    void Open() override {
        if (set_up) return;
        TestScreen::Open();
        SetPicture(0, "Below.bmp", 0);
        RefPtr<HG_UI::Button> button = new HG_UI::Button;
        button->SetRect(&kBelowButtonRect);
        button->SetBitmap(0, "BelowButton.bmp", 0);
        SetGadget(button.Get(), 0);
    }
    bool ButtonClicked() const { return GetGadget(0)->left_clicked != 0; }
};

class MessageBox : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = uitest::CaseFolder("screens_box");
        ASSERT_TRUE(uitest::CopyDataFiles(
            dir_, {"menus/Fonts/Cornerstone_AA_14.bmp", "menus/Fonts/Cornerstone_AA_14.txt",
                   "menus/common/blackfade.bmp", "menus/bayonet_cursor.bmp", "menus/common/OK_Window.bmp",
                   "menus/common/Cancel_Window.bmp", "menus/Gizmos/OK_Unpressed.bmp", "menus/Gizmos/OK_But1.bmp",
                   "menus/Gizmos/Cancel_Brf.bmp"}));
        uitest::WriteBmp(dir_ / "menus/Below.bmp", uitest::Solid(1024, 768, kBelowColour));
        uitest::WriteBmp(dir_ / "menus/BelowButton.bmp", uitest::Solid(200, 100, kBelowButton));
        for (const char* name : {"common/OK_Window", "common/Cancel_Window", "Gizmos/OK_Unpressed", "Gizmos/OK_But1",
                                 "Gizmos/Cancel_Brf"})
            ReadPicture(name);
        std::string error;
        ASSERT_TRUE(rig_.Start(&error)) << error;
        g_interface_controller->Start(&below_);
        HG_UI::SetGadgetSoundLink(&g_sound_link);
        g_sounds.clear();
        g_calls.clear();
        rig_.Device().MoveTo(900, 700);
    }
    void TearDown() override { HG_UI::SetGadgetSoundLink(nullptr); }

    void ReadPicture(const std::string& name) {
        std::ifstream f(dir_ / "menus" / (name + ".bmp"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::string error;
        ASSERT_TRUE(kit::ReadBmp(bytes.data(), bytes.size(), &pictures_[name], &error)) << name << ": " << error;
    }
    // A pixel of a picture drawn with its top left at (left, top), 0xRRGGBB.
    ::testing::AssertionResult Shows(const std::string& picture, int left, int top, int x, int y) const {
        return Near(rig_.At(left + x, top + y), pictures_.at(picture).At(x, y) & 0xFFFFFFu, 10);
    }
    ::testing::AssertionResult ShowsWindow(const std::string& window, int x, int y) const {
        return Shows("common/" + window, kBoxLeft, kBoxTop, x, y);
    }
    // Pixels of the white text in a rectangle.
    int WhitePixels(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = rig_.At(x, y);
                n += (c >> 16 & 255) > 0xC0 && (c >> 8 & 255) > 0xC0 && (c & 255) > 0xC0;
            }
        return n;
    }
    // Pressed in one tick, let go in the next.
    void Click(int x, int y, const std::string& name) {
        rig_.Device().MoveTo(x, y);
        rig_.Device().ButtonDown(0);
        rig_.Frame(name + "_pressed");
        rig_.Device().ButtonUp(0);
        rig_.Tick();
    }

    std::filesystem::path dir_;
    std::map<std::string, kit::Image> pictures_;
    Below below_;
    uitest::RenderRig rig_;  // last: it empties the stack before the screens go
};

TEST_F(MessageBox, TheOkFormDrawsOverTheScreenBelowAndTakesEveryClick) {
    ShowMessageBox("Connection lost. Press OK to abort.", kMessageBoxOk, OnOk, OnCancel);
    ASSERT_TRUE(IsMessageBoxShowing());
    rig_.Frame("screens_box_1_ok");
    EXPECT_TRUE(Near(rig_.At(100, 600), kBelowColour));    // the screen below goes on drawing
    EXPECT_TRUE(Near(rig_.At(150, 150), kBelowButton));
    EXPECT_TRUE(Near(rig_.At(kBoxLeft, kBoxTop), kBelowColour));  // the cut corner shows it too
    for (auto [x, y] : {std::pair{10, 60}, {125, 6}, {215, 125}, {200, 92}, {3, 146}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_TRUE(ShowsWindow("OK_Window", x, y));
    }
    for (auto [x, y] : {std::pair{32, 3}, {6, 14}, {58, 22}}) EXPECT_TRUE(Shows("Gizmos/OK_Unpressed", kOkLeft, kOkTop, x, y));
    EXPECT_TRUE(ShowsWindow("OK_Window", 465 - kBoxLeft, 432 - kBoxTop));  // no Cancel button
    EXPECT_GT(WhitePixels(410, 329, 614, 405), 120);                      // the text, white on the recess
    EXPECT_EQ(WhitePixels(kBoxLeft, 410, 637, 459), 0);

    // A click on the screen below reaches only the box, which ignores it.
    const int below_inputs = below_.inputs;
    Click(150, 150, "screens_box_2_below");
    EXPECT_EQ(below_.inputs, below_inputs);
    EXPECT_FALSE(below_.ButtonClicked());
    EXPECT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.result, -1);

    // OK pressed shows its pressed picture; let go, it calls back at once,
    // while the box still stands, and the box is gone with the update.
    rig_.Device().MoveTo(510, 432);
    rig_.Device().ButtonDown(0);
    rig_.Frame("screens_box_3_ok_pressed");
    for (auto [x, y] : {std::pair{32, 3}, {6, 14}, {58, 22}}) EXPECT_TRUE(Shows("Gizmos/OK_But1", kOkLeft, kOkTop, x, y));
    EXPECT_TRUE(g_calls.empty());
    rig_.Device().ButtonUp(0);
    rig_.Frame("screens_box_4_closed");
    EXPECT_EQ(g_calls, std::vector<std::string>{"ok showing"});
    EXPECT_EQ(g_sounds, std::vector<std::string>{"ClickD.wav"});
    EXPECT_FALSE(IsMessageBoxShowing());
    EXPECT_EQ(g_interface_controller->Top(), &below_);
    EXPECT_EQ(g_message_box.onOk, nullptr);  // closing forgets the callbacks
    EXPECT_TRUE(Near(rig_.At(500, 380), kBelowColour));

    // The screen below has its input back.
    Click(150, 150, "screens_box_5_below_again");
    EXPECT_TRUE(below_.ButtonClicked());
}

TEST_F(MessageBox, TheCancelFormCallsOnlyCancel) {
    ShowMessageBox("The host has entered the game scenario screen.  Please wait.", kMessageBoxCancel, OnOk, OnCancel);
    rig_.Frame("screens_box_6_cancel");
    // The idle Cancel button is part of the window picture.
    for (auto [x, y] : {std::pair{80, 114}, {120, 124}, {160, 130}, {10, 60}}) EXPECT_TRUE(ShowsWindow("Cancel_Window", x, y));
    EXPECT_FALSE(ShowsWindow("OK_Window", 120, 124));
    EXPECT_GT(WhitePixels(410, 329, 614, 405), 120);

    rig_.Device().MoveTo(509, 431);
    rig_.Device().ButtonDown(0);
    rig_.Frame("screens_box_7_cancel_pressed");
    for (auto [x, y] : {std::pair{4, 4}, {30, 6}, {88, 20}})  // clear of the cursor
        EXPECT_TRUE(Shows("Gizmos/Cancel_Brf", kCancelLeft, kCancelTop, x, y));
    rig_.Device().ButtonUp(0);
    rig_.Tick();
    EXPECT_EQ(g_calls, std::vector<std::string>{"cancel"});
    EXPECT_EQ(g_message_box.result, 2);
    EXPECT_FALSE(IsMessageBoxShowing());
}

// Style -> the window shown and the buttons that answer.
TEST_F(MessageBox, EachStyleShowsItsWindowAndButtons) {
    struct Case {
        int style;
        const char* window;
        bool ok, cancel;
    } cases[] = {{0, "OK_Window", false, false},
                 {kMessageBoxOk, "OK_Window", true, false},
                 {kMessageBoxCancel, "Cancel_Window", false, true},
                 {kMessageBoxOk | kMessageBoxCancel, "OK_Window", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        g_calls.clear();
        ShowMessageBox("Please wait.", c.style, OnOk, OnCancel);
        rig_.Frame("screens_box_style_" + std::to_string(c.style));
        // Left of the OK button, where only the Cancel window has its button.
        EXPECT_TRUE(ShowsWindow(c.window, 80, 114));
        for (unsigned g : {MessageBoxScreen::kOkGadget, MessageBoxScreen::kCancelGadget}) {
            const bool shown = g == MessageBoxScreen::kOkGadget ? c.ok : c.cancel;
            EXPECT_EQ(g_message_box.GetGadget(g)->hidden, shown ? 0 : 1);
            EXPECT_EQ(g_message_box.GetGadget(g)->enabled, shown ? 1 : 0);
        }
        EXPECT_EQ(g_message_box.GetGadget(MessageBoxScreen::kTextGadget)->enabled, 0);
        // Clicks where either button could be.
        Click(510, 432, "screens_box_style_" + std::to_string(c.style) + "_ok");
        if (IsMessageBoxShowing()) Click(465, 432, "screens_box_style_" + std::to_string(c.style) + "_cancel");
        std::vector<std::string> expected;
        if (c.ok) expected.push_back("ok showing");
        if (c.cancel) expected.push_back("cancel");
        EXPECT_EQ(g_calls, expected);
        // The waiting box stays until it is closed.
        EXPECT_EQ(IsMessageBoxShowing(), !c.ok && !c.cancel);
        CloseMessageBox();
        EXPECT_FALSE(IsMessageBoxShowing());
    }
}

TEST_F(MessageBox, ANullCallbackIsSkippedAndTheBoxStillCloses) {
    ShowMessageBox("Game full, failed to join.", kMessageBoxOk, nullptr, nullptr);
    rig_.Frame("screens_box_8_null");
    Click(510, 432, "screens_box_8_null");
    EXPECT_FALSE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.result, 1);
}

TEST_F(MessageBox, TheBoxClosesOnlyFromTheTopAndNeverStandsTwice) {
    ShowMessageBox("First.", kMessageBoxOk, OnOk, nullptr);
    uitest::TestScreen over(0x11);
    g_interface_controller->Push(&over, 0);
    CloseMessageBox();
    EXPECT_TRUE(g_interface_controller->Contains(&g_message_box));
    // A second show while the box is on the stack changes it in place.
    ShowMessageBox("Second.", kMessageBoxCancel, nullptr, OnCancel);
    EXPECT_EQ(g_interface_controller->Pop(), &over);
    EXPECT_EQ(g_interface_controller->Top(), &g_message_box);
    EXPECT_EQ(g_message_box.text.str(), "Second.");
    EXPECT_EQ(g_message_box.onOk, nullptr);
    rig_.Frame("screens_box_9_second");
    EXPECT_TRUE(ShowsWindow("Cancel_Window", 120, 124));
    Click(509, 431, "screens_box_9_second");
    EXPECT_EQ(g_calls, std::vector<std::string>{"cancel"});
    EXPECT_EQ(g_interface_controller->Top(), &below_);

    // A callback that shows the next text keeps the box up with it.
    ShowMessageBox("First.", kMessageBoxOk, ShowNext, nullptr);
    rig_.Frame("screens_box_10_first");
    Click(510, 432, "screens_box_10_first");
    EXPECT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "Next.");
    EXPECT_EQ(g_message_box.result, -1);
    g_message_box.CloseIfTop();
    EXPECT_EQ(g_interface_controller->Top(), &below_);
}

// A text longer than four lines grows the box rather than lose its end; a
// text that fits keeps the box as it was. OK stays at the box's foot.
TEST_F(MessageBox, ALongTextGrowsTheBoxAndIsNeverCut) {
    struct Case {
        const char* name;
        std::string text;
        bool grows;
    } const cases[] = {
        {"short", "Connection lost. Press OK to abort.", false},
        {"the host's unreadable next battle",
         HG_Net::HostCouldNotReadText("Ike", "game\\operations\\Cobra\\Cobra2.scn"), true},
        {"a long file error",
         "Error! Unable to open or locate file: game\\operations\\A Very Long Operation Name\\"
         "A Very Long Battle Name Indeed.scn. The game will abort because of it, on both machines.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        ShowMessageBox(c.text, kMessageBoxOk, OnOk, nullptr);
        rig_.Frame(std::string("screens_box_grow_") + (c.grows ? "long" : "short"));
        const auto* field = static_cast<const HG_UI::TextEdit*>(g_message_box.GetGadget(MessageBoxScreen::kTextGadget));
        ASSERT_NE(field, nullptr);
        EXPECT_LE(field->GetLineCount(), field->GetVisibleLineCount()) << "every line shows";
        const HG_Util::Rect box = g_message_box.boxRect;
        EXPECT_EQ(box.right - box.left, 250);
        if (c.grows) {
            EXPECT_GT(field->GetLineCount(), 4);
            EXPECT_GT(box.bottom - box.top, 150);
            EXPECT_LT(box.top, kBoxTop);
        } else {
            EXPECT_EQ(box, (HG_Util::Rect{kBoxLeft, kBoxTop, 637, 459}));
        }
        // The text's last line is drawn, inside the box.
        const HG_UI::Gadget* ok = g_message_box.GetGadget(MessageBoxScreen::kOkGadget);
        EXPECT_EQ(box.bottom - ok->hit_rect.bottom, 459 - 447) << "OK at the foot";
        if (c.grows) {
            EXPECT_GT(WhitePixels(410, ok->hit_rect.top - 30, 614, ok->hit_rect.top - 10), 0) << "the last line";
        }
        Click((ok->hit_rect.left + ok->hit_rect.right) / 2, (ok->hit_rect.top + ok->hit_rect.bottom) / 2,
              "screens_box_grow_ok");
        EXPECT_EQ(g_calls, std::vector<std::string>{"ok showing"});
        rig_.Tick();
        EXPECT_FALSE(IsMessageBoxShowing());
    }
}

// The sessions' calls reach the box through the screens' hooks, with the
// string table's texts and the button actions as callbacks.
class SessionBoxes : public MessageBox {
protected:
    void SetUp() override {
        MessageBox::SetUp();
        HG_Net::RegisterClasses();
        HG_Net::Initialize();
        session_ = HG_Net::g_session_manager;
        HG_Net::SetSessionScreenLink(&TheSessionScreens());
    }
    void TearDown() override {
        HG_Net::Shutdown();
        HG_Net::SetSessionScreenLink(nullptr);
        MessageBox::TearDown();
    }
    HG_Net::SessionManager* session_ = nullptr;
};

TEST_F(SessionBoxes, AnEndOfGameBoxAbortsTheNetworkScreen) {
    RefPtr<HG_Net::EventFileMismatch> mismatch = new HG_Net::EventFileMismatch(HG_Net::kPhaseSetup, 10, 1);
    mismatch->Execute(*session_);
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "Data files do not match.  The game will abort.");
    EXPECT_EQ(g_message_box.style, kMessageBoxOk);
    EXPECT_EQ(g_message_box.onOk, &ConnectionLostDispatcher);
    EXPECT_EQ(g_message_box.onCancel, nullptr);
    rig_.Frame("screens_box_11_mismatch");
    EXPECT_GT(WhitePixels(410, 329, 614, 405), 200);
    session_->CloseMessageBox();
    EXPECT_FALSE(IsMessageBoxShowing());
}

TEST_F(SessionBoxes, TheClientsCancelQueuesItsEventForTheNextFrame) {
    session_->EnterPhase(HG_Net::kPhaseSetup);
    session_->ShowMessageBox(60, HG_Net::kBoxCancel, HG_Net::BoxAction::None, HG_Net::BoxAction::CancelJoin);
    ASSERT_TRUE(IsMessageBoxShowing());
    EXPECT_EQ(g_message_box.text.str(), "The host has entered the game scenario screen.  Please wait.");
    EXPECT_EQ(g_message_box.onCancel, &SendClientCanceled);
    rig_.Frame("screens_box_12_host_in_scenario");
    Click(509, 431, "screens_box_12_host_in_scenario");
    EXPECT_FALSE(IsMessageBoxShowing());
    const HG_Net::EventQueue& queue = session_->Queue(HG_Net::kPhaseSetup);
    ASSERT_EQ(queue.Count(), 1);
    const HG_Net::Event* canceled = queue.GetAt(0);
    EXPECT_TRUE(canceled->Is<HG_Net::EventClientCanceled>());
    EXPECT_EQ(canceled->queue, HG_Net::kPhaseSetup);
    EXPECT_EQ(canceled->turn, session_->NextFrameTurn());
    EXPECT_EQ(canceled->player, session_->LocalPlayer());
}

}  // namespace

namespace {

// ---------------------------------------------------------------- boxes over a wait

void WaitCancel() { g_calls.push_back("wait cancel"); }

struct BoxUnder {
    const char* name;
    const char* text;
    int style;  // with kMessageBoxWait
    MessageBoxCallback on_cancel;
};

enum class CloseBy { Code, SessionCode, OkWithoutAction };
struct BoxOver {
    const char* name;
    std::string text;
    int style;
    CloseBy close;
};

// A box shown over a wait (the away box, a fault that waits for its frame, a
// question answered with OK) gives the wait back when it closes, with its
// text, buttons and actions: the screen under never stands open while it
// still waits.
TEST_F(SessionBoxes, ABoxOverAWaitGivesTheWaitBackAsItWas) {
    const BoxUnder unders[] = {
        {"force purchase wait", "Waiting for remote player...", kMessageBoxCancel | kMessageBoxWait, WaitCancel},
        {"loading", "Loading world...", kMessageBoxWait, nullptr},
        {"debriefing wait", "Waiting for other player.  Pressing cancel will terminate your game.",
         kMessageBoxCancel | kMessageBoxWait, WaitCancel},
    };
    const BoxOver overs[] = {
        {"away box", "Monty has been away for 30 seconds. Press Cancel to leave the game.", HG_Net::kBoxCancel,
         CloseBy::SessionCode},
        {"fault waiting for its frame", "The next battle cannot be read.", HG_Net::kBoxNoButton, CloseBy::Code},
        {"question", "Press BACK again to leave the game. Peer will be told that you left.", kMessageBoxOk,
         CloseBy::OkWithoutAction},
    };
    for (const BoxUnder& u : unders) {
        for (const BoxOver& o : overs) {
            SCOPED_TRACE(std::string(u.name) + " under " + o.name);
            g_calls.clear();
            ShowMessageBox(u.text, u.style, nullptr, u.on_cancel);
            rig_.Tick();
            if (o.close == CloseBy::SessionCode) {
                session_->ShowMessageBox(o.text, o.style, HG_Net::BoxAction::None,
                                         HG_Net::BoxAction::LeaveAwayPartner);
                // The away box grows with the wait: shown again in place.
                session_->ShowMessageBox(o.text + " ", o.style, HG_Net::BoxAction::None,
                                         HG_Net::BoxAction::LeaveAwayPartner);
            } else {
                ShowMessageBox(o.text, o.style, nullptr, nullptr);
            }
            rig_.Tick();
            ASSERT_TRUE(IsMessageBoxShowing());
            EXPECT_NE(g_message_box.text.str(), u.text);
            switch (o.close) {
                case CloseBy::Code: CloseMessageBox(); break;
                case CloseBy::SessionCode: session_->CloseMessageBox(); break;
                case CloseBy::OkWithoutAction:
                    Click(510, 432, "screens_box_over_wait");
                    rig_.Tick();
                    break;
            }
            ASSERT_TRUE(IsMessageBoxShowing()) << "the wait is back";
            EXPECT_EQ(g_message_box.text.str(), u.text);
            EXPECT_EQ(g_message_box.style, u.style & ~kMessageBoxWait);
            EXPECT_TRUE(g_message_box.waits);
            EXPECT_EQ(g_message_box.onOk, nullptr);
            EXPECT_EQ(g_message_box.onCancel, u.on_cancel);
            EXPECT_EQ(g_message_box.result, -1);
            // Its own close leaves nothing behind.
            CloseMessageBox();
            EXPECT_FALSE(IsMessageBoxShowing());
            EXPECT_TRUE(g_calls.empty());
        }
    }
}

// The code that ends a wait ends that wait wherever it stands: shown, or
// kept under a box shown over it, which stays and gives nothing back. Only a
// box shown over a wait that still waits gives it back.
TEST_F(SessionBoxes, AWaitThatIsOverIsGoneWhereverItStands) {
    struct Wait {
        const char* name;
        const char* text;
        bool session;  // shown and ended by the session's code
    };
    const Wait waits[] = {
        {"deployment wait", "Waiting for other player to finish deployment...", true},
        {"force purchase wait", "Waiting for remote player...", false},
        {"loading", "Loading world...", false},
        {"debriefing wait", "Waiting for other player.  Pressing cancel will terminate your game.", false},
    };
    const BoxOver overs[] = {
        {"away box", "Monty has been away for 30 seconds. Press Cancel to play on alone.", HG_Net::kBoxCancel,
         CloseBy::SessionCode},
        {"fault waiting for its frame", "The next battle cannot be read.", HG_Net::kBoxNoButton, CloseBy::Code},
        {"question", "Press BACK again to leave the game. Peer will be told that you left.", kMessageBoxOk,
         CloseBy::OkWithoutAction},
    };
    enum class Ends { Wait, UpperBox, WaitThenUpperBox, UpperBoxThenWait };
    struct Case {
        const char* name;
        Ends ends;
        bool upper_shows, wait_shows;
    } const cases[] = {
        {"the wait", Ends::Wait, true, false},
        {"the upper box", Ends::UpperBox, false, true},
        {"both, the wait first", Ends::WaitThenUpperBox, false, false},
        {"both, the upper box first", Ends::UpperBoxThenWait, false, false},
    };
    for (const Wait& w : waits) {
        const auto end_wait = [&] {
            if (w.session) session_->EndMessageBoxWait();
            else EndMessageBoxWait();
        };
        // A wait with nothing over it goes.
        if (w.session) HG_Net::ShowDeploymentWait(*session_);
        else ShowMessageBox(w.text, kMessageBoxCancel | kMessageBoxWait, nullptr, WaitCancel);
        rig_.Tick();
        ASSERT_EQ(g_message_box.text.str(), w.text);
        end_wait();
        rig_.Tick();
        EXPECT_FALSE(IsMessageBoxShowing()) << w.name << " alone: " << g_message_box.text.str();
        for (const BoxOver& o : overs) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(w.name) + " under " + o.name + ", ending " + c.name);
                g_calls.clear();
                if (w.session) HG_Net::ShowDeploymentWait(*session_);
                else ShowMessageBox(w.text, kMessageBoxCancel | kMessageBoxWait, nullptr, WaitCancel);
                rig_.Tick();
                if (o.close == CloseBy::SessionCode)
                    session_->ShowMessageBox(o.text, o.style, HG_Net::BoxAction::None,
                                             HG_Net::BoxAction::LeaveAwayPartner);
                else
                    ShowMessageBox(o.text, o.style, nullptr, nullptr);
                rig_.Tick();
                const auto close_upper = [&] {
                    switch (o.close) {
                        case CloseBy::Code: CloseMessageBox(); break;
                        case CloseBy::SessionCode: session_->CloseMessageBox(); break;
                        case CloseBy::OkWithoutAction: Click(510, 432, "screens_box_wait_over"); break;
                    }
                    rig_.Tick();
                };
                switch (c.ends) {
                    case Ends::Wait: end_wait(); break;
                    case Ends::UpperBox: close_upper(); break;
                    case Ends::WaitThenUpperBox:
                        end_wait();
                        close_upper();
                        break;
                    case Ends::UpperBoxThenWait:
                        close_upper();
                        end_wait();
                        break;
                }
                rig_.Tick();
                const std::string shown = IsMessageBoxShowing() ? g_message_box.text.str() : "(no box)";
                EXPECT_EQ(shown, c.upper_shows ? o.text : c.wait_shows ? std::string(w.text) : "(no box)");
                EXPECT_EQ(g_interface_controller->Top(), IsMessageBoxShowing() ? static_cast<GameWindowClass*>(&g_message_box)
                                                                               : static_cast<GameWindowClass*>(&below_));
                // The upper box left standing closes later, and nothing comes back.
                if (c.upper_shows) {
                    close_upper();
                    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();
                }
                CloseMessageBox();
                ASSERT_FALSE(IsMessageBoxShowing());
                EXPECT_TRUE(g_calls.empty());
            }
        }
    }
}

// A button whose action ends the game (Cancel on the away box leaves it) ends
// the wait under it too; a wait shown over a wait replaces it; a box shown
// over a box that is not a wait replaces it.
TEST_F(SessionBoxes, WhatABoxOverAWaitDoesNotGiveBack) {
    ShowMessageBox("Waiting for remote player...", kMessageBoxCancel | kMessageBoxWait, nullptr, WaitCancel);
    ShowMessageBox("Monty has been away.", kMessageBoxCancel, nullptr, OnCancel);
    rig_.Tick();
    Click(509, 431, "screens_box_over_wait_cancel");
    rig_.Tick();
    EXPECT_EQ(g_calls, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();

    ShowMessageBox("Waiting for remote player...", kMessageBoxCancel | kMessageBoxWait, nullptr, WaitCancel);
    ShowMessageBox("Loading world...", kMessageBoxWait, nullptr, nullptr);
    CloseMessageBox();
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();

    ShowMessageBox("First.", kMessageBoxOk, nullptr, nullptr);
    ShowMessageBox("Second.", kMessageBoxOk, nullptr, nullptr);
    CloseMessageBox();
    EXPECT_FALSE(IsMessageBoxShowing()) << g_message_box.text.str();

    // Screens reset under a box over a wait: nothing comes back later.
    ShowMessageBox("Waiting for remote player...", kMessageBoxCancel | kMessageBoxWait, nullptr, WaitCancel);
    ShowMessageBox("Connection lost. Press OK to abort.", kMessageBoxOk, nullptr, nullptr);
    g_interface_controller->Pop();
    EXPECT_TRUE(g_message_box.under.empty());
}

}  // namespace
