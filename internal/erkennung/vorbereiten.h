#pragma once
// The start of recognition's pattern sets: the program builds them beside its
// window's start instead of before it.

namespace zelto::erkennung {

// Builds the pattern sets of recognition now, once (a second call, or a
// recognition meanwhile, waits for the same build); a pattern that does not
// compile stops the program.
void MusterVorbereiten();

}  // namespace zelto::erkennung
