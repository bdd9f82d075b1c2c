// The platform log as this library uses it: Android's liblog, on the device and on the host alike.
// A program that defines and exports its own __android_log_print receives every line instead,
// because the library resolves the name through the dynamic linker.
#ifndef KEL_PLATFORM_LOG_H
#define KEL_PLATFORM_LOG_H

#include <android/log.h>

namespace platform {

// The only two priorities the library writes at; callers of the log read them as numbers.
inline constexpr int kLogInfo = ANDROID_LOG_INFO;
inline constexpr int kLogError = ANDROID_LOG_ERROR;
static_assert(kLogInfo == 4 && kLogError == 6, "the log's priorities are fixed numbers");

}  // namespace platform

#endif  // KEL_PLATFORM_LOG_H
