#pragma once
// Starts this test program again and waits for it: what support/FreshProcess needs of the
// system; support/posix and support/win32 each have their way of running a program.

#include <string>
#include <vector>

namespace zt_test {

struct ProgramCopyRun {
    // Why the copy could not be started; empty when it ran.
    std::string failure;
    // Whether it ended by exiting, and with what code; otherwise how it ended.
    bool exited = false;
    int code = -1;
    std::string ending;
    // What it wrote on its standard output and standard error.
    std::string log;
};

// Runs this program with `arguments`, with the environment variable `name` set to `value` in it.
ProgramCopyRun runProgramCopy(const std::vector<std::string>& arguments, const std::string& name,
                              const std::string& value);

// Runs `program` so, and waits for it: each system's own part of runProgramCopy.
ProgramCopyRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& name, const std::string& value);

} // namespace zt_test
