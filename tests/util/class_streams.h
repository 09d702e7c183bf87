// The check every streamable class must pass: built with its defaults, it
// writes exactly its StreamSize, reads back through the factory to the same
// bytes, and every truncation of those bytes is refused without a read past
// the end. Test binaries call it after their library's registration call, so
// each class joins the table as soon as it is registered.
#pragma once

namespace utiltest {

// Runs the check over every class in the factory; returns how many classes
// were checked (abstract classes are skipped).
int ExpectEveryRegisteredClassStreams();

}  // namespace utiltest
