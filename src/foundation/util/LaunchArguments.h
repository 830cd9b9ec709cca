#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A program's own arguments, copied at its start so that the launch texts in
// them can be overwritten in place: every local user reads a process's
// arguments (/proc/<pid>/cmdline), and a launch text carries the request's
// keys (bindingKey, authId). An argument holds a launch text when it holds an
// address ("://", ProgramEntry::holdsLaunchText); its bytes become NULs,
// every other argument stays as given.
// The program goes on with the copies, which are wiped when this goes.
class LaunchArguments {
public:
    LaunchArguments(int argc, char** argv);
    ~LaunchArguments();
    LaunchArguments(const LaunchArguments&) = delete;
    LaunchArguments& operator=(const LaunchArguments&) = delete;

    // The arguments after the program's name, as they were given.
    const std::vector<std::string>& args() const { return args_; }
    // The copies with the program's name first, for a toolkit that takes
    // argc and argv (and may hand them to a running instance of the program).
    int argc() const { return static_cast<int>(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }

private:
    std::string program_;
    std::vector<std::string> args_;
    std::vector<char*> pointers_;  // into program_ and args_, then a null
};

}  // namespace vorn
