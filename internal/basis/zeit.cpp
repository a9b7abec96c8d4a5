/*
 * Turns points in time into text and reads them back. The writers split a time into calendar
 * fields, in the local zone or at a given offset, and print whole seconds. The reader checks fixed
 * positions first, then the ranges, and computes the point from the UTC calendar and the offset in
 * the text, so the local zone does not affect it.
 */
#include "internal/basis/zeit.h"

#include <cstdio>
#include <ctime>

#include "internal/basis/format.h"

namespace zelto::zeit {

namespace {

std::string formatieren(const std::tm& tm, long offset) {
  char puffer[64];
  std::snprintf(puffer, sizeof puffer, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string aus = puffer;
  char vz = offset < 0 ? '-' : '+';
  // The sign is split off so that hours and minutes come from the magnitude: -12600 gives
  // "-03:30".
  long a = offset < 0 ? -offset : offset;
  std::snprintf(puffer, sizeof puffer, "%c%02ld:%02ld", vz, a / 3600, (a / 60) % 60);
  return aus + puffer;
}

std::tm lokal(Zeitpunkt t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

}  // namespace

Zeitpunkt Jetzt() { return std::chrono::system_clock::now(); }

std::string RFC3339(Zeitpunkt t) {
  std::tm tm = lokal(t);
  return formatieren(tm, tm.tm_gmtoff);
}

std::string RFC3339(Zeitpunkt t, int offsetSekunden) {
  // Shifted before the split, so that gmtime_r yields the wall clock at that offset.
  std::time_t s = std::chrono::system_clock::to_time_t(t) + offsetSekunden;
  std::tm tm{};
  gmtime_r(&s, &tm);
  return formatieren(tm, offsetSekunden);
}

Ergebnis<Zeitpunkt> RFC3339Lesen(std::string_view text) {
  auto falsch = [&] { return Fehlschlag(Format("zeit: ungültige Zeitangabe %q", text)); };
  auto ziffern = [&](size_t pos, size_t n, int& wert) {
    if (pos + n > text.size()) return false;
    wert = 0;
    for (size_t i = pos; i < pos + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      wert = wert * 10 + (text[i] - '0');
    }
    return true;
  };
  int j, mo, d, h, mi, s;
  // The length test stands before the first direct index; 20 is the shortest form, 19 characters
  // and "Z".
  if (!ziffern(0, 4, j) || text.size() < 20 || text[4] != '-' || !ziffern(5, 2, mo) || text[7] != '-' ||
      !ziffern(8, 2, d) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !ziffern(11, 2, h) ||
      text[13] != ':' || !ziffern(14, 2, mi) || text[16] != ':' || !ziffern(17, 2, s))
    return falsch();
  size_t pos = 19;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  }
  long offset = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    int oh, om;
    if (!ziffern(pos + 1, 2, oh) || pos + 3 >= text.size() || text[pos + 3] != ':' || !ziffern(pos + 4, 2, om))
      return falsch();
    offset = (oh * 3600L + om * 60L) * (text[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return falsch();
  }
  // Anything after the zone is refused. A second of 60 is accepted for leap seconds and runs over
  // into the next minute.
  if (pos != text.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return falsch();
  using namespace std::chrono;
  year_month_day ymd{year{j}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Catches days the month does not have, such as 30 February.
  if (!ymd.ok()) return falsch();
  auto tage = sys_days{ymd};
  // Local time less its offset is UTC: 19:45:12+02:00 gives 17:45:12.
  return Zeitpunkt(duration_cast<system_clock::duration>(tage.time_since_epoch() + hours{h} + minutes{mi} +
                                                         seconds{s} - seconds{offset}));
}

std::string Datum(Zeitpunkt t) {
  std::tm tm = lokal(t);
  char puffer[48];
  std::snprintf(puffer, sizeof puffer, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return puffer;
}

std::string DatumDeutsch(Zeitpunkt t) {
  std::tm tm = lokal(t);
  char puffer[48];
  std::snprintf(puffer, sizeof puffer, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return puffer;
}

}  // namespace zelto::zeit
