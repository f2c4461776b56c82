#pragma once

#include <cstdint>
#include <string>

#include "fit/decode/FitListeners.h"

// The values of file_id.type that the import reads.
inline constexpr std::uint8_t FitFileActivity = 4;
inline constexpr std::uint8_t FitFileCourse = 6;

// The file types of a FIT file (of each file, when several are stored one
// after another), as its file_id messages give them.
class FitFileTypes : public fit::FileIdMesgListener {
public:
    void OnMesg(fit::FileIdMesg& mesg) override;

    // Whether one of the files is an activity or a course.
    bool HasReadableFile() const { return readable_; }
    // Why a file without any is not read: it names the first file's type,
    // "The file is a FIT file of type locations (8): it holds no activity or
    // course.", or says that it has none.
    std::wstring RefusalText() const;

private:
    bool readable_ = false;
    bool seen_ = false;        // a file_id with a valid type came
    std::uint8_t first_ = 0;   // its type
};
