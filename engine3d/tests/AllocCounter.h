// Counts heap allocations of the whole test process (engine library included) while armed.
#ifndef ENGINE3D_TESTS_ALLOCCOUNTER_H
#define ENGINE3D_TESTS_ALLOCCOUNTER_H

namespace alloccount {
void Arm();
long Disarm();  // returns the allocations counted since Arm
bool CountsMalloc();  // false under AddressSanitizer, which owns malloc
}  // namespace alloccount

#endif
