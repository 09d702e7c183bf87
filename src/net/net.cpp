// net.cpp -- class registration and the module's life.
#include "net/net.h"

#include <memory>

#include "net/messages.h"
#include "net/orders.h"
#include "net/session_events.h"
#include "net/transport.h"
#include "util/object.h"

namespace HG_Net {

// Enters the network classes in the object factory and runs the life of the session manager and,
// for a machine without its own transport, of the network under it. Initialize builds both and
// Shutdown takes them down. The other functions forward to the manager after a null check, so they
// still answer once Shutdown has run.
void RegisterClasses() {
    using HG_Util::RegisterClass;
    RegisterClass<Event>();
    RegisterClass<Frame>();
    RegisterClass<HostFrame>();
    RegisterClass<ClientFrame>();
    RegisterClass<Ping>();
    RegisterClass<SeedRandom>();
    RegisterClass<OutOfStep>();
#define HG_NET_REGISTER_SESSION_EVENT(Name) RegisterClass<Name>();
    HG_NET_SESSION_EVENTS(HG_NET_REGISTER_SESSION_EVENT)
    RegisterClass<EventFileMismatch>();
#undef HG_NET_REGISTER_SESSION_EVENT
    RegisterClass<Order>();
    RegisterClass<OrderMove>();
    RegisterClass<OrderDefend>();
    RegisterClass<OrderAttackGroup>();
    RegisterClass<OrderAttackLocation>();
    RegisterClass<OrderSupport>();
    RegisterClass<Chat>();
    RegisterClass<ClientWelcome>();
    RegisterClass<DataChecksum>();
    RegisterClass<ScenarioData>();
    RegisterClass<FileXfer>();
    RegisterClass<TaskForceData>();
    RegisterClass<DataSync>();
    RegisterClass<MedalData>();
}

namespace {

// The program's network, when the machine brings no transport of its own.
std::unique_ptr<NetworkTransport> g_network;
// The port g_network was made for; Initialize compares it to tell whether that network can be
// kept.
int g_network_port = kSessionPort;

}  // namespace

bool Initialize(const Machine& machine) {
    // The old manager goes before g_network is replaced, since its machine may point at that
    // network.
    delete g_session_manager;
    Machine m = machine;
    if (!m.transport) {
        // A second call on the same port reuses the network; going from 1944 to 2000 makes a new
        // one.
        if (!g_network || g_network_port != m.session_port) {
            g_network = std::make_unique<NetworkTransport>(m.session_port);
            g_network_port = m.session_port;
        }
        m.transport = g_network.get();
    }
    g_session_manager = new SessionManager(m);
    SetSessionLink(g_session_manager);
    return true;
}

bool Shutdown() {
    delete g_session_manager;  // withdraws itself as the session link
    // Cleared so that the null checks below hold after shutdown.
    g_session_manager = nullptr;
    g_network.reset();
    return true;
}

bool dp_startup() {
    return g_session_manager && g_session_manager->GetTransport().Startup(&g_session_manager->StartupResult());
}

// True even without a manager, when there is nothing to step.
bool Update() {
    if (g_session_manager) g_session_manager->Step();
    return true;
}

uint32_t GetFrameTimeDelta() { return g_session_manager ? g_session_manager->GetFrameTimeDelta() : 0; }

void BeginBattleLoad() {
    if (g_session_manager) g_session_manager->BeginBattleLoad();
}

int GetChatLogSize() { return g_session_manager ? g_session_manager->GetChatLogSize() : 0; }
Chat* GetChatLogEntry(int index) { return g_session_manager ? g_session_manager->GetChatLogEntry(index) : nullptr; }
void SetChatLogLimit(int limit) {
    if (g_session_manager) g_session_manager->SetChatLogLimit(limit);
}
void ClearChatLog() {
    if (g_session_manager) g_session_manager->ClearChatLog();
}

}  // namespace HG_Net
