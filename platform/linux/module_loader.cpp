/*
 * Opens shared libraries that the rest of the program names by their Windows file names.
 * nativeModuleName turns a known DLL name into its Linux soname, and locateModule looks for that
 * file beside the running executable, then in each folder of OSTSETUP_MODULE_PATH.
 * LoadedModule::load opens the first match with dlopen. A LoadedModule owns its handle and closes
 * it on destruction, and a move leaves the source null.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace platform {

namespace {

std::string lower(std::string text)
{
    // Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::filesystem::path programDirectory()
{
    std::error_code ec;
    // Where /proc/self/exe can't be read, the current directory takes its place, so "beside the
    // program" then means the working directory.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

std::string nativeModuleName(const std::string& windowsName)
{
    // Case is ignored, so "TAVCOR.DLL" matches too; any other name comes back unchanged, in its
    // own case.
    const std::string name = lower(windowsName);
    if (name == "tavcor.dll")
        return "libtavcor.so.1";
    if (name == "libvexo.dll")
        return "libvexo.so.1";
    return windowsName;
}

std::optional<std::filesystem::path> locateModule(const std::string& windowsName)
{
    const std::string file = nativeModuleName(windowsName);
    std::error_code ec;
    if (const auto beside = programDirectory() / file; std::filesystem::exists(beside, ec))
        return beside;
    if (const char* folders = std::getenv("OSTSETUP_MODULE_PATH")) {
        std::istringstream in(folders);
        std::string folder;
        // Folders are separated by colons as in PATH; empty entries, as from "a::b", are skipped
        // rather than standing for the current directory.
        while (std::getline(in, folder, ':')) {
            if (folder.empty())
                continue;
            if (const auto candidate = std::filesystem::path(folder) / file; std::filesystem::exists(candidate, ec))
                return candidate;
        }
    }
    return std::nullopt;
}

LoadedModule::~LoadedModule()
{
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

LoadedModule::LoadedModule(LoadedModule&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

LoadedModule& LoadedModule::operator=(LoadedModule&& other) noexcept
{
    // Without this check, self-assignment would close the handle it is about to keep.
    if (this != &other) {
        if (handle_ != nullptr)
            ::dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

std::optional<LoadedModule> LoadedModule::load(const std::string& windowsName)
{
    const auto path = locateModule(windowsName);
    if (!path)
        return std::nullopt;
    // RTLD_NOW resolves every symbol now, so a library with unresolved dependencies fails here and
    // not at a later call.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::nullopt;
    return LoadedModule(handle);
}

void* LoadedModule::symbol(const std::string& name) const
{
    return handle_ == nullptr ? nullptr : ::dlsym(handle_, name.c_str());
}

}  // namespace platform
