#pragma once

// Pictures the drawing tests leave for people to look at.

#include "support/TestSupport.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <iostream>
#include <string>

namespace kvtest {

// Writes the picture as <name>-<locale>.png into the temporary folder
// "korvalinde-test-output" (one file per locale run: the two runs may go on
// at the same time) and says where. False when it cannot be written.
inline bool SavePicture(const QImage& image, const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / "korvalinde-test-output";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string_view locale = RequestedTestLocale();
    const auto path = dir / (name + "-" + std::string(locale.empty() ? "C" : locale) + ".png");
    if (!image.save(QString::fromStdString(path.string()), "PNG"))
        return false;
    std::cout << "Picture: " << path.string() << std::endl;
    return true;
}

} // namespace kvtest
