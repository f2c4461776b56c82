#pragma once

#include "garmintools/maptools/TypImageConverter.h"
#include "platform/decoderclient/PictureChild.h"

#include <string>

// The TYP image importer's picture file, read by the image library in the
// picture decoder's process (PictureChild), as the map import reads its
// pictures. The header is read first: a picture too large to be converted
// (beyond TypImageConverter::MaxSize) comes with its sides alone and its
// pixels are never decoded; a smaller one is decoded, more than 8 bits a
// pixel as 24 (so an alpha channel is dropped), 9 to 23 bits as 256 colours.
struct TypPictureFile {
    DecodeResult result = DecodeResult::Failed;
    DecodeDetail detail;
    PictureHeader header; // the format the decoder found, by content and taken
    TypPicture picture;   // its sides; its pixels when it is within MaxSize

    // Reads the file (UTF-8 path); from any thread. cancel, when given, may
    // end the read at once from another thread.
    static TypPictureFile Read(const std::string& path, const DecodeCancel* cancel = nullptr);
    // Reads a picture's bytes (another program's, from the clipboard) in
    // the picture decoder's process, handed to it in a memory file; name
    // stands for a file's name, whose extension gives the format when the
    // content tells none. They are read as a window draws them, as the
    // clipboard's pictures always were: palette pictures keep their palette,
    // others become 32-bit values with their alpha. A picture that claims
    // more than MaxSize comes with its sides alone, refused from its claim
    // before a pixel is decoded (result Ok).
    static TypPictureFile ReadBytes(const std::string& bytes, const std::string& name,
                                    const DecodeCancel* cancel = nullptr);

    // What From File shows: the import line and the converted texts (or the
    // converter's error); for a picture that could not be loaded the error
    // line and, on the next line, why (as the map import words it); nothing
    // for a read that was cancelled.
    std::wstring Report(const std::wstring& path) const;
    // The error line alone, for a read that ended without telling why.
    static std::wstring LoadError(const std::wstring& path);
    // Why a read failed, as the map import words it; empty when the content
    // is of no format the image library knows (or for Ok and Cancelled).
    std::wstring Cause() const;
};
