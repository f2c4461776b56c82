/*
 * Rewinds a stream and runs a new decoder over it, with the broadcaster listening for messages and
 * definitions.
 */
#include "fit/decode/FitDecodeStream.h"

#include <istream>

#include "fit/decode/FitDecoder.h"
#include "fit/decode/FitMesgBroadcaster.h"

bool DecodeFitStream(fit::MesgBroadcaster& broadcaster, std::istream& in)
{
    FitDecoder decoder;
    in.clear();
    in.seekg(0, std::ios::beg);
    in.clear();
    return decoder.DecodeStream(in, &broadcaster, &broadcaster);
}
