/*
 * Opens a map-set description as a mapped file and walks its chain of records from start to end,
 * checking each one and keeping pointers to two record bodies. The pointers lead into the mapping,
 * so they hold only until the next Open or Close.
 */
#include "garmin/img/TdbFile.h"

#include "garmin/img/ImgBytes.h"
#include "platform/files/PathBytes.h"

namespace {

constexpr std::uint8_t ProductRecord = 'P';
constexpr std::uint8_t OverviewRecord = 'B';
constexpr std::uint32_t MinProductLength = 10;
constexpr std::uint32_t MinOverviewLength = 27;

} // namespace

bool TdbFile::Open(const std::wstring& path)
{
    Close();
    if (!CMemMapFile::Open(WideToPath(path)))
        return false;
    data_ = reinterpret_cast<const std::uint8_t*>(Lock());
    size_ = GetSize();
    bool ok = data_ != nullptr && size_ >= 3;
    std::size_t pos = 0;
    while (ok && pos < size_) {
        // The head must end before the end of the file, the data at it.
        if (size_ - pos <= 3) {
            ok = false;
            break;
        }
        const std::uint8_t type = data_[pos];
        const std::uint32_t length = ReadU16(data_ + pos + 1);
        // The test above leaves more than 3 bytes, so this subtraction cannot wrap.
        if (length > size_ - pos - 3) {
            ok = false;
            break;
        }
        const std::uint8_t* body = data_ + pos + 3;
        if (type == ProductRecord) {
            // A short product record fails the file at any position, but only one at position 0 is
            // kept.
            if (length < MinProductLength)
                ok = false;
            else if (pos == 0)
                product_ = body;
        } else if (type == OverviewRecord) {
            if (length < MinOverviewLength)
                ok = false;
            else if (!overview_)
                overview_ = body;
        }
        // A first record with 10 data bytes puts the next one at 13.
        pos += 3 + length;
    }
    if (!ok || !product_ || !overview_) {
        Close();
        return false;
    }
    return true;
}

void TdbFile::Close()
{
    CMemMapFile::Close();
    data_ = nullptr;
    size_ = 0;
    overview_ = nullptr;
    product_ = nullptr;
}

std::uint64_t TdbFile::GetOverviewMapNumber() const
{
    // UINT64_MAX cannot equal a stored number, since those have 32 bits.
    return overview_ ? ReadU32(overview_) : UINT64_MAX;
}
