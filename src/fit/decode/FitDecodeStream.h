#pragma once

#include <iosfwd>

namespace fit {
class MesgBroadcaster;
}

// Decodes a whole FIT stream (a seekable binary input) with a fresh decoder
// into the broadcaster, from the stream's first byte whatever an earlier
// reader left behind. Returns the decoder's result; its
// fit::RuntimeException passes to the caller.
bool DecodeFitStream(fit::MesgBroadcaster& broadcaster, std::istream& in);
