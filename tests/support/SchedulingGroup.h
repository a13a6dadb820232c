#pragma once
// The scheduling group the kernel keeps for a process's session (its autogroup): one name for every
// process of the session, and a niceness that weighs the group as one against the others.

#include <fstream>
#include <istream>
#include <string>

namespace support {

struct SchedulingGroup {
    std::string name;  // empty where the kernel keeps none
    int niceness = 0;
    bool operator==(const SchedulingGroup&) const = default;
};

// From the text of a process's /proc/PID/autogroup: "/autogroup-N nice K".
inline SchedulingGroup schedulingGroupFrom(std::istream& autogroup) {
    SchedulingGroup group;
    std::string word;
    autogroup >> group.name >> word >> group.niceness;
    return group;
}

// `process` is a process number or "self".
inline SchedulingGroup schedulingGroupOf(const std::string& process) {
    std::ifstream autogroup("/proc/" + process + "/autogroup");
    return schedulingGroupFrom(autogroup);
}

}  // namespace support
