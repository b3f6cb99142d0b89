// The emulator's end of a pseudo-terminal. The program under test opens the
// slave side as its serial device; the emulator reads and writes the master
// side. The emulator keeps a slave descriptor of its own open so that the
// master does not see a hang-up every time the program closes the port, and
// it can keep a symbolic link to the current slave so that a device that is
// lost and comes back keeps one path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace telomira {

class PtyLine {
public:
    explicit PtyLine(std::string linkPath) : linkPath_(std::move(linkPath)) {}
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;
    ~PtyLine() { close(); }

    // A new pseudo-terminal in raw mode, with the link pointing at it;
    // throws std::runtime_error naming the failed step.
    void open();
    // Closes both ends and removes the link: the program sees the device go.
    void close();
    bool isOpen() const { return master_ >= 0; }
    int fd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // Reads what the program wrote; empty when nothing is waiting.
    // Throws std::runtime_error when the master fails.
    std::string read();
    // Writes what it can; bytes the line cannot take now are lost, as on a
    // serial line whose far end does not read. Returns the bytes dropped.
    std::size_t write(std::string_view bytes);

private:
    void updateLink();

    std::string linkPath_;
    std::string slavePath_;
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace telomira
