// Small streamable classes for the util tests: a record with one field of
// every element kind, a class derived from it, a sibling and an abstract base.
#pragma once
#include <cstdint>

#include "util/archive.h"

namespace utiltest {

class AbstractThing : public HG_Util::Object {
    HG_DECLARE_CLASS(AbstractThing)
public:
    virtual int Kind() const = 0;
};

class Record : public AbstractThing {
    HG_DECLARE_CLASS(Record)
public:
    int Kind() const override { return 1; }
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int MemSize() const override;
    int StreamSize() const override;

    int32_t number = -7;
    int64_t turn = 0x0102030405060708LL;
    uint8_t byte = 0xAB;
    bool flag = true;
    float value = 1.5f;
    HG_Util::String text = "field";
};

class DerivedRecord : public Record {
    HG_DECLARE_CLASS(DerivedRecord)
public:
    int Kind() const override { return 2; }
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int StreamSize() const override { return Record::StreamSize() + 4; }

    int32_t extra = 99;
};

class Sibling : public AbstractThing {
    HG_DECLARE_CLASS(Sibling)
public:
    Sibling() { ++made; }
    Sibling(const Sibling&) = default;
    static inline int made = 0;  // constructions, to see what a reader built
    int Kind() const override { return 3; }
};

// A list of records that reads its members through the archive, as frames do.
class Holder : public HG_Util::Object {
    HG_DECLARE_CLASS(Holder)
public:
    ~Holder() override;
    void Read(HG_Util::Archive& ar) override;
    void Write(HG_Util::Archive& ar) const override;
    int StreamSize() const override;

    std::vector<HG_Util::Object*> members;  // each holds a reference
};

// A class whose StreamSize claims fewer bytes than its Write appends.
class Liar : public HG_Util::Object {
    HG_DECLARE_CLASS(Liar)
public:
    void Write(HG_Util::Archive& ar) const override;
};

// Registers every class above but Liar, which breaks serialisation on purpose
// and so must never sit in the process-wide factory.
void RegisterTestClasses();

}  // namespace utiltest
