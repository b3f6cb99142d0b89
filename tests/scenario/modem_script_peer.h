// A small scripted far end for the modem tests: it records every byte and
// line the program sends, answers lines by a rule, and sends bytes at set
// virtual times. Enough to pin the command layer's dialogue byte for byte
// without a full modem emulator.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/station.h"
#include "core/program.h"
#include "modem/modem_commands.h"
#include "sim/sim_platform.h"

namespace telomira::modemtest {

class ScriptPeer : public SerialPeer {
public:
    // Answers a line the program sent (without its carriage return).
    std::function<void(const std::string& line, std::int64_t nowMs)> onLine;
    // Sees every write of the program as it came.
    std::function<void(const std::string& bytes, std::int64_t nowMs)> onBytes;

    void connected(std::int64_t nowMs) override { connections.push_back(nowMs); }
    void fromProgram(std::string_view bytes, std::int64_t nowMs) override {
        received += bytes;
        writes.push_back({nowMs, std::string(bytes)});
        if (onBytes) onBytes(std::string(bytes), nowMs);
        for (char c : bytes) {
            if (c != '\r') {
                partial_ += c;
                continue;
            }
            lines.push_back(partial_);
            std::string line = std::move(partial_);
            partial_.clear();
            if (onLine) onLine(line, nowMs);
        }
    }
    std::string toProgram(std::int64_t nowMs) override {
        std::string out;
        while (!due_.empty() && due_.begin()->first <= nowMs) {
            out += due_.begin()->second;
            due_.erase(due_.begin());
        }
        return out;
    }
    std::int64_t nextOutputMs() const override { return due_.empty() ? noDeadline : due_.begin()->first; }

    // Bytes for the program at a virtual time (equal times keep their order).
    void sendAt(std::int64_t ms, const std::string& bytes) { due_.emplace(ms, bytes); }
    // Answers every line with `reply` after `delayMs` (a modem with echo off).
    void answerEveryLine(const std::string& reply, std::int64_t delayMs = 100) {
        onLine = [this, reply, delayMs](const std::string&, std::int64_t now) { sendAt(now + delayMs, reply); };
    }

    struct Write {
        std::int64_t ms;
        std::string bytes;
    };
    std::string received;
    std::vector<Write> writes;
    std::vector<std::string> lines;
    std::vector<std::int64_t> connections;

private:
    std::string partial_;
    std::multimap<std::int64_t, std::string> due_;
};

// A program on the simulated platform with a ScriptPeer behind its serial
// port and an hour of virtual time to run in; start is the time SetUp ended.
struct ScriptedModem : ::testing::Test {
    SimPlatform sim;
    Station station{sim.platform};
    Program& p = station.program;
    Line& line = station.line;
    Modem& modem = line.modem;
    ScriptPeer peer;
    std::int64_t start = 0;

    void SetUp() override {
        sim.serial.attach(&peer);
        sim.waiter.endMs = sim.clock.monotonicMs() + 3'600'000;
        start = p.nowMs();
    }
};

// The same with the modem channel open on the peer.
struct OpenChannel : ScriptedModem {
    void SetUp() override {
        ScriptedModem::SetUp();
        buildComOpenString(p.s);
        modem.openModemChannel();
        start = p.nowMs();
    }
};

}  // namespace telomira::modemtest
