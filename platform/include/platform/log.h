// The platform log as this library uses it: one printf-style line per call, at a priority, under
// a tag. On the device the platform's log library provides the function; on a host build our
// stand-in (platform/log) does. Both export it under the same name, so callers need no change.
#ifndef KEL_PLATFORM_LOG_H
#define KEL_PLATFORM_LOG_H

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...)
        __attribute__((format(printf, 3, 4)));

namespace platform {

// The only two priorities the library writes at.
inline constexpr int kLogInfo = 4;
inline constexpr int kLogError = 6;

}  // namespace platform

#endif  // KEL_PLATFORM_LOG_H
