#pragma once
// `trix-master admin ...`: operator commands on the account database.
// argv[0] is the word "admin"; returns the process exit code.

int RunAdminCommand(int argc, char** argv);
