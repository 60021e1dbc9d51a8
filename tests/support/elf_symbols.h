#pragma once

// What an ELF file tells the dynamic linker: the names a shared library exports (its defined
// dynamic symbols) and where it looks for its libraries, read from the file itself.

#include <elf.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

inline std::set<std::string> definedDynamicSymbols(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof(Elf64_Ehdr))
        return {};
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    std::set<std::string> names;
    for (int k = 0; k < header->e_shnum; ++k) {
        if (sections[k].sh_type != SHT_DYNSYM)
            continue;
        const char* strings = image.data() + sections[sections[k].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[k].sh_offset);
        const std::size_t count = sections[k].sh_size / sizeof(Elf64_Sym);
        for (std::size_t s = 0; s < count; ++s) {
            // Undefined imports and the version node are not exports.
            if (symbols[s].st_shndx == SHN_UNDEF || symbols[s].st_shndx == SHN_ABS)
                continue;
            names.insert(strings + symbols[s].st_name);
        }
    }
    return names;
}

// The RUNPATH (or old-style RPATH) of a program or library; empty when it has none.
inline std::string runPath(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof(Elf64_Ehdr))
        return {};
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (int k = 0; k < header->e_shnum; ++k) {
        if (sections[k].sh_type != SHT_DYNAMIC)
            continue;
        const char* strings = image.data() + sections[sections[k].sh_link].sh_offset;
        const auto* entries = reinterpret_cast<const Elf64_Dyn*>(image.data() + sections[k].sh_offset);
        for (std::size_t e = 0; e < sections[k].sh_size / sizeof(Elf64_Dyn); ++e)
            if (entries[e].d_tag == DT_RUNPATH || entries[e].d_tag == DT_RPATH)
                return strings + entries[e].d_un.d_val;
    }
    return {};
}

}  // namespace testsupport
