// peer_args.h -- the command line the test peers share: "host" or "join",
// then "--key value" pairs. The port, the data and the working folder are
// read here; a peer's own keys go to the reader it gives.
#pragma once
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace nettest {

struct PeerArgs {
    bool host = false;
    int port = 0;
    std::string data, folder;
};

// False on a line that is not a peer's: no role, an unknown key, no data or
// folder. `own` reads the peer's own keys and says whether it knew the key.
inline bool ParsePeerArgs(int argc, char** argv, PeerArgs& a,
                          const std::function<bool(const std::string& key, const std::string& value)>& own) {
    if (argc < 2) return false;
    a.host = std::strcmp(argv[1], "host") == 0;
    if (!a.host && std::strcmp(argv[1], "join") != 0) return false;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--port") a.port = std::atoi(v.c_str());
        else if (k == "--data") a.data = v;
        else if (k == "--folder") a.folder = v;
        else if (!own(k, v)) return false;
    }
    return !a.data.empty() && !a.folder.empty();
}

}  // namespace nettest
