#pragma once

// trix-sim play ...: plays whole offline games headless. argv[0] is "play".
// Returns the process exit code.
int RunPlayCommand(int argc, char** argv);
