/*
 * Implements AttributeList's ID prefix test and its header copy, which carries magic, sequence,
 * status, MAC and version but leaves authorization at zero and attributes empty.
 */
#include "attribute_list.h"

#include <algorithm>

bool AttributeList::idMatches(const vexo::Attribute& attribute, const std::uint8_t* prefix,
                              std::size_t prefixLength)
{
    return attribute.id.size() >= prefixLength &&
           std::equal(prefix, prefix + prefixLength, attribute.id.begin());
}

AttributeList AttributeList::headerCopy() const
{
    AttributeList copy;
    copy.magic = magic;
    copy.sequence = sequence;
    copy.status = status;
    copy.mac = mac;
    copy.version = version;
    return copy;
}
