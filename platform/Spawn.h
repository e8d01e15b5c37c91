// Starting another program: ours, or a sibling found beside our own executable.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

/// Starts the program at path with the given arguments (argv[0] is the path itself). The child
/// inherits standard input, output and error and no other descriptor, and starts with default
/// signal handling and an empty signal mask. It is reaped when it ends, so it never lingers as
/// a zombie; the caller does not wait for it. Returns the child's pid, or -1 with errno set
/// when it could not be started. Any thread.
pid_t Spawn(const std::string& path, const std::vector<std::string>& args);

/// The full path of the running executable, or "" when the system cannot tell.
std::string SelfExe();

/// The path of a program named name in the folder of the running executable.
std::string SiblingExe(const std::string& name);

}  // namespace platform
