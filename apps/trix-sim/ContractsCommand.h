#pragma once

// trix-sim contracts: what the contracts left in a round are worth to the strong player
// that chooses them, for the table its contract choice plans with.
int RunContractsCommand(int argc, char** argv);
