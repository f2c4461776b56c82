#include "services/update/Update.h"

#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "platform/core/PathBytes.h"
#include "platform/core/PathTitle.h"
#include "services/http/GeoServerBase.h"
#include "services/update/Md5.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Copies a file over another, through a temporary file beside the target
// that gets the mode and is renamed over it.
bool CopyOver(const std::string& from, const std::string& to, mode_t mode)
{
    const std::string temporary = to + ".tmp-update";
    std::error_code error;
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (error || ::chmod(temporary.c_str(), mode) != 0 || ::rename(temporary.c_str(), to.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

UpdateProgram UpdateProgram::Running()
{
    UpdateProgram program;
    program.versionBlock = GetProgramVersionBlock();
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        program.path = PathToWide(self.string());
    return program;
}

Update::Update(const wchar_t* baseUrl, const wchar_t* proxyHost, const wchar_t* proxyUser,
    const wchar_t* proxyPassword, std::shared_ptr<IUpdateTransfer> transfer, const UpdateProgram& program)
    : transfer_(std::move(transfer)), program_(program)
{
    SetUp(baseUrl);
    SetProxy(proxyHost, proxyUser, proxyPassword);
}

Update::~Update() = default;

void Update::SetUp(const wchar_t* baseUrl)
{
    moduleName_.clear();
    programTitle_.clear();
    programPath_.clear();
    updatePath_.clear();
    backupPath_.clear();
    localVersion_ = 0;
    baseUrl_.clear();
    versionUrl_.clear();
    historyUrl_.clear();
    checksumUrl_.clear();
    programUrl_.clear();
    if (baseUrl == nullptr || *baseUrl == L'\0')
        return;
    std::wstring text;
    ReadVersionInfo(&program_.versionBlock, text, &localVersion_, nullptr, nullptr, &moduleName_);
    programPath_ = program_.path;
    GetPathFileTitle(programTitle_, programPath_);
    updatePath_ = programPath_ + L".update";
    backupPath_ = programPath_ + L".bak";
    baseUrl_ = baseUrl;
    if (baseUrl_.back() != L'/')
        baseUrl_ += L'/';
    const std::string base = WideToAnsiString(baseUrl_);
    const std::string name = UrlEncode(moduleName_);
    versionUrl_ = base + name + ".version";
    historyUrl_ = base + name + ".history";
    checksumUrl_ = base + name + ".md5";
    programUrl_ = base + name;
}

void Update::SetProxy(const wchar_t* host, const wchar_t* user, const wchar_t* password)
{
    proxyHost_.clear();
    proxyCredentials_.clear();
    if (host == nullptr)
        return;
    proxyHost_ = WideToAnsiString(host);
    if (user == nullptr)
        return;
    proxyCredentials_ = WideToAnsiString(user);
    if (password != nullptr && *password != L'\0')
        proxyCredentials_ += ":" + WideToAnsiString(password);
}

IUpdateTransfer::Options Update::TransferOptions(unsigned timeoutSeconds) const
{
    IUpdateTransfer::Options options;
    options.proxyHost = proxyHost_;
    if (!proxyHost_.empty())
        options.proxyCredentials = proxyCredentials_;
    options.timeoutSeconds = timeoutSeconds;
    return options;
}

bool Update::ParseRemoteVersion(const std::string& text, std::uint32_t& version)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4)
        return false;
    version = (a & 0xFFu) << 24 | (b & 0xFFu) << 16 | (d & 0xFFFFu);
    return true;
}

bool Update::CheckVersion(unsigned timeoutSeconds, std::uint32_t* remoteVersion, std::wstring* history,
    const std::function<bool()>& stop)
{
    if (history)
        history->clear();
    if (!IsValid() || !transfer_)
        return false;
    const IUpdateTransfer::Options options = TransferOptions(timeoutSeconds);
    auto fetchText = [&](const std::string& url, std::string& text) {
        // A reply past the size of any text reply fails like a broken one:
        // a server that never stops sending must not take all memory.
        const auto writer = [&text](const char* data, std::size_t size) {
            if (size > MaxTextReplyBytes - text.size())
                return false;
            text.append(data, size);
            return true;
        };
        IUpdateTransfer::Progress progress;
        if (stop)
            progress = [&stop](std::uint64_t, std::uint64_t) { return !stop(); };
        return transfer_->Fetch(url, options, writer, progress) == IUpdateTransfer::Result::Done;
    };
    std::string reply;
    bool ok = false;
    if (fetchText(versionUrl_, reply)) {
        std::uint32_t version = 0;
        ok = ParseRemoteVersion(reply, version);
        if (ok && remoteVersion)
            *remoteVersion = version;
    }
    if (stop && stop())
        return false;
    if (history) {
        std::string text;
        if (fetchText(historyUrl_, text))
            AnsiToWide(text, *history);
    }
    return ok;
}

int Update::DownloadUpdate(UpdateProgressCallback progress, void* context)
{
    if (!IsValid() || !transfer_)
        return InternalError;
    // The program and its checksum come only over HTTPS.
    if (baseUrl_.size() < 8 || ::strncasecmp(WideToAnsiString(baseUrl_.substr(0, 8)).c_str(), "https://", 8) != 0)
        return InternalError;
    using Clock = std::chrono::steady_clock;
    int lastStage = 0;
    Clock::time_point lastCall;
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    // At every change of stage, else at most every 100 ms.
    auto report = [&](int stage) {
        if (!progress)
            return true;
        const Clock::time_point now = Clock::now();
        if (stage == lastStage && now - lastCall <= std::chrono::milliseconds(100))
            return true;
        lastStage = stage;
        lastCall = now;
        return progress(received, total, context);
    };
    const IUpdateTransfer::Options options = TransferOptions(0);
    const std::string updatePath = WideToPath(updatePath_);
    int result = Success;
    FILE* file = nullptr;
    Md5 digest;
    std::string checksum;
    do {
        if (!report(1)) {
            result = Cancelled;
            break;
        }
        const auto checksumWriter = [&checksum](const char* data, std::size_t size) {
            checksum.append(data, size);
            return checksum.size() <= 4096;
        };
        auto fetched = transfer_->Fetch(checksumUrl_, options, checksumWriter,
            [&](std::uint64_t, std::uint64_t) { return report(1); });
        if (fetched != IUpdateTransfer::Result::Done) {
            result = fetched == IUpdateTransfer::Result::Stopped ? Cancelled : TransferFailed;
            break;
        }
        file = std::fopen(updatePath.c_str(), "wb");
        if (file == nullptr) {
            result = WriteFailed;
            break;
        }
        checksum = Trimmed(checksum);
        if (!report(2)) {
            result = Cancelled;
            break;
        }
        bool writeFailed = false;
        const auto programWriter = [&](const char* data, std::size_t size) {
            const std::size_t written = std::fwrite(data, 1, size, file);
            digest.Update(data, size);
            writeFailed = written != size;
            return !writeFailed;
        };
        fetched = transfer_->Fetch(programUrl_, options, programWriter, [&](std::uint64_t got, std::uint64_t all) {
            received = got;
            total = all;
            return report(2);
        });
        if (fetched != IUpdateTransfer::Result::Done) {
            // A full disk stops the transfer through the writer: that is no
            // failed download.
            result = writeFailed                                   ? WriteFailed
                     : fetched == IUpdateTransfer::Result::Stopped ? Cancelled
                                                                   : TransferFailed;
            break;
        }
        if (!report(3)) {
            result = Cancelled;
            break;
        }
        const std::string hex = digest.FinalHex();
        if (checksum.size() != hex.size() || ::strncasecmp(checksum.c_str(), hex.c_str(), hex.size()) != 0)
            result = ChecksumError;
    } while (false);
    if (file != nullptr && std::fclose(file) != 0 && result == Success)
        result = WriteFailed;
    if (file != nullptr && result != Success)
        std::remove(updatePath.c_str());
    return result;
}

int Update::InstallUpdate()
{
    if (!IsValid())
        return InternalError;
    const std::string program = WideToPath(programPath_);
    const std::string update = WideToPath(updatePath_);
    const std::string backup = WideToPath(backupPath_);
    if (!Exists(update))
        return NoUpdateFile;
    if (Exists(backup))
        ::unlink(backup.c_str());
    // The new file runs like the old one.
    struct stat info {};
    const mode_t mode = ::stat(program.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0755;
    ::chmod(update.c_str(), mode);
    if (::rename(program.c_str(), backup.c_str()) == 0) {
        if (::rename(update.c_str(), program.c_str()) == 0)
            return Success;
        ::rename(backup.c_str(), program.c_str());
        return ReplaceFailed;
    }
    if (!CopyOver(program, backup, mode))
        return BackupFailed;
    return CopyOver(update, program, mode) ? Success : ReplaceFailed;
}

std::wstring UpdateResultText(int code)
{
    static const wchar_t* const texts[] = {
        L"Process finished successfully.",
        L"Process canceled by user request.",
        L"Process failed to download the update.",
        L"Process failed due to a checksum error.",
        L"Process failed due to write to file.",
        L"Process failed due to an internal error.",
        L"Process failed due to missing update file.",
        L"Process failed to backup the current version.",
        L"Process failed to update the current version.",
    };
    if (code < 0 || code >= static_cast<int>(std::size(texts)))
        return {};
    return texts[code];
}
