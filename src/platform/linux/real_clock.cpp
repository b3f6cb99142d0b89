#include "platform/linux/real_clock.h"

#include <time.h>

#include <fstream>

namespace telomira {
namespace {

std::int64_t millisecondsOf(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// The kernel's id of this start of the machine; "" where it cannot be read.
std::string readBootId() {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string id;
    if (!std::getline(file, id) || id.size() > 64) return {};
    return id;
}

}  // namespace

std::int64_t RealClock::monotonicMs() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return millisecondsOf(now);
}

BootClock RealClock::bootClock() const {
    if (!bootId_) bootId_ = readBootId();
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return {};
    return {*bootId_, millisecondsOf(now)};
}

LocalTime RealClock::localTime() const {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second shows as the last second of its minute.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    // From the same reading as the seconds, so the two belong together.
    t.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    t.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
    return t;
}

}  // namespace telomira
