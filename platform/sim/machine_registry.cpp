/*
 * Gives registry access on a simulated PC: a key's counts and longest name and data lengths,
 * subkeys and values by index, reading and writing values, creating keys and deleting values.
 * RegistryRoot::LocalMachine selects the state's localMachine tree, and any other root selects
 * currentUser. Reads go through store_.tryRead and writes through store_.tryUpdate, and each
 * answers kErrorNotReady when that fails. A missing key or value answers kErrorFileNotFound, and
 * an index past the end answers kErrorNoMoreItems, so callers enumerate by counting up from 0
 * until it appears.
 */
#include <algorithm>

#include "machine_facilities.h"

namespace platform::sim {

namespace {

const RegistryTree& tree(const MachineState& state, RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? state.localMachine : state.currentUser;
}

// The non-const twin, used inside tryUpdate lambdas where the tree is changed; both overloads must
// pick the same tree.
RegistryTree& tree(MachineState& state, RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? state.localMachine : state.currentUser;
}

}  // namespace

Result<RegistryKeyInfo> MachineRegistry::queryKey(RegistryRoot root, const std::string& path) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<RegistryKeyInfo>::failure(kErrorNotReady);
    const auto* key = tree(*state, root).find(path);
    if (key == nullptr)
        return Result<RegistryKeyInfo>::failure(kErrorFileNotFound);
    RegistryKeyInfo info;
    info.subkeyCount = key->subkeys().size();
    info.valueCount = key->values().size();
    // The maxima start from RegistryKeyInfo's own initial values and grow by std::string size, so
    // subkeys "Tcpip" and "NetBT" give 5.
    for (const auto& subkey : key->subkeys())
        info.maxSubkeyNameLength = std::max(info.maxSubkeyNameLength, subkey.name().size());
    for (const auto& value : key->values()) {
        info.maxValueNameLength = std::max(info.maxValueNameLength, value.name.size());
        info.maxValueDataLength = std::max(info.maxValueDataLength, value.data.size());
    }
    return Result<RegistryKeyInfo>::success(info);
}

Result<std::string> MachineRegistry::subkeyAt(RegistryRoot root, const std::string& path, std::size_t index) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<std::string>::failure(kErrorNotReady);
    const auto* key = tree(*state, root).find(path);
    if (key == nullptr)
        return Result<std::string>::failure(kErrorFileNotFound);
    // On a key with two subkeys, index 2 already gives kErrorNoMoreItems.
    if (index >= key->subkeys().size())
        return Result<std::string>::failure(kErrorNoMoreItems);
    return Result<std::string>::success(key->subkeys()[index].name());
}

Result<RegistryValue> MachineRegistry::valueAt(RegistryRoot root, const std::string& path, std::size_t index) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<RegistryValue>::failure(kErrorNotReady);
    const auto* key = tree(*state, root).find(path);
    if (key == nullptr)
        return Result<RegistryValue>::failure(kErrorFileNotFound);
    if (index >= key->values().size())
        return Result<RegistryValue>::failure(kErrorNoMoreItems);
    return Result<RegistryValue>::success(key->values()[index]);
}

Result<RegistryValue> MachineRegistry::readValue(RegistryRoot root, const std::string& path,
                                                 const std::string& name) const
{
    const auto state = store_.tryRead();
    if (!state)
        return Result<RegistryValue>::failure(kErrorNotReady);
    // A missing key and a missing value both end up as kErrorFileNotFound.
    const auto* value = tree(*state, root).get(path, name);
    if (value == nullptr)
        return Result<RegistryValue>::failure(kErrorFileNotFound);
    return Result<RegistryValue>::success(*value);
}

unsigned MachineRegistry::createKey(RegistryRoot root, const std::string& path)
{
    // A path that splits into no parts is refused before the store is touched, so an empty path
    // never reaches findOrCreate.
    if (splitRegistryPath(path).empty())
        return kErrorInvalidParameter;
    // The lambda sets no error of its own, so any path that gets this far succeeds unless the
    // store refuses the update.
    return store_.tryUpdate([&](MachineState& state) { tree(state, root).findOrCreate(path); }) ? kErrorSuccess
                                                                                                 : kErrorNotReady;
}

unsigned MachineRegistry::writeValue(RegistryRoot root, const std::string& path, const RegistryValue& value)
{
    unsigned result = kErrorSuccess;
    const bool written = store_.tryUpdate([&](MachineState& state) {
        auto* key = tree(state, root).find(path);
        // Unlike createKey, writing never makes the key, which has to exist first.
        if (key == nullptr) {
            result = kErrorFileNotFound;
            return;
        }
        key->setValue(value);
    });
    return written ? result : kErrorNotReady;
}

unsigned MachineRegistry::deleteValue(RegistryRoot root, const std::string& path, const std::string& name)
{
    unsigned result = kErrorSuccess;
    const bool written = store_.tryUpdate([&](MachineState& state) {
        auto* key = tree(state, root).find(path);
        // A false from removeValue is answered like a missing key.
        if (key == nullptr || !key->removeValue(name))
            result = kErrorFileNotFound;
    });
    return written ? result : kErrorNotReady;
}

}  // namespace platform::sim
