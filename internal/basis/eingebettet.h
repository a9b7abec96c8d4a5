#pragma once
// Files compiled into the program (migrations, front end, fonts). Each table is
// sorted by path; paths use "/" and are relative to the embedded folder.
#include <map>
#include <string>
#include <string_view>

namespace zelto::eingebettet {
using Dateien = std::map<std::string, std::string_view>;
}  // namespace zelto::eingebettet
