/*
 * Walks the shared class factory and sends one object of each constructible class through two
 * archives: the first writes it, the second reads it back and writes it again. The first archive's
 * bytes are the reference for the size, the second write and the truncation loop. With nothing
 * registered the count is 0, so callers need to check it.
 */
#include "class_streams.h"

#include <gtest/gtest.h>

#include <vector>

#include "util/archive.h"
#include "util/refptr.h"

namespace utiltest {
namespace {

void ExpectClassStreams(const HG_Util::ClassFactoryEntry& entry) {
    RefPtr<HG_Util::Object> obj = entry.construct();
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->GetClassInfo(), entry.info);
    obj->SetName("sample");

    HG_Util::Archive out;
    out.Add(obj.Get());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(out.WriteObjects(bytes)) << out.GetError();
    EXPECT_EQ(bytes.size(), size_t(obj->StreamSize()));
    EXPECT_EQ(out.GetStreamSize(), obj->StreamSize());

    HG_Util::Archive in;
    ASSERT_TRUE(in.ReadObjects(bytes.data(), bytes.size(), 0, entry.info)) << in.GetError();
    ASSERT_EQ(in.GetCount(), 1);
    EXPECT_EQ(in.GetAt(0)->GetClassInfo(), entry.info);
    EXPECT_EQ(in.GetAt(0)->GetName(), HG_Util::String("sample"));
    // The second write also covers fields that have no check of their own here.
    std::vector<uint8_t> again;
    ASSERT_TRUE(in.WriteObjects(again));
    EXPECT_EQ(again, bytes);

    // Every cut of the object is refused; exact-size copies let the
    // sanitizer see any read past the end.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        HG_Util::Archive bad;
        EXPECT_FALSE(bad.ReadObjects(part.data(), part.size(), 0, entry.info)) << "cut at " << cut;
        EXPECT_EQ(bad.GetCount(), 0);
    }
}

}  // namespace

int ExpectEveryRegisteredClassStreams() {
    int checked = 0;
    for (const auto& [name, entry] : HG_Util::ClassFactoryMap::Instance().GetEntries()) {
        if (!entry.construct) continue;
        SCOPED_TRACE("class " + name);
        ExpectClassStreams(entry);
        // A failed ASSERT only leaves ExpectClassStreams, so a class that fails is counted too and
        // the walk goes on.
        ++checked;
    }
    return checked;
}

}  // namespace utiltest
