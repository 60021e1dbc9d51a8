#pragma once

#include <string>

#include "router_settings.h"

// The router's saved settings in a JSON file. Without a path they live in memory only.
class StateFile {
public:
    explicit StateFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Why the file could never be saved (its folder is missing or is no folder, or the path is a
    // folder itself), as a message that begins with the path; empty when it can be.
    std::string unusableBecause() const;

    // The saved settings: `factory` when there is no file yet, with the file's values over it
    // otherwise. A damaged file throws ConfigError naming it.
    RouterSettings load(const RouterSettings& factory) const;

    // Replaces the file in one step, so that a reader sees the old or the new settings, never a
    // mixture. False (and `error` set) when it cannot be written.
    bool save(const RouterSettings& settings, std::string& error) const;

private:
    std::string path_;
};
