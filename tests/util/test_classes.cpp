/*
 * Implements the streaming of small sample objects. Each Read chains to its base and then takes
 * the fields in the order and widths that Write put them, so the two must change together, and
 * StreamSize with them. Holder writes its members one after another behind a count and rebuilds
 * them through the archive. RegisterTestClasses enters the concrete and abstract classes in the
 * factory, leaving out Liar.
 */
#include "test_classes.h"

namespace utiltest {

HG_DEFINE_CLASS(AbstractThing, HG_Util::Object, "AbstractThing")
HG_DEFINE_CLASS(Record, AbstractThing, "Record")
HG_DEFINE_CLASS(DerivedRecord, Record, "DerivedRecord")
HG_DEFINE_CLASS(Sibling, AbstractThing, "Sibling")
HG_DEFINE_CLASS(Holder, HG_Util::Object, "Holder")
HG_DEFINE_CLASS(Liar, HG_Util::Object, "Liar")

void Record::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    number = ar.ReadInt32();
    turn = ar.ReadInt64();
    byte = ar.ReadByte();
    flag = ar.ReadBool();
    value = ar.ReadFloat();
    ar.ReadString(text);
}

void Record::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(number);
    ar.WriteInt64(turn);
    ar.WriteByte(byte);
    ar.WriteBool(flag);
    ar.WriteFloat(value);
    ar.WriteString(text);
}

int Record::MemSize() const { return Object::MemSize() + 24 + text.Length(); }

// The bytes in Write's order: number 4, turn 8, byte 1, flag 1, value 4, then 4 for the text's
// length and the text itself. With the default "field" that is 22 + 5 = 27 on top of Object's.
int Record::StreamSize() const { return Object::StreamSize() + 4 + 8 + 1 + 1 + 4 + 4 + text.Length(); }

void DerivedRecord::Read(HG_Util::Archive& ar) {
    Record::Read(ar);
    extra = ar.ReadInt32();
}

void DerivedRecord::Write(HG_Util::Archive& ar) const {
    Record::Write(ar);
    ar.WriteInt32(extra);
}

Holder::~Holder() {
    for (HG_Util::Object* m : members) m->Release();
}

void Holder::Read(HG_Util::Archive& ar) {
    Object::Read(ar);
    // Each member is at least an empty class name and an empty object name.
    int32_t count = ar.ReadCount(8);
    for (int32_t i = 0; i < count && !ar.Failed(); ++i) {
        HG_Util::Object* m = ar.ReadObject(&HG_Util::Object::classInfo);
        if (!m) break;
        // The list holds its own reference, which ~Holder releases.
        m->AddRef();
        members.push_back(m);
    }
}

void Holder::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(int32_t(members.size()));
    for (const HG_Util::Object* m : members) m->Write(ar);
}

int Holder::StreamSize() const {
    int n = Object::StreamSize() + 4;
    for (const HG_Util::Object* m : members) n += m->StreamSize();
    return n;
}

void Liar::Write(HG_Util::Archive& ar) const {
    Object::Write(ar);
    ar.WriteInt32(1);
}

void RegisterTestClasses() {
    HG_Util::RegisterClass<AbstractThing>();
    HG_Util::RegisterClass<Record>();
    HG_Util::RegisterClass<DerivedRecord>();
    HG_Util::RegisterClass<Sibling>();
    HG_Util::RegisterClass<Holder>();
}

}  // namespace utiltest
