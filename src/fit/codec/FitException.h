#pragma once

#include <stdexcept>
#include <string>

namespace fit {

// The one error the FIT protocol library reports; what() is the message.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace fit
