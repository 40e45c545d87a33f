// The Debian package of the servers, made with CPack from this build: lintian finds no
// error in it, systemd-analyze accepts its units, and it holds the files the README's
// operating section lists.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/ops/OpsTestSupport.h"

namespace Corvane::testing {
namespace {

// The files the README promises, one a line in its package section ("    /usr/bin/..."),
// between "### The Debian package" and the next heading.
std::set<std::string> ReadmeFiles() {
  std::ifstream readme(std::string(TRIX_SOURCE_DIR) + "/README.md");
  std::set<std::string> files;
  bool inSection = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("#", 0) == 0) inSection = line == "### The Debian package";
    if (inSection && line.rfind("    /", 0) == 0) files.insert(line.substr(4, line.find(' ', 4) - 4));
  }
  return files;
}

TEST(Package, LintianFindsNoErrorTheUnitsVerifyAndTheFilesAreThoseOfTheReadme) {
  OpsFolder folder("ops-package");
  const std::string out = (folder.Path() / "deb").string();
  const ToolRun cpack =
      RunTool({"cpack", "-G", "DEB", "--config", std::string(TRIX_BUILD_DIR) + "/CPackConfig.cmake", "-B", out}, 240.0);
  ASSERT_EQ(cpack.exit, 0) << cpack.output << cpack.errors;
  std::string deb;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << cpack.output;

  const ToolRun lintian = RunTool({"lintian", "--no-tag-display-limit", deb}, 240.0);
  EXPECT_EQ(lintian.output.find("E: "), std::string::npos) << lintian.output;

  const ToolRun contents = RunTool({"dpkg-deb", "-c", deb});
  ASSERT_EQ(contents.exit, 0) << contents.errors;
  std::set<std::string> packaged;
  std::istringstream lines(contents.output);
  for (std::string line; std::getline(lines, line);) {
    const auto path = line.find("./");
    if (path != std::string::npos && line.back() != '/') packaged.insert(line.substr(path + 1));
  }
  const std::set<std::string> promised = ReadmeFiles();
  EXPECT_FALSE(promised.empty());
  EXPECT_EQ(packaged, promised);

  const ToolRun control = RunTool({"dpkg-deb", "-I", deb, "conffiles"});
  EXPECT_EQ(control.output, "/etc/trix/master.toml\n/etc/trix/zone.toml\n/etc/trix/game.toml\n");

  // The units checked inside the unpacked package (its executables), with the
  // machine's own units beside them for the targets they name.
  const std::string root = (folder.Path() / "root").string();
  ASSERT_EQ(RunTool({"dpkg-deb", "-x", deb, root}).exit, 0);
  RunTool({"/bin/sh", "-c", "cp -an /lib/systemd/system/. '" + root + "/lib/systemd/system/'"});
  const ToolRun verify = RunTool({"systemd-analyze", "verify", "--man=no", "--root=" + root,
                                  "/lib/systemd/system/trix-master.service", "/lib/systemd/system/trix-zone.service"});
  EXPECT_EQ(verify.exit, 0) << verify.output << verify.errors;
  EXPECT_EQ(verify.output + verify.errors, "");
}

} // namespace
} // namespace Corvane::testing
