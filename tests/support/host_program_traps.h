#pragma once

// Programs of this host that must not run, put first on PATH as scripts that leave their
// arguments behind: whatever starts one of them through PATH, a shell included, is caught.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class HostProgramTraps {
public:
    explicit HostProgramTraps(std::vector<std::string> names) : names_(std::move(names))
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "host-traps-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary directory");
        folder_ = pattern;
        for (const auto& name : names_) {
            const auto script = folder_ / name;
            const std::string trace = (folder_ / name).string();
            std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << trace << ".part' && /bin/mv '" << trace
                                  << ".part' '" << trace << ".ran'\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        if (const char* path = std::getenv("PATH"))
            savedPath_ = path;
        ::setenv("PATH", folder_.c_str(), 1);
    }
    ~HostProgramTraps()
    {
        ::setenv("PATH", savedPath_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    HostProgramTraps(const HostProgramTraps&) = delete;
    HostProgramTraps& operator=(const HostProgramTraps&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::vector<std::string>& names() const { return names_; }
    bool ran(const std::string& name) const { return std::filesystem::exists(folder_ / (name + ".ran")); }

    // The arguments a trap was started with, once it has finished (waits up to ten seconds).
    std::vector<std::string> argumentsOf(const std::string& name) const
    {
        for (int wait = 0; wait < 1000 && !ran(name); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(folder_ / (name + ".ran"));
        std::vector<std::string> arguments;
        for (std::string line; std::getline(in, line);)
            arguments.push_back(line);
        return arguments;
    }

private:
    std::vector<std::string> names_;
    std::filesystem::path folder_;
    std::string savedPath_;
};
