// transport_peer -- the other machine of the transport's live tests, to be
// killed under them: it hosts ("host FOLDER": prints "port <n>", then
// "joined" once a client joined) or joins ("join PORT FOLDER": prints
// "joined"), with the game's own time-outs, and updates every 10 ms until it
// is killed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/dp_transport.h"

int main(int argc, char** argv) {
    const bool host = argc == 3 && std::strcmp(argv[1], "host") == 0;
    const bool join = argc == 4 && std::strcmp(argv[1], "join") == 0;
    if (!host && !join) {
        std::fprintf(stderr, "usage: transport_peer host FOLDER | join PORT FOLDER\n");
        return 2;
    }
    platform::DpTransport::Config config;
    config.log_path = std::string(argv[argc - 1]) + (host ? "/peer_host.log" : "/peer_join.log");
    config.bind_address = "127.0.0.1";
    platform::DpTransport t(config);
    uint8_t result = 1;
    if (!t.dp_startup(&result)) return 2;
    bool joined = false;
    if (host) {
        platform::ConnectionSettings settings;
        settings.port = 0;
        if (!t.server_host("Ike", settings, 2, "", [&](int code, const platform::PlayerEntry*,
                                                       const platform::SendRecord*) { joined |= code == 0; }))
            return 2;
        std::printf("port %d\n", t.HostPort());
        std::fflush(stdout);
    } else {
        if (!t.client_join("Monty", "127.0.0.1", std::atoi(argv[2]))) return 2;
        joined = true;
    }
    bool told = false;
    for (;;) {
        t.dp_update();
        platform::ReceivedMessage m;
        while (host ? t.server_receive(0, m) : t.client_receive(0, m)) {
        }
        if (joined && !told) {
            std::printf("joined\n");
            std::fflush(stdout);
            told = true;
        }
        platform::SleepMs(10);
    }
}
