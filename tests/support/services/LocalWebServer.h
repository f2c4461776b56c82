#pragma once

#include <map>
#include <string>
#include <vector>

// A web server on 127.0.0.1 for the tests of web clients: the test starts
// one (a Python process running local_web_server.py beside this file), tells
// it what to answer, points the client at BaseUrl() and reads afterwards
// which requests came in. Nothing the tests send leaves the machine.
//
//     LocalWebServer server;                       // or LocalWebServer(LocalWebServer::Https)
//     server.Route("/srtm3?lat=47.5*", LocalWebServer::Reply().Body("1234\n"));
//     client.SetBase(server.BaseUrl());           // "http://127.0.0.1:<port>/"
//     ... request ...
//     EXPECT_EQ(server.Requests().size(), 1u);
//
// It can answer any status (404, 429, 200 with HTML), wait before answering,
// redirect, send bodies in pieces of a few bytes with pauses between them
// (1-byte chunks, throttled bodies), speak HTTPS with the committed
// self-signed certificate for 127.0.0.1 (CertificatePath(), for a client's
// certificate file setting), and act as an HTTP proxy: a request in absolute
// form is logged as sent and answered from the routes by its path.
class LocalWebServer {
public:
    enum Scheme { Http, Https };

    // One answer.
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::string> headers; // "Name: value"
        int delayMs = 0;                  // before the status line
        int chunkSize = 0;                // > 0: the body in pieces of this size
        int chunkDelayMs = 0;             // between the pieces
        std::string redirect;             // Location (the status becomes 301 unless 3xx)
        std::size_t repeat = 1;           // the body sent this many times over

        // Chained setters: Reply().Status(429), Reply().Body("1234\n").Delay(3000).
        Reply& Status(int value) { status = value; return *this; }
        Reply& Body(std::string value) { body = std::move(value); return *this; }
        Reply& Header(std::string line) { headers.push_back(std::move(line)); return *this; }
        Reply& Delay(int ms) { delayMs = ms; return *this; }
        Reply& Chunks(int size, int delayBetweenMs) { chunkSize = size; chunkDelayMs = delayBetweenMs; return *this; }
        Reply& Repeat(std::size_t times) { repeat = times; return *this; }
        Reply& RedirectTo(std::string location) { status = 302; redirect = std::move(location); return *this; }
    };

    // One request as it arrived.
    struct Request {
        double startMs = 0;  // monotonic, when its request line arrived
        std::string method;
        std::string target;  // as sent: "/path?query", or absolute through a proxy
        std::map<std::string, std::string> headers; // names as sent
        std::string Header(const std::string& name) const; // any letter case; empty when missing
    };

    // Starts the server; fails the running test (and Port() is 0) when it cannot.
    explicit LocalWebServer(Scheme scheme = Http);
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>/" or "https://127.0.0.1:<port>/".
    std::string BaseUrl() const;
    // "127.0.0.1:<port>", for a proxy setting.
    std::string HostPort() const;

    // Answers requests whose target is exactly target, or starts with it when
    // it ends in "*" ("*" alone: every request). Earlier routes win; routes
    // may be added while the server runs. Unrouted requests get 404.
    void Route(const std::string& target, const Reply& reply);
    void ClearRoutes();

    // The requests so far, in the order they arrived.
    std::vector<Request> Requests() const;
    void ClearRequests();

    // The self-signed certificate (PEM) the HTTPS server presents.
    static std::string CertificatePath();

private:
    void WriteRoutes() const;

    std::string m_dir;
    std::vector<std::pair<std::string, Reply>> m_routes;
    int m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    Scheme m_scheme;
};
