#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// How the self-update moves bytes over HTTP: one transfer of one URL at a
// time, the body handed to the writer as it arrives. The program's transfer
// is built on the web request base (its common easy-handle options, proxy,
// certificate store or "CaBundle", user agent); tests use their own.
class IUpdateTransfer {
public:
    virtual ~IUpdateTransfer() = default;

    struct Options {
        std::string proxyHost;         // empty: no proxy
        std::string proxyCredentials;  // "user" or "user:password"; empty: none
        unsigned timeoutSeconds = 0;   // 0: none
    };
    enum class Result { Done, Failed, Stopped };
    // The writer takes each piece of the body; false (a short write) fails
    // the transfer.
    using Writer = std::function<bool(const char* data, std::size_t size)>;
    // Told the bytes received and expected (0 while unknown) while the
    // transfer runs, at least every 100 ms and without spinning while it
    // waits for the network; false stops it.
    using Progress = std::function<bool(std::uint64_t received, std::uint64_t total)>;

    // Failed also for a time-out and for an HTTP status of 400 or more.
    virtual Result Fetch(const std::string& url, const Options& options, const Writer& writer,
        const Progress& progress) = 0;
};
