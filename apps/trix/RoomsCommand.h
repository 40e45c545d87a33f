#pragma once
// trix rooms: the rooms of a master server from the command line (list, create, join,
// play now, ping), printing what the master answers.

// argv[0] is "rooms". Returns the exit status.
int RunRoomsCommand(int argc, char** argv);
