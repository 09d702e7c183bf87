// The object archive: its bytes, its files, and bytes that lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_classes.h"
#include "test_support.h"
#include "util/refptr.h"
#include "util/util.h"

using HG_Util::Archive;
using HG_Util::Object;
using namespace utiltest;

namespace {

// Little-endian byte strings for hand-made streams.
struct Bytes {
    std::vector<uint8_t> b;
    // Low byte first: 0x12345678 becomes 78 56 34 12. Like the other builders it returns the
    // object itself, so a stream can be written as one chain.
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // Copies by the string's own length. A bare literal ends at its first zero byte on the way in,
    // so bytes with zeros in them need a std::string made with an explicit length.
    Bytes& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& str(const std::string& s) { return u32(uint32_t(s.size())).raw(s); }
    Bytes& add(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
    std::string text() const { return std::string(b.begin(), b.end()); }
};

// An object starts with its class name and its own name; a Sibling has nothing after them, so
// Sib("x") is 16 bytes.
Bytes Sib(const std::string& name) { return Bytes().str("Sibling").str(name); }

// A Record as its Write lays it out, with its default fields.
Bytes Rec(const std::string& name) {
    // After the two names come -7 as F9 FF FF FF, an eight-byte integer low byte first, two single
    // bytes, the float 1.5 and a string. Rec("n") is 42 bytes.
    return Bytes()
        .str("Record")
        .str(name)
        .u32(uint32_t(-7))
        .raw(std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8))
        .raw("\xAB\x01")
        .raw(std::string("\x00\x00\xC0\x3F", 4))
        .str("field");
}

// Counts every live Object in the process, whoever owns it, so cases compare it with an earlier
// count and not with a fixed number.
int LiveCount() {
    int n = 0;
    for (Object* o = Object::FirstLive(); o; o = o->NextLive()) ++n;
    return n;
}

const HG_Util::ClassInfo* const kAny = &Object::classInfo;

class ArchiveTest : public testing::Test {
protected:
    // The reader builds objects from class names in the stream, so the classes have to be
    // registered first. This runs for each case, so registering again in the same process must do
    // no harm.
    void SetUp() override {
        HG_Util::RegisterClasses();
        RegisterTestClasses();
    }
};

TEST_F(ArchiveTest, RecordBytesAreLittleEndianWithoutPadding) {
    Archive ar;
    // A new object has no references; Add takes the first, and the archive's destructor frees the
    // object.
    Record* r = new Record;
    r->SetName("n");
    ar.Add(r);
    std::vector<uint8_t> out;
    // WriteObjects gives the bare objects; the version header appears only in what Save writes.
    ASSERT_TRUE(ar.WriteObjects(out));
    EXPECT_EQ(out, Rec("n").b);
    EXPECT_EQ(ar.GetStreamSize(), int(out.size()));
}

TEST_F(ArchiveTest, ObjectsRoundTripThroughAFile) {
    std::string path = ScratchDir() + "/round.sav";
    {
        Archive ar;
        Record* r = new Record;
        r->SetName("first");
        // These values all differ from the defaults laid out in Rec, so a field that was not read
        // back would show. -0.25 is exact in binary and can be compared for equality.
        r->number = 123456;
        r->turn = -5;
        r->byte = 0;
        r->flag = false;
        r->value = -0.25f;
        r->text = "";
        DerivedRecord* d = new DerivedRecord;
        d->extra = -1;
        Holder* h = new Holder;
        for (int i = 0; i < 3; ++i) {
            Sibling* s = new Sibling;
            s->SetName(HG_Util::String(i));
            s->AddRef();
            h->members.push_back(s);
        }
        ar.Add(r);
        ar.Add(d);
        ar.Add(h);
        ASSERT_TRUE(ar.Save(path.c_str()));
    }
    // The first archive and its objects are gone by now, so everything below comes from the file.
    Archive in;
    ASSERT_TRUE(in.Load(path.c_str(), kAny));
    EXPECT_TRUE(in.BodyComplete());
    EXPECT_EQ(in.GetMajor(), 1);
    EXPECT_EQ(in.GetMinor(), 1);
    ASSERT_EQ(in.GetCount(), 3);
    ASSERT_EQ(in.GetAt(0)->GetClassInfo(), &Record::classInfo);
    auto* r = static_cast<Record*>(in.GetAt(0));
    EXPECT_EQ(r->GetName(), HG_Util::String("first"));
    EXPECT_EQ(r->number, 123456);
    EXPECT_EQ(r->turn, -5);
    EXPECT_EQ(r->byte, 0);
    EXPECT_FALSE(r->flag);
    EXPECT_EQ(r->value, -0.25f);
    EXPECT_TRUE(r->text.IsEmpty());
    ASSERT_EQ(in.GetAt(1)->GetClassInfo(), &DerivedRecord::classInfo);
    EXPECT_EQ(static_cast<DerivedRecord*>(in.GetAt(1))->extra, -1);
    ASSERT_EQ(in.GetAt(2)->GetClassInfo(), &Holder::classInfo);
    auto* h = static_cast<Holder*>(in.GetAt(2));
    ASSERT_EQ(h->members.size(), 3u);
    EXPECT_EQ(h->members[2]->GetName(), HG_Util::String("2"));
    EXPECT_EQ(in.GetAt(3), nullptr);
    EXPECT_EQ(in.GetAt(-1), nullptr);
}

TEST_F(ArchiveTest, EmptyArchiveIsItsEightHeaderBytes) {
    std::string dir = ScratchDir();
    std::string path = dir + "/empty.sav";
    Archive ar;
    ASSERT_TRUE(ar.Save(path.c_str()));
    EXPECT_EQ(ReadFile(path), std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8));
    EXPECT_EQ(HG_Util::FileSize(path.c_str()), 8u);
    EXPECT_EQ(HG_Util::FileSize((dir + "/missing.sav").c_str()), 0u);
    Archive in;
    EXPECT_TRUE(in.Load(path.c_str(), kAny));
    EXPECT_EQ(in.GetCount(), 0);
    EXPECT_TRUE(in.BodyComplete());
}

TEST_F(ArchiveTest, HeaderDecidesWhetherAFileLoads) {
    // Only the low byte of each number counts: 257 is 0x101 and reads as 1. The highest versions
    // taken are major 9 and minor 99.
    struct Case {
        const char* what;
        std::string header;
        bool loads;
        int major, minor;
    } cases[] = {
        {"seven bytes", std::string("\x01\x00\x00\x00\x01\x00\x00", 7), false, 1, 1},
        {"major 9, minor 99", std::string("\x09\x00\x00\x00\x63\x00\x00\x00", 8), true, 9, 99},
        {"major 10", std::string("\x0A\x00\x00\x00\x01\x00\x00\x00", 8), false, 10, 1},
        {"minor 100", std::string("\x01\x00\x00\x00\x64\x00\x00\x00", 8), false, 1, 100},
        {"major 257 counts as 1", std::string("\x01\x01\x00\x00\x01\x00\x00\x00", 8), true, 1, 1},
        {"high bytes ignored", std::string("\x02\xFF\xFF\xFF\x03\xFF\xFF\xFF", 8), true, 2, 3},
    };
    std::string dir = ScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/h.sav";
        WriteFile(path, c.header.size() < 8 ? c.header : c.header + Sib("x").text());
        Archive ar;
        // After a load that succeeds the archive has let go of this object and held dangles, so it
        // is compared only in the refused branch.
        Sibling* held = new Sibling;
        ar.Add(held);
        EXPECT_EQ(ar.Load(path.c_str(), kAny), c.loads);
        if (c.loads) {
            ASSERT_EQ(ar.GetCount(), 1);
            EXPECT_EQ(ar.GetAt(0)->GetName(), HG_Util::String("x"));
        } else {
            // A refused file leaves the list as it was.
            ASSERT_EQ(ar.GetCount(), 1);
            EXPECT_EQ(ar.GetAt(0), held);
        }
        if (c.header.size() == 8) {
            EXPECT_EQ(ar.GetMajor(), c.major);
            EXPECT_EQ(ar.GetMinor(), c.minor);
        }
    }
    Archive ar;
    EXPECT_FALSE(ar.Load((dir + "/missing.sav").c_str(), kAny));
}

TEST_F(ArchiveTest, StringsReadAsTheFormatSays) {
    // Lengths that are negative as signed numbers, 0xFFFFFFFF and 0x80000000, read as an empty
    // name and take no bytes beyond the length itself. A name with a zero inside is cut to "ab",
    // yet all five of its bytes are passed over.
    struct Case {
        const char* what;
        Bytes name;  // the object-name element
        std::string expect;
    } cases[] = {
        {"empty", Bytes().u32(0), ""},
        {"length -1", Bytes().u32(0xFFFFFFFFu), ""},
        {"length 2^31", Bytes().u32(0x80000000u), ""},
        {"zero byte inside", Bytes().str(std::string("ab\0cd", 5)), "ab"},
        {"plain", Bytes().str("Bravo"), "Bravo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second object behind it shows where the position went.
        Bytes stream = Bytes().str("Sibling").add(c.name).add(Sib("next"));
        Archive ar;
        ASSERT_TRUE(ar.ReadObjects(stream.b.data(), stream.b.size(), 0, kAny)) << ar.GetError();
        ASSERT_EQ(ar.GetCount(), 2);
        EXPECT_EQ(ar.GetAt(0)->GetName().str(), c.expect);
        EXPECT_EQ(ar.GetAt(1)->GetName(), HG_Util::String("next"));
    }
}

TEST_F(ArchiveTest, ReadingStartsAtTheGivenOffset) {
    Bytes stream = Bytes().raw("junk").add(Sib("a"));
    Archive ar;
    ASSERT_TRUE(ar.ReadObjects(stream.b.data(), stream.b.size(), 4, kAny));
    EXPECT_EQ(ar.GetCount(), 1);
    // One past the end is refused, while the end itself is a valid start with nothing to read,
    // which succeeds and empties the list.
    EXPECT_FALSE(ar.ReadObjects(stream.b.data(), stream.b.size(), stream.b.size() + 1, kAny));
    EXPECT_TRUE(ar.ReadObjects(stream.b.data(), stream.b.size(), stream.b.size(), kAny));
    EXPECT_EQ(ar.GetCount(), 0);
}

// Bytes from a peer or a damaged file: each fails cleanly, keeps what came
// before the fault, builds nothing it should not and reads nothing past the end.
TEST_F(ArchiveTest, BadStreamsFailAndKeepWhatCameBefore) {
    const Bytes ok = Sib("ok");
    std::vector<uint8_t> rec = Rec("r").b;
    // Every row but one puts a good object first to show that it is kept; the row with a base
    // class begins with the fault and keeps 0. The truncated Record loses the last three of its 42
    // bytes, so its final string promises five characters and has two.
    struct Case {
        const char* what;
        Bytes stream;
        const HG_Util::ClassInfo* expected;
        const char* error;  // part of the error text
        int kept = 1;       // objects read before the fault
    } cases[] = {
        {"unknown class", Bytes().add(ok).str("Nonesuch").str("").add(Sib("x")), kAny, "unknown class"},
        {"truncated object", Bytes().add(ok).raw(std::string(rec.begin(), rec.end() - 3)), kAny, "runs past the end"},
        {"truncated length", Bytes().add(ok).raw("\x07\x00"), kAny, "runs past the end"},
        {"class-name length past the end", Bytes().add(ok).u32(0x7FFFFFFF).raw("Sibling"), kAny, "runs past the end"},
        {"object-name length past the end", Bytes().add(ok).str("Sibling").u32(1000).raw("abc"), kAny,
         "runs past the end"},
        {"count past the end", Bytes().add(ok).str("Holder").str("").u32(100000000).add(Sib("m")), kAny,
         "does not fit"},
        {"negative count", Bytes().add(ok).str("Holder").str("").u32(0xFFFFFFFFu), kAny, "does not fit"},
        {"member of an unknown class", Bytes().add(ok).str("Holder").str("").u32(1).str("Bogus").str(""), kAny,
         "unknown class"},
        {"sibling where a record is expected", Bytes().add(Rec("ok")).add(Sib("x")), &Record::classInfo,
         "where Record was expected"},
        {"base where a derived class is expected", Rec("x"), &DerivedRecord::classInfo,
         "where DerivedRecord was expected", 0},
        {"the abstract base", Bytes().add(ok).str("Object").str(""), kAny, "cannot be created"},
        {"an abstract class", Bytes().add(ok).str("AbstractThing").str(""), kAny, "cannot be created"},
        {"empty class name", Bytes().add(ok).u32(0), kAny, "unknown class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the archive exists; the inner block ends the archive, so the last check can
        // ask that the kept objects are freed too.
        int live = LiveCount();
        {
            // An exact-size copy, so the sanitizer catches any read past it.
            std::vector<uint8_t> bytes = c.stream.b;
            Archive ar;
            EXPECT_FALSE(ar.ReadObjects(bytes.data(), bytes.size(), 0, c.expected));
            EXPECT_FALSE(ar.BodyComplete());
            EXPECT_NE(ar.GetError().find(c.error), std::string::npos) << ar.GetError();
            ASSERT_EQ(ar.GetCount(), c.kept);
            if (c.kept) {
                EXPECT_EQ(ar.GetAt(0)->GetName(), HG_Util::String("ok"));
            }
            EXPECT_EQ(LiveCount(), live + c.kept);  // the faulty object is gone
        }
        EXPECT_EQ(LiveCount(), live);
    }
}

TEST_F(ArchiveTest, UnexpectedClassIsNeverBuilt) {
    // Building the wrong object from a peer's bytes could have side effects
    // (random draws); the class record is checked first.
    int made = Sibling::made;
    Bytes stream = Sib("x");
    Archive ar;
    EXPECT_FALSE(ar.ReadObjects(stream.b.data(), stream.b.size(), 0, &Record::classInfo));
    EXPECT_EQ(Sibling::made, made);
    EXPECT_EQ(ar.GetCount(), 0);
    // Sibling passes here because it derives from AbstractThing: an expected class may be abstract
    // as long as the object itself can be built.
    EXPECT_TRUE(ar.ReadObjects(stream.b.data(), stream.b.size(), 0, &AbstractThing::classInfo));
    EXPECT_EQ(Sibling::made, made + 1);
}

TEST_F(ArchiveTest, DeepNestingIsRefused) {
    Bytes stream;
    // Each Holder has one member, the next Holder, so the leaf lies under twenty of them. The
    // exact limit is left open: twenty is too deep and two, below, is not.
    for (int i = 0; i < 20; ++i) stream.str("Holder").str("").u32(1);
    stream.add(Sib("leaf"));
    Archive ar;
    EXPECT_FALSE(ar.ReadObjects(stream.b.data(), stream.b.size(), 0, kAny));
    EXPECT_NE(ar.GetError().find("nested too deeply"), std::string::npos);

    Bytes shallow = Bytes().str("Holder").str("").u32(1).str("Holder").str("").u32(1).add(Sib("leaf"));
    EXPECT_TRUE(ar.ReadObjects(shallow.b.data(), shallow.b.size(), 0, kAny)) << ar.GetError();
}

TEST_F(ArchiveTest, LoadKeepsObjectsBeforeAFaultAndSaysSo) {
    std::string path = ScratchDir() + "/partial.sav";
    // A good header, two good objects, then an unknown class. Its length is unknown too, so
    // reading stops there and c is never reached though it is well formed.
    WriteFile(path, Bytes().u32(1).u32(1).add(Sib("a")).add(Sib("b")).str("Nonesuch").add(Sib("c")).text());
    Archive ar;
    DebugCapture out;
    // Load returns true because the header was good, so a caller who needs the whole file must
    // also ask BodyComplete. ReadObjects returns false for the same kind of fault.
    EXPECT_TRUE(ar.Load(path.c_str(), kAny));
    EXPECT_FALSE(ar.BodyComplete());
    EXPECT_EQ(ar.GetCount(), 2);
    EXPECT_NE(out.Get().find("Archive::Load("), std::string::npos);
}

TEST_F(ArchiveTest, AddHoldsOneReferencePerObject) {
    // The count is 0 here, 1 after AddRef, 2 after the first Add, 1 after Clear, 2 after the last
    // Add and 1 after the destructor; the final Release frees the object. The refused second Add
    // must leave it at 2.
    Sibling* s = new Sibling;
    s->AddRef();  // the test's own reference
    {
        Archive ar;
        EXPECT_FALSE(ar.Add(nullptr));
        EXPECT_TRUE(ar.Add(s));
        EXPECT_FALSE(ar.Add(s));
        EXPECT_EQ(ar.GetCount(), 1);
        EXPECT_EQ(s->GetRefCount(), 2);
        EXPECT_EQ(ar.GetAt(0), s);
        EXPECT_EQ(s->GetRefCount(), 2);  // GetAt adds none
        ar.Clear();
        EXPECT_EQ(ar.GetCount(), 0);
        EXPECT_EQ(s->GetRefCount(), 1);
        ar.Add(s);
    }
    EXPECT_EQ(s->GetRefCount(), 1);  // the destructor released it
    s->Release();
}

TEST_F(ArchiveTest, WriterRefusesAClassThatMisstatesItsSize) {
    // Writing needs no factory entry; keeping the liar out of the factory
    // keeps the every-class check of the other tests true in one process.
    std::string path = ScratchDir() + "/liar.sav";
    WriteFile(path, "previous contents");
    Archive ar;
    // The good object comes first, so a failure at Liar has to discard bytes that were fine.
    ar.Add(new Sibling);
    ar.Add(new Liar);
    // Stale bytes, to show that a failed write empties the vector.
    std::vector<uint8_t> out{1, 2, 3};
    DebugCapture diag;
    EXPECT_FALSE(ar.WriteObjects(out));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(diag.Get().find("Archive::WriteObjects() - Liar:"), std::string::npos) << diag.Get();
    // The old file survives only if Save finds the fault before it replaces the target.
    EXPECT_FALSE(ar.Save(path.c_str()));
    EXPECT_EQ(ReadFile(path), "previous contents");  // nothing half-written
}

TEST_F(ArchiveTest, SaveReportsAFileThatCannotBeMade) {
    std::string dir = ScratchDir();
    Archive ar;
    ar.Add(new Sibling);
    // Save makes no folders on the way to the file.
    EXPECT_FALSE(ar.Save((dir + "/no/such/folder/x.sav").c_str()));
    EXPECT_FALSE(ar.Save(dir.c_str()));  // a folder
}

}  // namespace
