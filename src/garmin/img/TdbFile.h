#pragma once

#include "platform/memory/MemMapFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The map-set description of a map folder ("*.tdb"): records of a type byte,
// a 16-bit length and that many bytes. It opens only when every record lies
// inside the file, the first one is a product record ('P', 10 bytes or more)
// and an overview-map record ('B', 27 bytes or more) is present.
class TdbFile : public CMemMapFile {
public:
    TdbFile() = default;
    ~TdbFile() override { Close(); }

    bool Open(const std::wstring& path);
    void Close();

    // The number of the overview map; all bits set without one.
    std::uint64_t GetOverviewMapNumber() const;
    // The data bytes of the product record, or null.
    const std::uint8_t* GetProductRecord() const { return product_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    const std::uint8_t* overview_ = nullptr;  // data bytes of the first 'B' record
    const std::uint8_t* product_ = nullptr;   // data bytes of the 'P' record
};
