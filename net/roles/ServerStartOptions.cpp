/*
 * Turns the raw command line into start options and into warnings. Read checks each word after the
 * program name, then picks the configuration file; problems collect in errors instead of ending
 * the pass, so the caller gets them together. IgnoredOptionWarnings is a separate check that only
 * returns text.
 */
#include "net/roles/ServerStartOptions.h"

#include <algorithm>

namespace Corvane {

namespace {

bool Contains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

ServerStartOptions ServerStartOptions::Read(const Arguments& arguments, const RoleOptionWords& words,
                                            const std::optional<std::string>& environmentConfig) {
  ServerStartOptions options;
  const std::vector<std::string> ownValued{"--config"};
  auto isValued = [&](const std::string& word) { return Contains(words.valued, word) || Contains(ownValued, word); };
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    // A value may look like an option word, and an option word may be taken as a value,
    // exactly as the role's own lookup does.
    const bool known = isValued(argument) || Contains(words.flags, argument);
    // Only the word before counts: with "-port" among the valued words, "-port 9000" passes, while
    // the typo "-prot 9000" gives two errors, one per word.
    const bool isValue = i > 1 && isValued(arguments[i - 1]);
    if (!known && !isValue) options.errors.push_back("unknown argument '" + argument + "'");
  }
  // The min keeps the start inside an empty list. The first --config wins, and one without a file
  // name is an error that does not fall back to the environment.
  if (auto it = std::find(arguments.begin() + std::min<std::size_t>(1, arguments.size()), arguments.end(), "--config");
      it != arguments.end()) {
    if (it + 1 == arguments.end()) {
      options.errors.push_back("--config needs a file name");
    } else {
      options.configPath = *(it + 1);
    }
  } else if (environmentConfig && !environmentConfig->empty()) {
    options.configPath = environmentConfig;
  }
  return options;
}

std::vector<std::string> IgnoredOptionWarnings(const Arguments& arguments, const std::vector<std::string>& valued,
                                               const std::vector<std::string>& numeric) {
  std::vector<std::string> warnings;
  for (const std::string& word : valued) {
    const bool present = std::find(arguments.begin(), arguments.end(), word) != arguments.end();
    const auto value = CommandLineUtils::GetArgument(arguments, word);
    if (present && !value) {
      warnings.push_back(word + " is the last argument and has no value; give it one or leave it out");
    } else if (value && Contains(numeric, word) && !CommandLineUtils::ParseInt(*value)) {
      warnings.push_back(word + " '" + *value + "' is not a number; give a number from 0 to 65535");
    }
  }
  return warnings;
}

} // namespace Corvane
