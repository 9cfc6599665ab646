// Checking a script with the scripts its calls reach. Each script of the
// tree is checked once, its findings under its own file name; what scripts
// show each other is judged across the tree: a label that only another
// script has, an argument that no call found passes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "check/check.h"

namespace check {

struct FileFindings {
  std::string path;  // as found: relative where the script was named relative
  std::vector<Finding> findings;
};

// The findings of the script at path (its lines as given), then of every
// script its calls reach, for each script not in done; done receives the
// real paths of the scripts reported. Called scripts are found as the run
// finds them (FindCalledScript), from the directory of the script at path.
std::vector<FileFindings> CheckCallTree(const std::string& path, const std::vector<Text>& lines,
                                        std::set<std::string>& done);

// The first line (from 1) that holds a NUL byte, which no script has: 0 for none.
int BinaryLine(const std::vector<Text>& lines);

}  // namespace check
