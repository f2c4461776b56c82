#pragma once

#include "platform/decoder/PlainReaders.h"
#include "platform/decoderprotocol/DecoderProtocol.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The decoder's work on one picture file: the only place where the image
// library reads bytes from outside. It tells the format by the content (else
// by the name), strips the metadata the library would walk on its own (a
// JPEG's segments, a PNG's ancillary chunks), checks the size the header
// claims and a JPEG's scans before any pixel is decoded, bounds its memory
// by the claim, and only then loads. Its answers go out as DecoderRecords.
class PictureDecoder {
public:
    // The whole file and its name; the records go to the descriptor out.
    // memoryLimit is the memory the process was given, 0 for the allowance
    // of the picture's pixels.
    PictureDecoder(std::vector<std::uint8_t> file, std::string name, int out, std::uint64_t memoryLimit);

    // The format and header ("header" request).
    void ReadHeader();
    // What the rows of a picture are.
    enum class Rows {
        MapImport, // as the map import takes them ("picture" request)
        Window,    // as a window draws them, alpha kept ("image" request)
    };
    // The pixels, written to the memory file the go-ahead brings. Once the
    // size is claimed (or said to be told only by decoding), nothing is
    // decoded before the go-ahead comes on the descriptor goAhead; without
    // it the process ends. -1 decodes without waiting, and without a file
    // to hand the rows over in.
    void ReadPicture(int goAhead, Rows rows = Rows::MapImport);

    // Says which build this decoder is (the hello that starts every answer).
    static void SayHello(int out, const char* build = decoder::Build);

    // Bounds the memory this process may take: the bytes more than it has
    // at the first call, from now on, and never more than atMost more (the
    // first call's bound stays, a later call may lower it). Under
    // AddressSanitizer, whose reservations of address space rule such a
    // bound out, the starting program set the sanitizer's own bounds
    // instead.
    static void LimitMemory(std::uint64_t bytes, std::uint64_t atMost);
    // Opens what LimitMemory reads of the process and keeps it open: the
    // decoder's sandbox (DecoderSandbox.h) forbids opening files.
    static void OpenMemoryFigures();

    // Who reads the pictures and their headers: plain JPEGs and PNGs their
    // plain readers (PlainReaders.h) and all others the library, as the
    // program has it; for tests, which compare the two, the library alone
    // or the plain readers alone (what they leave is refused).
    enum class Readers { PlainFirst, LibraryOnly, PlainOnly };
    static void UseReaders(Readers readers);

    // For the test build that plants faults: what it does to the claim
    // before it is sent, and to the memory file as it comes.
    static void SetHooks(std::function<void(decoder::Record& claim)> claim,
                         std::function<void(int memoryFile)> goAhead);

private:
    // The format and the size checks; false when a refusal was sent.
    bool Prepare();
    // Sends the claim of the sides and the bits a pixel of the rows, bounds
    // the memory by it and waits for the go-ahead, where one is awaited.
    void Claim(std::uint32_t width, std::uint32_t height, std::uint32_t bpp);
    // Waits for the go-ahead and takes the memory file it brings, where one
    // is awaited.
    void AwaitGoAhead();
    void Send(const decoder::Record& record, const void* extra = nullptr, std::size_t extraBytes = 0);
    // A refusal, with the bytes the library reads once they are known;
    // TooLarge and TooMuchWork give the sides claimed, where they are known,
    // and TooMuchWork the scans counted.
    void Refuse(decoder::Refusal refusal, std::uint32_t width = 0, std::uint32_t height = 0,
                std::uint32_t scans = 0);
    // Hands the rows over in the memory file (where they lie, or copied
    // there) and sends the picture; palette holds 2^bpp entries up to 8
    // bits a pixel. The size was checked: a plain picture's is its
    // header's, checked in Prepare.
    void SendPicture(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height,
                     std::uint32_t bpp, std::uint32_t pitch, const std::vector<std::uint8_t>& palette);

    std::vector<std::uint8_t> file_;
    std::string name_;
    int out_;
    std::uint64_t memoryLimit_;
    int format_ = -1;
    int goAhead_ = -1;                // where the go-ahead comes from; -1 when none is awaited
    int memoryFile_ = -1;             // the memory file the go-ahead brought
    Rows rows_ = Rows::MapImport;
    std::vector<std::uint8_t> bytes_; // what the library reads
    std::uint64_t kept_ = 0;          // its size: the file's without the metadata
    std::uint64_t budget_ = 0;        // the most pixels the bytes the library reads may hold
    decoder::Record claim_;           // the claim sent; its sides 0 while there is none
    decoder::Record header_;          // the header loaded without pixels, when there is one
    bool haveHeader_ = false;
    PlainReaders plainReaders_; // none when the library reads alone
};
