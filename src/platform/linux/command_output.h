// The output of one event command: a pipe the command writes into, read by
// the program without waiting and appended to the output file, which is
// kept to a bound: a write that would take it past the bound first moves
// the file to the previous-output name (replacing what was there), and a
// new file is begun. The file is opened for each write, so it may be
// rotated or removed at any time; it is never written through a symbolic
// link (a link under its name is replaced by the file). Output that cannot be written (a full
// disk) is dropped: the command must never wait on the program.
#pragma once

#include <cstddef>
#include <string>

namespace telomira {

class CommandOutput {
public:
    // Makes the pipe; throws PlatformError when it cannot.
    CommandOutput(std::string path, std::string previousPath, std::size_t limitBytes);
    ~CommandOutput();
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    // The end the command writes into; closed here once the command has it.
    int writeEnd() const { return writeFd_; }
    void closeWriteEnd();
    // The end to watch for output; -1 once every writer has closed it.
    int readEnd() const { return readFd_; }
    // Appends what the pipe holds now (a bounded amount per call, so a
    // flood of output cannot hold up the program); closes the pipe at its end.
    void take();
    // The command has ended: what is left is taken and the pipe closed, so
    // that a process that left the command's group cannot hold it open.
    void finish();

private:
    void append(const char* bytes, std::size_t size);

    std::string path_, previousPath_;
    std::size_t limitBytes_;
    int readFd_ = -1, writeFd_ = -1;
};

}  // namespace telomira
