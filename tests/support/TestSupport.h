#pragma once

#include <filesystem>
#include <string_view>

namespace kvtest {

// Applies the locale for this run. KV_TEST_LOCALE names the locale of a
// locale run (the suite runs every test once more under a German locale,
// where the decimal separator is a comma); it must be available, or the run
// is refused, since a missing locale would silently turn it into a second run
// in "C". Without it the locale comes from the environment, as in the program.
// Returns false (after saying why) on refusal.
bool ApplyTestLocale();

// The locale a locale run asked for, or empty.
std::string_view RequestedTestLocale();

// A file committed under tests/, e.g. TestDataPath("geo/base/data/geodesics.csv").
std::filesystem::path TestDataPath(std::string_view relative);

} // namespace kvtest
