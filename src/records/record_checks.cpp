// Compile-time checks of what callers rely on in the records and in VibratorTypeInfo.
#include <cstddef>
#include <string>
#include <type_traits>

#include "kel_vibrator_desc.h"

// Growing the caller's vector relocates records by moving; that must not throw.
static_assert(std::is_nothrow_move_constructible_v<KelVibratorAWaveDesc>);
static_assert(std::is_nothrow_move_constructible_v<KelVibratorDesc>);
static_assert(std::is_copy_constructible_v<KelVibratorDesc>);
static_assert(std::is_default_constructible_v<VibratorTypeInfo>);

// The entry layout is the caller's: the path at 48 bytes, 72 bytes of the caller's around it.
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(offsetof(VibratorTypeInfo, mDescPath) == 48);
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
static_assert(sizeof(VibratorTypeInfo) == 72 + sizeof(std::string));
// The check that callers apply to a declaration of their own passes the library's own.
static_assert(KelVibratorTypeInfoFits<VibratorTypeInfo>());
