#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>

// The file a path finally names: symbolic links are followed (relative ones
// from the folder of the link) until a path that is no link, a missing file
// included. False (with ELOOP) when the links loop or cannot be read.
bool FollowLinks(const std::string& path, std::string& current);

// Saves a file so that a failure never harms the file it replaces: the text
// goes to a temporary file in the target's folder, which is renamed over the
// target only when everything was written and its data synced to the disk
// (so that after a crash the target is either the old or the whole new
// file). Until Commit succeeds the target stays as it was; a discarded or
// failed save removes the temporary file. A target that is a symbolic link
// stays one: the save replaces the file the link points to (a missing one is
// created), in that file's folder.
class AtomicFile {
public:
    AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Discards an uncommitted save.
    ~AtomicFile();

    // Creates the temporary file next to the target (UTF-8 path). A new file
    // gets the mode (less the umask); a file that replaces another keeps the
    // permission bits of the one it replaces. False when the temporary file
    // cannot be created, or when the path names something other than a
    // regular file (EISDIR for a folder, EINVAL for a pipe or device). The
    // cached pages of a large file it replaces are let go, so that the new
    // text takes them over; the file itself stays as it is.
    bool Open(const std::string& path, mode_t mode = 0666);

    // True when a save could replace the existing regular file at the path
    // (links followed): the file is writable and its folder takes the
    // temporary file (tried by making one and removing it again). When it
    // cannot, error (when given) gets the errno of the check that failed
    // (ENOENT: there is no file).
    static bool CanReplace(const std::string& path, int* error = nullptr);

    // The stream into the temporary file. Write errors set its badbit.
    std::ostream& Stream();

    // Flushes, syncs and closes the temporary file, renames it over the
    // target and syncs the folder (one sync each, whatever the size). False (the temporary file removed, the target untouched) when
    // the stream has failed or any of these steps fails.
    bool Commit();

    // Closes and removes the temporary file; the target stays untouched.
    void Discard();

    bool IsOpen() const;
    const std::string& GetTempPath() const { return tempPath_; }
    // errno of the last failing step (a write that failed before a Discard
    // included); 0 when none failed.
    int GetLastErrno() const { return lastErrno_; }

private:
    // Open, or with saving false the trial of CanReplace, which leaves the
    // target's cached pages alone.
    bool OpenTemporary(const std::string& path, mode_t mode, bool saving);

    class FdBuffer;

    std::unique_ptr<FdBuffer> buffer_;
    std::ostream stream_;
    std::string path_;
    std::string tempPath_;
    int lastErrno_ = 0;
};
