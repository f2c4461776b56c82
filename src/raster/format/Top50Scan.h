#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Top50Sheet;

// Takes an open sheet with the tile capacity to cache it with; false refuses
// it (the scan then deletes it). An accepted sheet is moved from.
using Top50AddSheet = std::function<bool(std::unique_ptr<Top50Sheet>& sheet, std::size_t capacity)>;

// Opens every "*.mph" below the folder whose header has the map kind and
// hands it to add; returns how many were accepted.
std::size_t ScanTop50Folder(const std::wstring& folder, std::uint32_t mapKind, std::size_t capacity,
                            const Top50AddSheet& add);
