#pragma once
// The frame every fuzz harness shares: each harness defines Pruefling, which
// hands one input to the code under test; main() runs it in AFL++'s
// persistent mode when built with its plugin compiler, else once per file named
// on the command line (to replay a finding under a debugger or in a test).
#include <string_view>

void Pruefling(std::string_view eingabe);
