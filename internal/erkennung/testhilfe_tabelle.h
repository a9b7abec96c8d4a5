#pragma once
// Readable failure output for the records the table and totals tests compare.
#include <ostream>

#include "internal/basis/json.h"
#include "internal/rechnung/daten.h"

namespace zelto::rechnung {

inline void PrintTo(const Position& p, std::ostream* os) { *os << Json(p).dump(); }
inline void PrintTo(const Nachlass& n, std::ostream* os) { *os << Json(n).dump(); }
inline void PrintTo(const Steuerzeile& s, std::ostream* os) { *os << Json(s).dump(); }
inline void PrintTo(const Summen& s, std::ostream* os) { *os << Json(s).dump(); }
inline void PrintTo(const Feldstatus& s, std::ostream* os) { *os << Json(s).dump(); }

}  // namespace zelto::rechnung
