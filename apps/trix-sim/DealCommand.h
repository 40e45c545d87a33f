#pragma once

// trix-sim deal SEED [SEED...]: prints the four hands each seed deals.
// argv[0] is "deal". Returns the process exit code.
int RunDealCommand(int argc, char** argv);
