#pragma once
// Standard Base64 with fill characters (RFC 4648 section 4), for images and
// files the front end hands over and for bodies sent to services.
#include <optional>
#include <string>
#include <string_view>

namespace zelto {

std::string Base64(std::string_view daten);
// Anything other than standard Base64 with its fill is refused rather than
// skipped.
std::optional<std::string> Base64Lesen(std::string_view text);

}  // namespace zelto
