#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The folder of the running program.
std::filesystem::path programDirectory();

// The file that stands for a module the programs load by its Windows name: "Tavcor.dll" is
// "libtavcor.so.1", "libVexo.dll" is "libvexo.so.1"; the match ignores case. Other names are
// kept as they are.
std::string nativeModuleName(const std::string& windowsName);

// Where the module is: beside the program, else in a folder of OSTSETUP_MODULE_PATH (folders
// separated by ':'). Nothing when it is in neither.
std::optional<std::filesystem::path> locateModule(const std::string& windowsName);

// A module loaded at run time; unloaded with the object.
class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(LoadedModule&& other) noexcept;
    LoadedModule& operator=(LoadedModule&& other) noexcept;
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Loads the module by its Windows name; nothing when it cannot be found or loaded.
    static std::optional<LoadedModule> load(const std::string& windowsName);

    // The address of an exported function, or null.
    void* symbol(const std::string& name) const;

private:
    explicit LoadedModule(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace platform
