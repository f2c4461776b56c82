#pragma once

#include <functional>
#include <string_view>

// The tile worker of the picture decoder (see platform/decoderprotocol/TileProtocol.h):
// serves the program's tile requests, one after the other, until its socket
// of requests ends.
class TileWorkerLoop {
public:
    // Serves the requests of the descriptor requests and answers to answers,
    // with the shared memory file memoryFile; answers the process's exit
    // code: 0 once the requests ended, 2 for a memory file or a request of
    // no sound program.
    static int Serve(int requests, int answers, int memoryFile);

    // Called with each body before it is decoded (the faults tests plant in
    // their build of the decoder).
    static void SetBodyHook(std::function<void(std::string_view body)> hook);
};
