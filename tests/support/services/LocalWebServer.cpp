/*
 * Runs a Python web server as a child process and talks to it through files in a temporary folder.
 * The constructor writes the routes, spawns the script with pipes on its standard input and
 * output, and reads one line back for the port. Changing routes rewrites the whole routes file,
 * and requests are found by parsing the log afresh. Both files hold one record a line with fields
 * split by tabs, so bodies and headers travel as hex. The child is told to end by closing its
 * input pipe.
 */
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The loop variable is unsigned because a plain char of 0xE9 may be negative and would index
    // outside the digits; here it gives "e9".
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The inverse of Hex: "0d0a" becomes CR and LF. A lone last digit is dropped, and std::stoi throws
// where a pair holds no number.
std::string Unhex(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

std::string SupportDir()
{
    return KV_TEST_SERVICES_DIR;
}

} // namespace

std::string LocalWebServer::Request::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size()
            && std::equal(key.begin(), key.end(), name.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a))
                                                   == std::tolower(static_cast<unsigned char>(b)); }))
            return value;
    }
    return {};
}

std::string LocalWebServer::CertificatePath()
{
    return SupportDir() + "/cert/localhost.pem";
}

// Each failure returns early with the members set so far, and the destructor tests each of them
// before it cleans up.
LocalWebServer::LocalWebServer(Scheme scheme) : m_scheme(scheme)
{
    char pattern[] = "/tmp/kv_web_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "no folder for the web server: " << std::strerror(errno);
        return;
    }
    m_dir = pattern;
    WriteRoutes();

    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        ADD_FAILURE() << "no pipe for the web server";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // The child must not keep the write end of its own input, or closing m_stdin would not bring
    // it to end of file.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    const std::string script = SupportDir() + "/local_web_server.py";
    const std::string routes = m_dir + "/routes";
    const std::string log = m_dir + "/log";
    const std::string cert = CertificatePath();
    const std::string key = SupportDir() + "/cert/localhost.key";
    std::vector<std::string> args = {KV_PYTHON, script, "--routes", routes, "--log", log};
    if (scheme == Https) {
        args.insert(args.end(), {"--tls", cert, key});
    }
    // The pointers lead into the strings of args, which therefore must not change until the spawn
    // is done; a null ends the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the child's ends closed here, the read below meets end of file if the child dies before
    // it prints a line, instead of waiting forever.
    close(toChild[0]);
    close(fromChild[1]);
    m_stdin = toChild[1];
    if (spawned != 0) {
        close(fromChild[0]);
        ADD_FAILURE() << "cannot start " << script << ": " << std::strerror(spawned);
        return;
    }
    m_pid = pid;
    // The first line tells the port.
    std::string line;
    char c = 0;
    while (read(fromChild[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(fromChild[0]);
    // "PORT 8080" gives 8080; a first line without that prefix leaves m_port at 0 and fails the
    // test.
    if (line.rfind("PORT ", 0) == 0)
        m_port = std::atoi(line.c_str() + 5);
    if (m_port <= 0)
        ADD_FAILURE() << "the web server did not start: '" << line << "'";
}

LocalWebServer::~LocalWebServer()
{
    if (m_stdin >= 0)
        close(m_stdin); // the server ends when its input closes
    // The wait comes after the close, as a server still waiting for input would not end, and
    // before the folder goes, as the server may be writing its log there.
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

std::string LocalWebServer::BaseUrl() const
{
    return std::string(m_scheme == Https ? "https" : "http") + "://" + HostPort() + "/";
}

std::string LocalWebServer::HostPort() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void LocalWebServer::Route(const std::string& target, const Reply& reply)
{
    m_routes.emplace_back(target, reply);
    WriteRoutes();
}

void LocalWebServer::ClearRoutes()
{
    m_routes.clear();
    WriteRoutes();
}

// Each route becomes nine fields: "/a" answered with the body "1\n" and defaults is 2f61, 200,
// 310a, empty, 0, 0, 0, empty, 1.
void LocalWebServer::WriteRoutes() const
{
    // Without a folder the paths below would point into the root.
    if (m_dir.empty())
        return;
    std::ostringstream text;
    for (const auto& [target, reply] : m_routes) {
        std::string headers;
        for (const std::string& h : reply.headers)
            headers += (headers.empty() ? "" : "\r\n") + h;
        text << Hex(target) << '\t' << reply.status << '\t' << Hex(reply.body) << '\t' << Hex(headers) << '\t'
             << reply.delayMs << '\t' << reply.chunkSize << '\t' << reply.chunkDelayMs << '\t' << Hex(reply.redirect)
             << '\t' << reply.repeat << '\n';
    }
    // Written whole and renamed, so the server never reads half a file.
    const std::string temp = m_dir + "/routes.tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text.str();
    }
    std::rename(temp.c_str(), (m_dir + "/routes").c_str());
}

std::vector<LocalWebServer::Request> LocalWebServer::Requests() const
{
    std::vector<Request> requests;
    std::ifstream in(m_dir + "/log", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Lines with fewer than four fields, such as an empty one, are skipped; a start time that
        // does not parse stays 0.
        if (fields.size() < 4)
            continue;
        Request request;
        std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), request.startMs);
        request.method = fields[1];
        request.target = fields[2];
        const std::string headers = Unhex(fields[3]);
        std::size_t pos = 0;
        while (pos < headers.size()) {
            std::size_t end = headers.find("\r\n", pos);
            if (end == std::string::npos)
                end = headers.size();
            const std::string h = headers.substr(pos, end - pos);
            const std::size_t colon = h.find(':');
            // The first colon splits, so "Host: a:80" gives Host and "a:80". A line without one is
            // dropped, and a repeated name keeps its last value.
            if (colon != std::string::npos) {
                std::size_t v = colon + 1;
                while (v < h.size() && h[v] == ' ')
                    ++v;
                request.headers[h.substr(0, colon)] = h.substr(v);
            }
            pos = end + 2;
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

void LocalWebServer::ClearRequests()
{
    std::ofstream(m_dir + "/log", std::ios::binary | std::ios::trunc);
}
