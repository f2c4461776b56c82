#pragma once

#include "platform/files/FileHelpers.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// A tile file written under a temporary name beside its target and renamed
// over it only by Replace, so that a map that fails or is stopped leaves an
// older tile file as it was. Without Replace the temporary file is removed.
class TempTileFile {
public:
    // target: UTF-8 path of the tile file to be replaced.
    explicit TempTileFile(const std::string& target);
    TempTileFile(const TempTileFile&) = delete;
    TempTileFile& operator=(const TempTileFile&) = delete;
    ~TempTileFile();

    // The open file, or -1 when it could not be created.
    int Fd() const { return fd_; }
    // Syncs, closes and renames the file over the target.
    bool Replace();
    // Syncs and closes the file, leaving it under its temporary name.
    bool Sync();
    // Renames the synced file over the target with renameFile.
    bool Rename(int (*renameFile)(const char* from, const char* to) = &std::rename);
    const std::string& Target() const { return target_; }

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
};

// How ReplaceSheetPair ended.
enum class SheetPairResult { Replaced, HeaderFailed, TilesFailed };

// The file system calls ReplaceSheetPair puts the pair in place with; tests
// put in failing ones.
struct SheetPairCalls {
    int (*link)(const char* from, const char* to) = &::link;
    int (*rename)(const char* from, const char* to) = &std::rename;
};

// Puts a header and its tile file in place as a pair. Both are synced before
// either is renamed, so that a full or failing disk is found while the old
// pair stands. The header goes first, its predecessor kept under a second
// name until the tiles are in place: tiles that cannot be put in place bring
// the old header back. The second name is a hard link, or a copy where the
// file system has no links; without either nothing is replaced. On failure
// both targets are as they were.
SheetPairResult ReplaceSheetPair(TempTileFile& header, TempTileFile& tiles, const SheetPairCalls& calls = {});
