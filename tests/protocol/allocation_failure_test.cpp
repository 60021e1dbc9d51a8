// Running out of memory in the middle of a list operation leaves the list as it was. The
// program's operator new is replaced here so that it can fail on demand, inside the library too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "vexo.h"

namespace {
// This counts the allocations still allowed before operator new throws; 0 makes the next one
// throw, and -1 turns counting off.
long allocationsLeft = -1;  // -1: never fail
}

// This replaces the global operator new for the whole test program, so allocations made inside the
// library are counted too.
void* operator new(std::size_t size)
{
    // With a count of 2, two calls succeed and count down, and the third throws.
    if (allocationsLeft == 0)
        throw std::bad_alloc();
    if (allocationsLeft > 0)
        --allocationsLeft;
    // A zero-size request gets one byte, so each success returns a non-null pointer from malloc.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        // The nothrow form goes through the counting operator new, so it fails at the same point
        // but returns null instead of throwing.
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Both delete forms release with free, matching the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// Each entry is written as id=value; in walk order, raw bytes included, so two dumps are equal
// only when the list's contents and order are unchanged.
std::string dump(AttributeList* list)
{
    std::string out;
    VEXO_WalkThroughAttributeList(
        list,
        [](void* user, AttributeList*, int idLength, const unsigned char* id, int valueLength,
           const unsigned char* value) {
            auto& s = *static_cast<std::string*>(user);
            s.append(reinterpret_cast<const char*>(id), static_cast<std::size_t>(idLength)).append("=");
            s.append(reinterpret_cast<const char*>(value), static_cast<std::size_t>(valueLength)).append(";");
            return 0;
        },
        &out);
    return out;
}

struct Operation {
    const char* name;
    int (*run)(AttributeList*);
};

TEST(AllocationFailure, ListOperationsFailWholeOrNotAtAll)
{
    const Operation operations[] = {
        {"insert at tail", [](AttributeList* l) { return VEXO_InsertAttributeAtTail(l, 2, bytes("\x0B\x02"), 3, bytes("new")); }},
        {"insert at head", [](AttributeList* l) { return VEXO_InsertAttributeAtHead(l, 2, bytes("\x0B\x02"), 3, bytes("new")); }},
        {"set by prefix", [](AttributeList* l) { return VEXO_SetAttributeValueByID(l, 1, bytes("\x0B"), 5, bytes("fresh")); }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        bool succeeded = false;
        // Each pass builds a fresh list of five entries and lets failAt allocations succeed before
        // the next one fails, counting up until the operation succeeds. A zero result must leave
        // the dump unchanged, and success must come within 32 tries.
        for (long failAt = 0; failAt < 32 && !succeeded; ++failAt) {
            AttributeList* list = VEXO_AllocAttributeList(2, bytes("\0\0\0\0\0\1"));
            for (int k = 0; k < 5; ++k)
                VEXO_InsertAttributeAtTail(list, 3, bytes("\x0B\x01\x04"), 3, bytes("old"));
            const std::string before = dump(list);
            allocationsLeft = failAt;
            const int result = op.run(list);
            // Counting is turned off before dump and release run, so only the operation itself can
            // fail.
            allocationsLeft = -1;
            if (result == 0)
                EXPECT_EQ(dump(list), before) << "failing at allocation " << failAt;
            else
                succeeded = true;
            VEXO_ReleaseAttributeList(list);
        }
        EXPECT_TRUE(succeeded);
    }
}

TEST(AllocationFailure, AllocationAndDuplicationReturnNull)
{
    allocationsLeft = 0;
    AttributeList* list = VEXO_AllocAttributeList(2, bytes("\0\0\0\0\0\1"));
    allocationsLeft = -1;
    EXPECT_EQ(list, nullptr);

    list = VEXO_AllocAttributeList(2, bytes("\0\0\0\0\0\1"));
    allocationsLeft = 0;
    // A bad_alloc thrown out of these calls would fail the test, so both calls must report the
    // failure by returning null.
    AttributeList* copy = VEXO_DuplicateResponse(nullptr, list);
    allocationsLeft = -1;
    EXPECT_EQ(copy, nullptr);
    VEXO_ReleaseAttributeList(list);
}

}  // namespace
