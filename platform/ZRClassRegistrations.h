#pragma once
// What the class manager refused: a class registered under a name or a
// number another class already has can never be created from its stored
// rows, so each refusal is kept with its reason for a check to show.

#include <string>
#include <vector>

namespace korvel {

// One line for each registration refused because its name or number was
// taken by another class (empty when every class got its own).
std::vector<std::string> RefusedClassRegistrations();

}  // namespace korvel
