/*
 * Checks a server folder for a newer program, downloads the program and its decoder with their MD5
 * checks, and swaps them in. SetUp derives the local paths and URLs once, and the later steps only
 * read them; an empty decoder path turns the whole update into one of a single file. CheckVersion
 * stands alone, while InstallUpdate relies on the update files that a successful DownloadUpdate
 * leaves behind. Network access goes through the shared transfer object, one file after another on
 * the calling thread. Failures come back as result codes, which UpdateResultText turns into
 * messages.
 */
#include "services/update/Update.h"

#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "platform/files/PathBytes.h"
#include "platform/files/PathTitle.h"
#include "services/http/GeoServerBase.h"
#include "services/update/Md5.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Strips white space at both ends; text of nothing but white space becomes empty, since both loops
// stop where begin meets end.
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
    // stat follows links, so a link to a missing file counts as not there, as does a path that
    // cannot be looked up.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Copies a file over another, through a temporary file beside the target
// that gets the mode and is renamed over it.
bool CopyOver(const std::string& from, const std::string& to, mode_t mode)
{
    // Beside the target means on the same file system, where a rename replaces the target in one
    // step: readers find the old file or the complete new one. The name is fixed, so overwriting
    // takes care of a leftover.
    const std::string temporary = to + ".tmp-update";
    std::error_code error;
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error);
    // The mode is set before the rename, so the target never appears with the wrong one. On a
    // failure the target is still the old file and only the temporary one is removed.
    if (error || ::chmod(temporary.c_str(), mode) != 0 || ::rename(temporary.c_str(), to.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// One file of the update: its checksum and its bytes from the server, into
// its update file beside the file it replaces.
struct Download {
    std::string checksumUrl;
    std::string url;
    std::string path;
    // Collected raw from the reply, then trimmed before it is compared with the digest.
    std::string checksum;
    // Non-null means that this run opened, and so emptied, the update file; only such files are
    // closed and, after a failure, removed.
    FILE* file = nullptr;
    Md5 digest;
    // Both counts are those of the last progress call for this file, and 0 before its transfer
    // starts.
    std::uint64_t received = 0;
    std::uint64_t total = 0;
};

// A file put in place of another, the old one kept as the backup: by
// moving, else (a file that cannot be moved) by copying. On a failed replace
// after a move the old file is moved back. A new file may come where there
// was none when it is no program (a decoder missing beside an old program).
int PutInPlace(const std::string& target, const std::string& update, const std::string& backup, mode_t mode,
    bool mayBeNew)
{
    // Only one backup is kept: that of an earlier update goes, even if the steps below then fail.
    if (Exists(backup))
        ::unlink(backup.c_str());
    ::chmod(update.c_str(), mode);
    // With no old file there is nothing to back up, so the new one is just moved in and no backup
    // exists afterwards.
    if (mayBeNew && !Exists(target))
        return ::rename(update.c_str(), target.c_str()) == 0 ? Update::Success : Update::ReplaceFailed;
    // Linux lets a running program's file be renamed: the process keeps the old file under its new
    // name, and the path becomes free for the new one.
    if (::rename(target.c_str(), backup.c_str()) == 0) {
        if (::rename(update.c_str(), target.c_str()) == 0)
            return Update::Success;
        ::rename(backup.c_str(), target.c_str());
        return Update::ReplaceFailed;
    }
    // After this way of replacing, the update file still exists, whereas the move above uses it
    // up. TakeBack tells the two cases apart by that.
    if (!CopyOver(target, backup, mode))
        return Update::BackupFailed;
    return CopyOver(update, target, mode) ? Update::Success : Update::ReplaceFailed;
}

// Takes a file put in place back: the new one becomes the update file again
// and the backup (when there was an old one) the file.
void TakeBack(const std::string& target, const std::string& update, const std::string& backup)
{
    // A missing update file means it was moved onto the target, so it is moved back and can be
    // installed later. If it is still there, the target is only a copy of it, which the backup may
    // overwrite.
    if (!Exists(update))
        ::rename(target.c_str(), update.c_str());
    if (Exists(backup))
        ::rename(backup.c_str(), target.c_str());
}

// The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
// type that st_mode also holds. A file that cannot be looked up gets the other mode.
mode_t ModeOf(const std::string& path, mode_t otherwise)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : otherwise;
}

} // namespace

UpdateProgram UpdateProgram::Running()
{
    UpdateProgram program;
    program.versionBlock = GetProgramVersionBlock();
    std::error_code error;
    // On Linux this link names the file of the running process, however it was started. If it
    // cannot be read, both paths stay empty.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        program.path = PathToWide(self.string());
        program.decoderPath = PathToWide((self.parent_path() / decoder::ProgramName).string());
    }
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

// Everything derived is cleared first, so a null or empty base URL leaves an object that IsValid
// refuses rather than one with the paths of an earlier call. The proxy is not touched.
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
    decoderPath_.clear();
    decoderUpdatePath_.clear();
    decoderBackupPath_.clear();
    decoderChecksumUrl_.clear();
    decoderUrl_.clear();
    if (baseUrl == nullptr || *baseUrl == L'\0')
        return;
    std::wstring text;
    // Supplies the local version and the module name; the server's file names are built from that
    // name, not from the name of the local file.
    ReadVersionInfo(&program_.versionBlock, text, &localVersion_, nullptr, nullptr, &moduleName_);
    programPath_ = program_.path;
    GetPathFileTitle(programTitle_, programPath_);
    updatePath_ = programPath_ + L".update";
    backupPath_ = programPath_ + L".bak";
    baseUrl_ = baseUrl;
    // Makes sure a slash separates folder and file name, and must come before the URLs are put
    // together: with module name N, "x/up" becomes "x/up/" and then "x/up/N.md5".
    if (baseUrl_.back() != L'/')
        baseUrl_ += L'/';
    const std::string base = WideToAnsiString(baseUrl_);
    const std::string name = UrlEncode(moduleName_);
    versionUrl_ = base + name + ".version";
    historyUrl_ = base + name + ".history";
    checksumUrl_ = base + name + ".md5";
    programUrl_ = base + name;
    // Without a decoder its fields stay empty, which DownloadUpdate and InstallUpdate take as the
    // sign to handle the program alone.
    if (!program_.decoderPath.empty()) {
        decoderPath_ = program_.decoderPath;
        decoderUpdatePath_ = decoderPath_ + L".update";
        decoderBackupPath_ = decoderPath_ + L".bak";
        // The server knows the decoder by its bare file name: "/opt/a/D" gives "D", and a path
        // without a slash is used whole.
        const std::size_t slash = decoderPath_.find_last_of(L'/');
        const std::string decoderName =
            UrlEncode(slash == std::wstring::npos ? decoderPath_ : decoderPath_.substr(slash + 1));
        decoderChecksumUrl_ = base + decoderName + ".md5";
        decoderUrl_ = base + decoderName;
    }
}

// Starts from empty, so a null host removes the proxy and a null user leaves it without
// credentials.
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
    // Gives "user:password", the form libcurl expects, or the user alone when the password is null
    // or empty.
    if (password != nullptr && *password != L'\0')
        proxyCredentials_ += ":" + WideToAnsiString(password);
}

IUpdateTransfer::Options Update::TransferOptions(unsigned timeoutSeconds) const
{
    IUpdateTransfer::Options options;
    options.proxyHost = proxyHost_;
    // Credentials may be stored while the host is empty; they are handed on only with a proxy to
    // use them.
    if (!proxyHost_.empty())
        options.proxyCredentials = proxyCredentials_;
    options.timeoutSeconds = timeoutSeconds;
    return options;
}

bool Update::ParseRemoteVersion(const std::string& text, std::uint32_t& version)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Text after the fourth number, such as a line end, does no harm; with fewer than four numbers
    // version stays unchanged.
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
    // The time-out holds for each of the two transfers, so with 5 seconds the whole check can take
    // about 10.
    const IUpdateTransfer::Options options = TransferOptions(timeoutSeconds);
    auto fetchText = [&](const std::string& url, std::string& text) {
        // A reply past the size of any text reply fails like a broken one:
        // a server that never stops sending must not take all memory.
        const auto writer = [&text](const char* data, std::size_t size) {
            // Compares with the room left instead of adding first: text never grows past the
            // limit, so the subtraction cannot wrap.
            if (size > MaxTextReplyBytes - text.size())
                return false;
            text.append(data, size);
            return true;
        };
        // Left empty when there is no stop to ask.
        IUpdateTransfer::Progress progress;
        if (stop)
            progress = [&stop](std::uint64_t, std::uint64_t) { return !stop(); };
        return transfer_->Fetch(url, options, writer, progress) == IUpdateTransfer::Result::Done;
    };
    std::string reply;
    bool ok = false;
    if (fetchText(versionUrl_, reply)) {
        std::uint32_t version = 0;
        // Both the transfer and the parsing have to succeed before the caller's version is
        // written; otherwise it keeps its old value.
        ok = ParseRemoteVersion(reply, version);
        if (ok && remoteVersion)
            *remoteVersion = version;
    }
    // A stopped version transfer looks like a failed one in fetchText, so the stop is asked again
    // here to avoid starting the history transfer.
    if (stop && stop())
        return false;
    // The history is extra: it is fetched even when the version could not be read, and its failure
    // only leaves the text empty without changing the result.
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
    // The program, and the decoder beside it.
    std::vector<Download> downloads(decoderPath_.empty() ? 1 : 2);
    // Index 0 is the program and index 1, if present, the decoder; the loops below treat them
    // alike and in this order.
    downloads[0].checksumUrl = checksumUrl_;
    downloads[0].url = programUrl_;
    downloads[0].path = WideToPath(updatePath_);
    if (downloads.size() > 1) {
        downloads[1].checksumUrl = decoderChecksumUrl_;
        downloads[1].url = decoderUrl_;
        downloads[1].path = WideToPath(decoderUpdatePath_);
    }
    using Clock = std::chrono::steady_clock;
    // 0 is no stage, so the first report always gets through.
    int lastStage = 0;
    Clock::time_point lastCall;
    // The bytes of all files, the totals as far as their transfers told them.
    const auto received = [&downloads] {
        std::uint64_t sum = 0;
        for (const Download& download : downloads)
            sum += download.received;
        return sum;
    };
    // The sum grows when a later transfer tells its size. With the program complete at 100 bytes
    // and the decoder at 20 of 50, the progress goes from 100 of 100 to 120 of 150.
    const auto total = [&downloads] {
        std::uint64_t sum = 0;
        for (const Download& download : downloads)
            sum += download.total;
        return sum;
    };
    // At every change of stage, else at most every 100 ms.
    auto report = [&](int stage) {
        if (!progress)
            return true;
        const Clock::time_point now = Clock::now();
        // A call within 100 ms of the last in the same stage returns true without asking, so a
        // cancel takes effect at the next call that gets through.
        if (stage == lastStage && now - lastCall <= std::chrono::milliseconds(100))
            return true;
        lastStage = stage;
        lastCall = now;
        return progress(received(), total(), context);
    };
    // No time-out, since the duration depends on file size and line; the progress callback can
    // still end the transfers.
    const IUpdateTransfer::Options options = TransferOptions(0);
    int result = Success;
    // Runs once; a break leads to the clean-up after it. A break inside an inner for loop leaves
    // only that loop, which is why the result is tested again after each of them.
    do {
        if (!report(1)) {
            result = Cancelled;
            break;
        }
        // Both checksums come first, so a missing one ends the update before any local file is
        // touched.
        for (Download& download : downloads) {
            const auto checksumWriter = [&download](const char* data, std::size_t size) {
                download.checksum.append(data, size);
                // Bounds the memory a reply can take. A longer one is refused and ends as
                // TransferFailed.
                return download.checksum.size() <= 4096;
            };
            const auto fetched = transfer_->Fetch(download.checksumUrl, options, checksumWriter,
                [&](std::uint64_t, std::uint64_t) { return report(1); });
            if (fetched != IUpdateTransfer::Result::Done) {
                result = fetched == IUpdateTransfer::Result::Stopped ? Cancelled : TransferFailed;
                break;
            }
            download.checksum = Trimmed(download.checksum);
        }
        if (result != Success)
            break;
        for (Download& download : downloads) {
            // Opening both files before the large transfers shows early that the folder cannot be
            // written. The mode empties a leftover file, and its "e" closes the file in any
            // program started meanwhile.
            download.file = std::fopen(download.path.c_str(), "wbe");
            if (download.file == nullptr) {
                result = WriteFailed;
                break;
            }
        }
        if (result != Success)
            break;
        if (!report(2)) {
            result = Cancelled;
            break;
        }
        for (Download& download : downloads) {
            bool writeFailed = false;
            const auto writer = [&](const char* data, std::size_t size) {
                // The digest is taken from the received bytes, not read back from the file, so a
                // short write has to be noticed separately through writeFailed.
                const std::size_t written = std::fwrite(data, 1, size, download.file);
                download.digest.Update(data, size);
                writeFailed = written != size;
                return !writeFailed;
            };
            const auto fetched =
                transfer_->Fetch(download.url, options, writer, [&](std::uint64_t got, std::uint64_t all) {
                    // Stored before report, which sums the counts of all files and would otherwise
                    // pass on old ones.
                    download.received = got;
                    download.total = all;
                    return report(2);
                });
            if (fetched != IUpdateTransfer::Result::Done) {
                // A full disk stops the transfer through the writer: that is
                // no failed download.
                result = writeFailed                                   ? WriteFailed
                         : fetched == IUpdateTransfer::Result::Stopped ? Cancelled
                                                                       : TransferFailed;
                break;
            }
        }
        if (result != Success)
            break;
        if (!report(3)) {
            result = Cancelled;
            break;
        }
        for (Download& download : downloads) {
            // FinalHex uses up the digest, so it is called once for each file.
            const std::string hex = download.digest.FinalHex();
            // The length is compared first: an empty or longer checksum fails, and the comparison
            // then covers all 32 digits, in upper or lower case.
            if (download.checksum.size() != hex.size() ||
                ::strncasecmp(download.checksum.c_str(), hex.c_str(), hex.size()) != 0) {
                result = ChecksumError;
                break;
            }
        }
    } while (false);
    // fclose writes out what is still buffered, so a full disk may show only here and turns a
    // success into WriteFailed; an earlier error is kept. All files are closed before the loop
    // below removes them.
    for (Download& download : downloads)
        if (download.file != nullptr && std::fclose(download.file) != 0 && result == Success)
            result = WriteFailed;
    // Both files or none.
    for (Download& download : downloads)
        if (download.file != nullptr && result != Success)
            std::remove(download.path.c_str());
    return result;
}

int Update::InstallUpdate()
{
    if (!IsValid())
        return InternalError;
    const std::string program = WideToPath(programPath_);
    const std::string update = WideToPath(updatePath_);
    const std::string backup = WideToPath(backupPath_);
    const std::string decoderFile = WideToPath(decoderPath_);
    const std::string decoderUpdate = WideToPath(decoderUpdatePath_);
    const std::string decoderBackup = WideToPath(decoderBackupPath_);
    // A program without its decoder is not installed.
    if (!Exists(update) || (!decoderPath_.empty() && !Exists(decoderUpdate)))
        return NoUpdateFile;
    // The new files run like the old program.
    const mode_t mode = ModeOf(program, 0755);
    // The program goes first and must already exist: without an old file to move or copy, this
    // returns BackupFailed.
    const int result = PutInPlace(program, update, backup, mode, false);
    if (result != Success || decoderPath_.empty())
        return result;
    // The decoder keeps its own mode, or takes the program's when it is missing, in which case it
    // may be put in as a new file.
    const int decoderResult =
        PutInPlace(decoderFile, decoderUpdate, decoderBackup, ModeOf(decoderFile, mode), true);
    // The program is already replaced at this point, so it is taken back to match the old decoder.
    // The caller gets the decoder's code, not that of the way back.
    if (decoderResult != Success)
        TakeBack(program, update, backup);
    return decoderResult;
}

std::wstring UpdateResultText(int code)
{
    // Indexed by Update::Code, so the order has to follow that enum: 3 is ChecksumError and gives
    // the checksum text. A new code needs its text at the same position.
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
    // Guards the array access: with nine texts, -1 and 9 both give an empty string.
    if (code < 0 || code >= static_cast<int>(std::size(texts)))
        return {};
    return texts[code];
}
