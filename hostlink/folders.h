#pragma once
// Removing a temporary folder tree and finding a file below a folder.

#include <string>

namespace hostlink {

// Removes folder and everything in it; read-only entries are made writable
// first. Nothing is reported: what cannot be removed stays.
void suprep(const std::string& folder);
// Full path of the first file named exactly name below folder (depth first, in
// listing order), or empty. A folder with that name is not a match.
std::string cherchefic(const std::string& folder, const std::string& name);

} // namespace hostlink
