#pragma once

// trix-sim duel: the strong player against three built-in players, in duplicate.
int RunDuelCommand(int argc, char** argv);
