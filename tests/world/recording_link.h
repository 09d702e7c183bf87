// A battle link for the effects' tests: every call becomes a line of text,
// the rounds a shot of each weapon instance come from a table, and the smoke
// it shows is the test's.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "world/effects/effect_link.h"

namespace worldtest {

// Calls written down as lines of text, for the fakes of the effects' tests.
class CallLog {
public:
    // The calls since the last Take, oldest first.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // How many calls since the last Take begin with the word.
    int Count(const std::string& word) const {
        int n = 0;
        for (const std::string& c : calls) n += c.compare(0, word.size() + 1, word + " ") == 0;
        return n;
    }

    std::vector<std::string> calls;

protected:
    static std::string P(const KitV3d& p) {
        char text[96];
        std::snprintf(text, sizeof text, "(%.9g,%.9g,%.9g)", p.x, p.y, p.z);
        return text;
    }
    template <class... A>
    void Log(const char* format, A... a) {
        char text[256];
        std::snprintf(text, sizeof text, format, a...);
        calls.push_back(text);
    }
};

class RecordingLink : public EffectBattleLink, public CallLog {
public:
    RecordingLink() { SetEffectBattleLink(this); }
    ~RecordingLink() override {
        if (GetEffectBattleLink() == this) SetEffectBattleLink(nullptr);
    }

    SmokeView ShownSmoke() override { return shown; }
    void AddCrater(const KitV3d& p, int kind, float heading, float size, uint8_t blast) override {
        Log("crater %s %d %.9g %.9g %d", P(p).c_str(), kind, heading, size, blast);
    }
    void SpawnDebris(const KitV3d& p, float size, int kind, int variant) override {
        Log("debris %s %.9g %d %d", P(p).c_str(), size, kind, variant);
    }
    int RoundsPerShot(int source) override {
        Log("rounds %d", source);
        auto it = rounds.find(source);
        return it == rounds.end() ? 1 : it->second;
    }

    std::map<int, int> rounds;
    // The smoke the link shows to be drawn.
    SmokeView shown;
};

}  // namespace worldtest
