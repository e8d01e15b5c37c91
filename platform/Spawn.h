// Starting another program: ours, or a sibling found beside our own executable.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

/// What a started program gets as its standard input, output and error.
enum class SpawnStreams {
    Inherit,   ///< ours: a successor that takes over from this process logs where it did
    Null,      ///< /dev/null: a program that outlives us holds none of our pipes or terminals
};

/// Starts the program at path with the given arguments (argv[0] is the path itself). The child
/// gets standard input, output and error as streams says and no other descriptor of ours, and
/// starts with default signal handling and an empty signal mask. It is reaped when it ends, so
/// it never lingers as a zombie; the caller does not wait for it. Returns the child's pid, or
/// -1 with errno set when it could not be started. Any thread.
pid_t Spawn(const std::string& path, const std::vector<std::string>& args,
            SpawnStreams streams = SpawnStreams::Inherit);

/// The full path of the running executable, or "" when the system cannot tell.
std::string SelfExe();

/// The path of a program named name in the folder of the running executable.
std::string SiblingExe(const std::string& name);

}  // namespace platform
