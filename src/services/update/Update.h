#pragma once

#include "geo/base/ProgramInfo.h"
#include "services/update/UpdateTransfer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The running program as the update sees it. Tests give their own, so that
// no test replaces its own binary.
struct UpdateProgram {
    VersionBlock versionBlock;  // "ProductVersion" and "OriginalFilename"
    std::wstring path;          // the program file
    // The picture decoder beside it, which answers only a program of its own
    // build and is therefore updated with it; empty for a program alone.
    std::wstring decoderPath;

    // The program that runs: its compiled-in version block, its file and
    // the decoder beside it.
    static UpdateProgram Running();
};

// Told the bytes received and expected of the program file; false stops the
// download.
using UpdateProgressCallback = bool (*)(std::uint64_t received, std::uint64_t total, void* context);

// The exchange with the update server: a folder (the base URL) holding
// N.version, N.history, N.md5 and N for the program's module name N, and
// D.md5 and D for the file name D of its picture decoder. Checks the newest
// version, downloads the program file beside the running one (".update")
// with its MD5 check, and the decoder beside the decoder the same way, and
// puts both in place together, keeping the old files as ".bak": a program
// and a decoder of different builds do not work together, so neither is
// installed without the other.
class Update {
public:
    // Result codes of DownloadUpdate and InstallUpdate.
    enum Code {
        Success = 0,
        Cancelled = 1,
        TransferFailed = 2,
        ChecksumError = 3,
        WriteFailed = 4,
        InternalError = 5,
        NoUpdateFile = 6,
        BackupFailed = 7,
        ReplaceFailed = 8,
    };

    // Any text may be null. The transfer is kept for the object's life.
    Update(const wchar_t* baseUrl, const wchar_t* proxyHost, const wchar_t* proxyUser, const wchar_t* proxyPassword,
        std::shared_ptr<IUpdateTransfer> transfer, const UpdateProgram& program = UpdateProgram::Running());
    virtual ~Update();

    void SetUp(const wchar_t* baseUrl);
    void SetProxy(const wchar_t* host, const wchar_t* user, const wchar_t* password);
    bool IsValid() const { return !programTitle_.empty() && !baseUrl_.empty(); }

    // True when the version file came and began with four numbers; the
    // remote version packs the first, second and fourth. The stop is asked
    // while the transfers wait; true ends the check, which then fails.
    bool CheckVersion(unsigned timeoutSeconds, std::uint32_t* remoteVersion, std::wstring* history,
        const std::function<bool()>& stop = {});
    // 0 to 5. Only from an HTTPS base URL.
    int DownloadUpdate(UpdateProgressCallback progress, void* context);
    // 0, 5, 6, 7 or 8.
    int InstallUpdate();

    std::uint32_t GetLocalVersion() const { return localVersion_; }
    const std::wstring& GetBaseUrl() const { return baseUrl_; }
    const std::wstring& GetUpdatePath() const { return updatePath_; }
    const std::wstring& GetBackupPath() const { return backupPath_; }
    const std::string& GetVersionUrl() const { return versionUrl_; }
    const std::string& GetHistoryUrl() const { return historyUrl_; }
    const std::string& GetChecksumUrl() const { return checksumUrl_; }
    const std::string& GetProgramUrl() const { return programUrl_; }
    // The decoder's, empty for a program alone.
    const std::wstring& GetDecoderUpdatePath() const { return decoderUpdatePath_; }
    const std::string& GetDecoderChecksumUrl() const { return decoderChecksumUrl_; }
    const std::string& GetDecoderUrl() const { return decoderUrl_; }
    const std::string& GetProxyHost() const { return proxyHost_; }
    const std::string& GetProxyCredentials() const { return proxyCredentials_; }

    // The packed version of "a.b.c.d" (a, b and d), or false.
    static bool ParseRemoteVersion(const std::string& text, std::uint32_t& version);

private:
    IUpdateTransfer::Options TransferOptions(unsigned timeoutSeconds) const;

    std::shared_ptr<IUpdateTransfer> transfer_;
    UpdateProgram program_;
    std::wstring moduleName_;
    std::wstring programTitle_;
    std::wstring programPath_;
    std::wstring updatePath_;
    std::wstring backupPath_;
    std::uint32_t localVersion_ = 0;
    std::wstring baseUrl_;
    std::string proxyHost_;
    std::string proxyCredentials_;
    std::string versionUrl_;
    std::string historyUrl_;
    std::string checksumUrl_;
    std::string programUrl_;
    std::wstring decoderPath_;
    std::wstring decoderUpdatePath_;
    std::wstring decoderBackupPath_;
    std::string decoderChecksumUrl_;
    std::string decoderUrl_;
};

// The message of a result code; empty for codes without one.
std::wstring UpdateResultText(int code);
