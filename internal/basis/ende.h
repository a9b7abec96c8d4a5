#pragma once
// The end of the program, as one flag that long pure computations (a parse of
// many megabytes) look at now and then, so that a SIGTERM or a closed window
// does not wait for them. Set once, never cleared; async-signal-safe.
namespace zelto {

void ProgrammEndeMelden() noexcept;
bool ProgrammEndet() noexcept;

}  // namespace zelto
