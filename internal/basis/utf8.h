#pragma once
// Text from outside (file names from the disk, a share or an archive) may be
// in another encoding; records and audit details must hold valid UTF-8.
#include <string>
#include <string_view>

namespace zelto {

// Invalid UTF-8 bytes replaced by U+FFFD; valid text unchanged.
std::string GueltigesUtf8(std::string_view s);

}  // namespace zelto
