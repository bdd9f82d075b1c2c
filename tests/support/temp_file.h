// A temporary file for tests, removed with the object.
#ifndef KEL_TESTS_TEMP_FILE_H
#define KEL_TESTS_TEMP_FILE_H

#include <string>
#include <string_view>

namespace kel_test {

class TempFile {
  public:
    explicit TempFile(std::string_view content);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace kel_test

#endif  // KEL_TESTS_TEMP_FILE_H
