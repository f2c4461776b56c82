// Checks and decodes a FIT file as the import runs the decoder: the whole-file
// check, then the decode into a broadcaster with a listener that counts the
// records.
//
//   fit_decode IN
//
// Prints the number of records; on an error prints it and exits non-zero.
#include "fit/codec/FitException.h"
#include "fit/decode/FitDecodeStream.h"
#include "fit/decode/FitDecoder.h"
#include "fit/decode/FitMesgBroadcaster.h"

#include <cstdio>
#include <fstream>

namespace {

struct RecordCounter : fit::RecordMesgListener {
    unsigned long long records = 0;
    void OnMesg(fit::RecordMesg&) override { ++records; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: fit_decode IN\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    FitDecoder probe;
    if (!probe.HasFitHeader(in) || !probe.ValidateFile(in)) {
        std::fputs("not a valid FIT file\n", stderr);
        return 1;
    }
    RecordCounter counter;
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(counter);
    try {
        DecodeFitStream(broadcaster, in);
    } catch (const fit::RuntimeException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%llu\n", counter.records);
    return 0;
}
