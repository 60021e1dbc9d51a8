// The shared library exports its 26 C functions and nothing else.

#include <gtest/gtest.h>

#include "elf_symbols.h"

namespace {

TEST(ExportedSymbols, ExactlyTheProtocolFunctions)
{
    // Adding or removing an exported C function means updating this set. Comparing whole sets
    // catches both extra and missing symbols.
    const std::set<std::string> expected = {
        "VEXO_AllocAttributeList", "VEXO_ReleaseAttributeList", "VEXO_InsertAttributeAtTail",
        "VEXO_InsertAttributeAtHead", "VEXO_RemoveAttributeFromHead", "VEXO_RemoveAttributeFromTail",
        "VEXO_RemoveAttributeByID", "VEXO_SetAttributeValueByID", "VEXO_WalkThroughAttributeList",
        "VEXO_SetMacAddr2AttributeList", "VEXO_GetResponseCode", "VEXO_DuplicateResponse",
        "VEXO_GetAuthorized", "VEXO_Initialize", "VEXO_Deinitialize", "VEXO_OpenVEXOService",
        "VEXO_CloseVEXOService", "VEXO_BindAdapter", "VEXO_ListenAdapter", "VEXO_SetSecurity",
        "VEXO_SendDiscoverRequest", "VEXO_SendGetRequest", "VEXO_SendSetRequest",
        "VEXO_SendDiscoverResponse", "VEXO_SendGetResponse", "VEXO_SendSetResponse",
    };
    // The library is read from VEXO_LIBRARY_PATH, and only its defined dynamic symbols are
    // compared.
    EXPECT_EQ(testsupport::definedDynamicSymbols(VEXO_LIBRARY_PATH), expected);
}

}  // namespace
