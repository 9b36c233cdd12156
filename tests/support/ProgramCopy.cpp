/*
 * Looks up the running program's path and passes it to runProgram; without a path nothing starts,
 * and the result keeps exited false and code -1.
 */
#include "support/ProgramCopy.h"

#include <zt/platform/Platform.h>

namespace zt_test {

ProgramCopyRun runProgramCopy(const std::vector<std::string>& arguments, const std::string& name,
                              const std::string& value) {
    const std::string program = zt_platform::programPath();
    if (program.empty()) {
        ProgramCopyRun run;
        run.failure = "cannot find this program's file";
        return run;
    }
    return runProgram(program, arguments, name, value);
}

} // namespace zt_test
